// The stream under a trace file: steps back inside and across its read buffer,
// writes that reach the file at once and refresh what the buffer held, open
// modes and failures.
#include "FaultEnv.h"
#include "TestSupport.h"

#include "platform/FileOps.h"
#include "platform/TraceStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>

namespace {

class TraceStreamTest : public ::testing::Test {
protected:
    void TearDown() override { FaultEnv::ClearFaults(); }
    std::string Path() const { return m_Tool.Path("s.xml"); }
    TempToolDir m_Tool;
};

// A byte that depends on its offset, so a wrong position shows.
char ByteAt(long i) {
    return static_cast<char>('a' + i % 23);
}

TEST_F(TraceStreamTest, StepsBackInsideAndAcrossTheBuffer) {
    const long size = 200000;
    std::string content;
    for (long i = 0; i < size; ++i)
        content += ByteAt(i);
    WriteFile(Path(), content);
    TraceStream s;
    ASSERT_TRUE(s.Open(Path(), TraceStream::kRead));
    // Read forward past the first buffer refill, stepping back now and then.
    long pos = 0;
    for (long i = 0; i < size; ++i) {
        ASSERT_EQ(s.Get(), static_cast<unsigned char>(ByteAt(pos))) << pos;
        ++pos;
        if (i % 997 == 0) {
            s.Back(11);
            pos = pos > 11 ? pos - 11 : 0;
        }
        ASSERT_EQ(s.Tell(), pos);
    }
    // Far back, then to the end.
    s.Seek(3);
    EXPECT_EQ(s.Get(), static_cast<unsigned char>(ByteAt(3)));
    s.Seek(size);
    EXPECT_EQ(s.Get(), -1);
    EXPECT_EQ(s.Get(), -1);
    EXPECT_EQ(s.Tell(), size); // the end does not move the position
    s.Back(1);
    EXPECT_EQ(s.Get(), static_cast<unsigned char>(ByteAt(size - 1)));
}

TEST_F(TraceStreamTest, StepBackPastTheStartStopsThere) {
    WriteFile(Path(), "abc");
    TraceStream s;
    ASSERT_TRUE(s.Open(Path(), TraceStream::kRead));
    s.Get();
    s.Get();
    s.Back(11);
    EXPECT_EQ(s.Tell(), 0);
    EXPECT_EQ(s.Get(), 'a');
    s.Seek(-5);
    EXPECT_EQ(s.Tell(), 0);
}

TEST_F(TraceStreamTest, ByteFFIsAByte) {
    WriteFile(Path(), std::string("\xff\0\xfe", 3));
    TraceStream s;
    ASSERT_TRUE(s.Open(Path(), TraceStream::kRead));
    EXPECT_EQ(s.Get(), 0xff);
    EXPECT_EQ(s.Get(), 0);
    EXPECT_EQ(s.Get(), 0xfe);
    EXPECT_EQ(s.Get(), -1);
}

TEST_F(TraceStreamTest, WritesReachTheFileAndTheBuffer) {
    TraceStream s;
    ASSERT_TRUE(s.Open(Path(), TraceStream::kWriteNew));
    ASSERT_TRUE(s.Write("hello world\n"));
    EXPECT_EQ(ReadFile(Path()), "hello world\n"); // nothing held back
    // Fill the buffer, rewrite inside it, read the new bytes back.
    s.Seek(0);
    EXPECT_EQ(s.Get(), 'h');
    s.Seek(6);
    ASSERT_TRUE(s.Write("WORLD"));
    EXPECT_EQ(s.Tell(), 11);
    s.Seek(4);
    std::string back;
    for (int c; (c = s.Get()) != -1;)
        back += static_cast<char>(c);
    EXPECT_EQ(back, "o WORLD\n");
    s.SeekEnd();
    EXPECT_EQ(s.Tell(), 12);
    EXPECT_TRUE(s.Write(""));
    char buf[5] = {};
    s.Seek(0);
    EXPECT_EQ(s.Read(buf, 5), 5u);
    EXPECT_EQ(std::string(buf, 5), "hello");
    EXPECT_EQ(s.Tell(), 5);
    EXPECT_EQ(ReadFile(Path()), "hello WORLD\n");
}

TEST_F(TraceStreamTest, OpenModes) {
    struct Case {
        int mode;
        bool existing;
        bool opens;
        long position;
        bool writes;
        std::string after;
    };
    const Case cases[] = {
        {TraceStream::kRead, true, true, 0, false, "old"},
        {TraceStream::kRead, false, false, 0, false, ""},
        {TraceStream::kWriteNew, true, true, 0, true, "N"},
        {TraceStream::kWriteAppend, true, true, 3, true, "oldN"},
        {TraceStream::kWriteAppend, false, true, 0, true, "N"},
        {0, true, false, 0, false, "old"},
        {4, true, false, 0, false, "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " existing " << c.existing);
        std::remove(Path().c_str());
        if (c.existing)
            WriteFile(Path(), "old");
        TraceStream s;
        EXPECT_EQ(s.Open(Path(), c.mode), c.opens);
        EXPECT_EQ(s.IsGood(), c.opens);
        EXPECT_EQ(s.Tell(), c.position);
        EXPECT_EQ(s.Write("N"), c.writes);
        EXPECT_EQ(s.IsGood(), c.writes);
        s.Close();
        EXPECT_FALSE(s.IsGood());
        EXPECT_EQ(ReadFile(Path()), c.after);
    }
}

TEST_F(TraceStreamTest, FailedWriteLeavesTheStreamUnusable) {
    TraceStream s;
    ASSERT_TRUE(s.Open(Path(), TraceStream::kWriteNew));
    ASSERT_TRUE(s.Write("a"));
    FaultEnv::FailNth(FaultEnv::Op::Write, 1);
    EXPECT_FALSE(s.Write("b"));
    EXPECT_FALSE(s.IsGood());
    EXPECT_FALSE(s.Write("c")); // absorbed from now on
    EXPECT_EQ(ReadFile(Path()), "a");
}

// Writes at the end reserve room ahead in large steps: each write is still one
// write call, the file's size is what was written at every moment (what a kill
// leaves), and closing gives back the room past the end.
TEST_F(TraceStreamTest, RoomReservedAheadNeitherShowsNorStays) {
    const std::string line(1000, 'x');
    TraceStream s;
    ASSERT_TRUE(s.Open(Path(), TraceStream::kWriteNew));
    FaultEnv::ClearFaults();
    constexpr int kWrites = 20000; // 20 MB: past more than one reserved step
    for (int i = 1; i <= kWrites; ++i) {
        ASSERT_TRUE(s.Write(line));
        if (i % 5000 == 0) {
            struct stat st {};
            ASSERT_EQ(::stat(Path().c_str(), &st), 0);
            EXPECT_EQ(st.st_size, static_cast<off_t>(i) * 1000) << i;
        }
    }
    EXPECT_EQ(FaultEnv::Calls(FaultEnv::Op::Write), kWrites);
    s.Close();
    struct stat st {};
    ASSERT_EQ(::stat(Path().c_str(), &st), 0);
    EXPECT_EQ(st.st_size, static_cast<off_t>(kWrites) * 1000);
    // Allocated: the written bytes in whole blocks, not a reserved step more.
    EXPECT_LE(static_cast<long>(st.st_blocks) * 512, st.st_size + (1L << 20));
}

} // namespace

// Lines of offsets, counted from the bytes the reading buffer holds as they
// pass: the same as counting the file's line feeds, for LF and CRLF lines and
// lines longer than the buffer, whether the reading steps back, jumps ahead or
// asks for an offset it passed long ago.
TEST_F(TraceStreamTest, LineOfAnOffsetCountsTheLineFeedsBeforeIt) {
    std::string content;
    for (int i = 0; i < 3000; ++i)
        content += i % 3 == 0 ? "<CARD a=\"x\">\r\n" : "<L>short</L>\n";
    content += std::string(150000, 'f') + "\n"; // longer than the buffer
    const long longLineEnd = static_cast<long>(content.size());
    for (int i = 0; i < 3000; ++i)
        content += "\r\n<X/>";
    WriteFile(Path(), content);
    const auto expected = [&](long offset) {
        return 1 + static_cast<std::uint64_t>(
                       std::count(content.begin(), content.begin() + offset, '\n'));
    };
    const long size = static_cast<long>(content.size());

    // How a reader goes: read to the next offset, ask for a line just behind.
    TraceStream s;
    ASSERT_TRUE(s.Open(Path(), TraceStream::kRead));
    for (long at = 0; at < size; at += 997) {
        while (s.Tell() < at + 20 && s.Get() >= 0) {
        }
        ASSERT_EQ(s.LineAt(at), expected(at)) << at;
    }

    // Asked in any order, against any position of the stream.
    struct Ask {
        long readTo; // where the stream stands when asked
        long offset;
    };
    const Ask asks[] = {
        {100, 0},
        {100, 100},
        {200, 50},                          // behind the last asked, in the buffer
        {size, 10},                         // long passed: counted from the top
        {5000, size - 3},                   // far ahead of what was read
        {5000, size},                       // the end
        {5000, size + 10},                  // past the end: the lines the file has
        {longLineEnd - 5, longLineEnd - 1}, // inside the long line
        {longLineEnd + 5, longLineEnd},     // just after it
        {3, 2},
    };
    TraceStream t;
    ASSERT_TRUE(t.Open(Path(), TraceStream::kRead));
    for (const Ask& a : asks) {
        t.Seek(a.readTo > 0 ? a.readTo - 1 : 0);
        t.Get();
        EXPECT_EQ(t.LineAt(a.offset), expected(std::min(a.offset, size)))
            << a.offset << " read to " << a.readTo;
        EXPECT_EQ(t.LineAt(a.offset), expected(std::min(a.offset, size))) << "asked again";
    }

    // A stream steps back across the start of its buffer, then asks.
    TraceStream u;
    ASSERT_TRUE(u.Open(Path(), TraceStream::kRead));
    u.Seek(140000);
    u.Get();
    EXPECT_EQ(u.LineAt(140000), expected(140000));
    u.Seek(139000);
    u.Get();
    EXPECT_EQ(u.LineAt(139500), expected(139500));
    u.Seek(141000);
    u.Get();
    EXPECT_EQ(u.LineAt(140900), expected(140900));

    // Line feeds written before what was counted are counted again.
    TraceStream w;
    ASSERT_TRUE(w.Open(Path(), TraceStream::kWriteAppend));
    w.Seek(40);
    w.Get();
    const std::uint64_t before = w.LineAt(200);
    w.Seek(10);
    ASSERT_TRUE(w.Write("\n\n"));
    EXPECT_EQ(w.LineAt(200), before + 2);

    TraceStream closed;
    EXPECT_EQ(closed.LineAt(10), 0u);
}
