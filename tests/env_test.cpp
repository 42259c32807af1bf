// The system seam: the file error's two texts, and a wrapper installed over
// the platform's Env seeing every write, sync and rename the library makes,
// which is what a layer dropping unsynced writes builds on.
#include "TestSupport.h"

#include "platform/Env.h"
#include "platform/FileError.h"
#include "platform/FileOps.h"
#include "platform/TraceStream.h"

#include <sesmark/sesmark.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

namespace {

TEST(FileError, TextsNameTheOperationThePathAndTheReason) {
    struct Case {
        FileError error;
        const char* debugLine;
        const char* message;
    } cases[] = {
        {{"write", "/t/hist/trace1.xml", ENOSPC, ""},
         "write '/t/hist/trace1.xml': No space left on device\n",
         "cannot write /t/hist/trace1.xml: No space left on device"},
        {{"open", "/t/memo/traceS1.xml", 0, "held by another process"},
         "open '/t/memo/traceS1.xml': held by another process\n",
         "cannot open /t/memo/traceS1.xml: held by another process"},
        {{"rename", "a' to 'b", ENOENT, ""},
         "rename 'a' to 'b': No such file or directory\n",
         "cannot rename a' to 'b: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(c.error.DebugLine(), c.debugLine);
        EXPECT_EQ(c.error.Message(), c.message);
    }
}

// Records the operations that change files, in order.
class RecordingEnv final : public EnvWrapper {
public:
    RecordingEnv() : EnvWrapper(Env::Current()), m_Previous(Env::Install(this)) {}
    ~RecordingEnv() override { Env::Install(m_Previous); }

    std::vector<std::string> ops;
    std::string written; // the bytes of every write, in order

    FileHandle CreateTemporary(const std::string& path) override {
        ops.push_back("create");
        return EnvWrapper::CreateTemporary(path);
    }
    bool Write(FileHandle file, const void* data, std::size_t size) override {
        ops.push_back("write");
        written.append(static_cast<const char*>(data), size);
        return EnvWrapper::Write(file, data, size);
    }
    bool WriteAt(FileHandle file, const void* data, std::size_t size,
                 std::int64_t offset) override {
        ops.push_back("write@" + std::to_string(offset));
        written.append(static_cast<const char*>(data), size);
        return EnvWrapper::WriteAt(file, data, size, offset);
    }
    bool Sync(FileHandle file) override {
        ops.push_back("sync");
        return EnvWrapper::Sync(file);
    }
    bool SyncDirectory(const std::string& directory) override {
        ops.push_back("syncdir");
        return EnvWrapper::SyncDirectory(directory);
    }
    bool Rename(const std::string& from, const std::string& to) override {
        ops.push_back("rename");
        return EnvWrapper::Rename(from, to);
    }

private:
    Env* m_Previous;
};

TEST(Env, AWrapperSeesEveryWriteSyncAndRename) {
    TempToolDir tool;
    const std::string path = tool.Path("settings.ini");
    {
        RecordingEnv env;
        ASSERT_TRUE(FileOps::WriteAtomically(path, "[S]\nk=v\n"));
        // The new file reaches the disk before its rename, the directory after.
        EXPECT_EQ(env.ops,
                  (std::vector<std::string>{"create", "write", "sync", "rename", "syncdir"}));
        EXPECT_EQ(env.written, "[S]\nk=v\n");
    }
    {
        RecordingEnv env;
        TraceStream stream;
        ASSERT_TRUE(stream.Open(tool.Path("trace1.xml"), TraceStream::kWriteNew));
        ASSERT_TRUE(stream.Write("ab\n"));
        stream.Seek(1);
        ASSERT_TRUE(stream.Write("X"));
        EXPECT_TRUE(FileOps::Sync(stream.Descriptor()));
        EXPECT_TRUE(FileOps::SyncDirectory(tool.Dir()));
        stream.Close();
        EXPECT_EQ(env.ops, (std::vector<std::string>{"write@0", "write@1", "sync", "syncdir"}));
        EXPECT_EQ(ReadFile(tool.Path("trace1.xml")), kTextModeCrLf ? "aX\r\n" : "aX\n");
    }
}

// A session syncs nothing while it records, and its trace and the trace's
// directory when it ends: what survives a power cut is every session ended.
TEST(Env, ASessionIsSyncedWhenItEndsAndNotBefore) {
    TempToolDir tool;
    RecordingEnv env;
    NewTrace();
    const std::size_t started = env.ops.size();
    for (int i = 0; i < 20; ++i) {
        Store(2, 105, "DEBUT", 0);
        Store(3, 31, "value", 0);
        Store(2, 105, "FIN", 0);
    }
    const std::vector<std::string> recording(env.ops.begin() + static_cast<long>(started),
                                             env.ops.end());
    for (const std::string& op : recording)
        EXPECT_TRUE(op.rfind("write@", 0) == 0) << op << " while recording";
    EXPECT_EQ(recording.size(), 20u);
    EndTrace(1);
    ASSERT_GE(env.ops.size(), 2u);
    EXPECT_EQ(env.ops[env.ops.size() - 2], "sync");
    EXPECT_EQ(env.ops.back(), "syncdir");
}

// Windows has no directory sync (renames are written through): there the
// call does nothing and succeeds.
TEST(Env, SyncOfAMissingDirectoryFails) {
    if (kTextModeCrLf)
        GTEST_SKIP() << "no directory sync on Windows";
    TempToolDir tool;
    errno = 0;
    EXPECT_FALSE(FileOps::SyncDirectory(tool.Path("absent/")));
    EXPECT_EQ(errno, ENOENT);
}

} // namespace

namespace {

// A trace being recorded can be read meanwhile, and no second writer gets
// it: on Windows the writer's sharing refuses one at once; on Linux the
// writer's lock does, after a wait (tested with other processes in
// concurrency_test).
TEST(Env, ATraceBeingWrittenIsReadableAndRefusesASecondWriter) {
    if (!kTextModeCrLf)
        GTEST_SKIP() << "the lock's refusal waits seconds here; concurrency_test covers it";
    TempToolDir tool;
    const std::string path = tool.Path("trace1.xml");
    TraceStream writer;
    ASSERT_TRUE(writer.Open(path, TraceStream::kWriteNew));
    ASSERT_TRUE(writer.Write("<SESMARK>\n"));
    std::string read;
    EXPECT_TRUE(FileOps::ReadAll(path, read));
    EXPECT_EQ(read, "<SESMARK>\r\n");
    TraceStream second;
    EXPECT_FALSE(second.Open(path, TraceStream::kWriteAppend));
    EXPECT_FALSE(second.Open(path, TraceStream::kWriteNew));
    writer.Close();
    EXPECT_TRUE(second.Open(path, TraceStream::kWriteAppend));
}

} // namespace
