// The trace file reader on a small stored trace: element order, passing over
// elements of other kinds, the content of commands, missing roots, truncated
// and CRLF files, and the letter y with diaeresis (byte 0xFF).
#include "TestSupport.h"

#include "TrManage/CTrCmd.h"
#include "TrManage/CTrCtxt.h"
#include "TrManage/CTrFile.h"
#include "TrManage/TraceTags.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

const std::string kFixture = std::string(SESMARK_TEST_FIXTURES) + "/reader/trace.xml";

// What a test sees of an element: commands with their kind, contexts with name
// and text, any other element by its type.
std::string Describe(const CTrElmt& e) {
    if (const auto* cmd = dynamic_cast<const CTrCmd*>(&e))
        return "cmd:" + std::to_string(cmd->GetCommand());
    if (const auto* ctx = dynamic_cast<const CTrCtxt*>(&e))
        return "ctx:" + ctx->GetName().value_or("<none>") + ":" + ctx->GetText().value_or("<none>");
    return "type:" + std::to_string(e.GetType());
}

struct Expected {
    int type;
    std::string description;
};

// Every element of the fixture in document order. Elements of a kind whose
// class the reader cannot create yet are passed over, so they are left out.
std::vector<std::string> FixtureElements(int kind) {
    const Expected all[] = {
        {6, "type:6"},
        {10, "type:10"},
        {7, "type:7"},
        {8, "type:8"},
        {9, "type:9"},
        {1, "cmd:7"},
        {2, "type:2"},
        {5, "ctx:note:two words"},
        {5, "ctx:town:Ha\xff-les-Roses"},
        {1, "cmd:53"},
        {5, "ctx:inner:x & y"},
        {2, "type:2"},
        {5, "ctx::"},
    };
    std::vector<std::string> out;
    for (const Expected& e : all) {
        const char* tags[] = {"",        "<COMMAND", "<CARD",      "",
                              "",        "<CONTEXT", "<INFO_MEMO", "<WORKPLACE",
                              "<CLIENT", "<VEHICLE", "<VERSION"};
        if (FindTraceTag(tags[e.type])->create == nullptr)
            continue;
        if (kind == 0 || kind == e.type)
            out.push_back(e.description);
    }
    return out;
}

// Reads with ReadElement(kind) until null (at most limit elements).
std::vector<std::string> ReadAll(CTrFile& file, int kind, int limit = 100) {
    std::vector<std::string> out;
    while (static_cast<int>(out.size()) < limit) {
        std::unique_ptr<CTrElmt> e = file.ReadElement(kind);
        if (!e)
            break;
        out.push_back(Describe(*e));
    }
    return out;
}

class TraceReaderTest : public ::testing::Test {
protected:
    // Writes a trace into the tool directory and opens it for reading.
    std::unique_ptr<CTrFile> Open(const std::string& content, const std::string& name = "R.xml") {
        m_Tool.Write(name, content);
        return std::make_unique<CTrFile>(m_Tool.Dir(), name, TraceStream::kRead);
    }
    TempToolDir m_Tool;
    const std::string m_Trace = ReadFile(kFixture);
};

TEST_F(TraceReaderTest, AnyKindReturnsEveryElementInDocumentOrder) {
    ASSERT_FALSE(m_Trace.empty());
    CTrFile file(std::string(SESMARK_TEST_FIXTURES) + "/reader/", "trace.xml", TraceStream::kRead);
    ASSERT_EQ(file.IsGood(), 1);
    EXPECT_EQ(file.GetReadState(), CTrFile::kBeforeRoot);
    EXPECT_EQ(ReadAll(file, 0), FixtureElements(0));
    EXPECT_EQ(file.GetReadState(), CTrFile::kInRoot);
    // The end stays the end.
    EXPECT_EQ(file.ReadElement(0), nullptr);
    EXPECT_EQ(file.ReadElement(5), nullptr);
    EXPECT_EQ(file.GetReadState(), CTrFile::kInRoot);
}

TEST_F(TraceReaderTest, OneKindPassesOverEveryOtherElementWhole) {
    // A command of another kind is passed over with all it holds: only the
    // contexts outside commands are found.
    for (int kind : {1, 2, 5, 6, 10}) {
        SCOPED_TRACE(kind);
        auto file = Open(m_Trace);
        std::vector<std::string> expected = FixtureElements(kind);
        if (kind == 5)
            expected = {"ctx:town:Ha\xff-les-Roses", "ctx::"};
        if (kind == 2)
            expected = {}; // both cards lie inside commands
        EXPECT_EQ(ReadAll(*file, kind), expected);
    }
}

TEST_F(TraceReaderTest, ElementsInsideACommandAreReadAfterIt) {
    auto file = Open(m_Trace);
    auto cmd = file->ReadElement(1);
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(Describe(*cmd), "cmd:7");
    // The stream stands just past the command's start tag.
    EXPECT_EQ(m_Trace.substr(static_cast<std::size_t>(file->Stream().Tell()), 7), "\n<CARD ");
    auto ctx = file->ReadElement(5);
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(Describe(*ctx), "ctx:note:two words");

    cmd = file->ReadElement(1);
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(Describe(*cmd), "cmd:53");
    auto inner = file->ReadElement(0);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(Describe(*inner), "ctx:inner:x & y");
    std::string value;
    EXPECT_EQ(cmd->GetAttribut(0, value), 1);
    EXPECT_EQ(value, "53");
}

TEST_F(TraceReaderTest, MissingRootGivesNothingAtOnceAndLater) {
    std::string noRoot = m_Trace;
    noRoot.replace(noRoot.find("<SESMARK>"), 9, "<SESMARC>");
    auto file = Open(noRoot);
    EXPECT_EQ(file->ReadElement(0), nullptr);
    EXPECT_EQ(file->GetReadState(), CTrFile::kNoRoot);
    for (int kind : {0, 1, 5})
        EXPECT_EQ(file->ReadElement(kind), nullptr);
    EXPECT_EQ(file->SkipToRoot(), CTrFile::kNoRoot);

    // A file that cannot be opened reads as one without root.
    CTrFile missing(m_Tool.Dir(), "absent.xml", TraceStream::kRead);
    EXPECT_EQ(missing.IsGood(), 0);
    EXPECT_EQ(missing.ReadElement(0), nullptr);
    EXPECT_EQ(missing.GetReadState(), CTrFile::kNoRoot);
}

TEST_F(TraceReaderTest, TruncatedFileReadsUpToItsLastCompleteElement) {
    // Cut after the town context, as a crash of the host leaves a trace.
    const std::string town = "<CONTEXT NAME=\"town\">Ha\xff-les-Roses</CONTEXT>\n\n";
    const std::size_t cut = m_Trace.find(town) + town.size();
    auto file = Open(m_Trace.substr(0, cut));
    std::vector<std::string> expected = FixtureElements(0);
    expected.resize(static_cast<std::size_t>(
        std::find(expected.begin(), expected.end(), "ctx:town:Ha\xff-les-Roses") -
        expected.begin() + 1));
    EXPECT_EQ(ReadAll(*file, 0), expected);
    EXPECT_EQ(file->ReadElement(0), nullptr);
}

TEST_F(TraceReaderTest, CutAtAnyByteNeitherCrashesNorHangs) {
    std::vector<int> fullTypes;
    {
        auto file = Open(m_Trace);
        while (auto e = file->ReadElement(0))
            fullTypes.push_back(e->GetType());
    }
    for (std::size_t cut = 0; cut < m_Trace.size(); ++cut) {
        SCOPED_TRACE(cut);
        auto file = Open(m_Trace.substr(0, cut), "cut.xml");
        std::vector<int> types;
        while (types.size() <= fullTypes.size()) {
            auto e = file->ReadElement(0);
            if (!e)
                break;
            types.push_back(e->GetType());
        }
        ASSERT_LE(types.size(), fullTypes.size());
        EXPECT_TRUE(std::equal(types.begin(), types.end(), fullTypes.begin()));
    }
}

TEST_F(TraceReaderTest, CrlfFileReadsLikeTheOriginal) {
    std::string crlf;
    for (char c : m_Trace) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    auto file = Open(crlf);
    EXPECT_EQ(ReadAll(*file, 0), FixtureElements(0));
    for (int kind : {1, 5}) {
        auto again = Open(crlf);
        std::vector<std::string> expected = FixtureElements(kind);
        if (kind == 5)
            expected = {"ctx:town:Ha\xff-les-Roses", "ctx::"};
        if (kind == 2)
            expected = {}; // both cards lie inside commands
        EXPECT_EQ(ReadAll(*again, kind), expected);
    }
}

TEST_F(TraceReaderTest, ByteFFIsALetterNotTheEnd) {
    auto file = Open("<SESMARK>\xff\n<CONTEXT NAME=\"\xff\">\xff</CONTEXT>\n\xff\n"
                     "<COMMAND NAME=\"2\">\n</COMMAND>\n</SESMARK>");
    EXPECT_EQ(ReadAll(*file, 0), (std::vector<std::string>{"ctx:\xff:\xff", "cmd:2"}));
}

TEST_F(TraceReaderTest, ReadStateBelongsToEachFile) {
    // Opening a second trace (as listing a memo block does) during a replay
    // leaves the replay where it was.
    auto replay = Open(m_Trace);
    auto first = replay->ReadElement(1);
    ASSERT_NE(first, nullptr);
    {
        auto other = Open(m_Trace, "other.xml");
        auto e = other->ReadElement(1);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(Describe(*e), "cmd:7");
    }
    auto next = replay->ReadElement(5);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(Describe(*next), "ctx:note:two words");
}

TEST_F(TraceReaderTest, TagScanner) {
    auto file = Open("<?xml a=\"1\" ?>\n<SESMARK>\n<INFO>\n</INFO>\n<X>\n</COMMAND>\n</SESMARK>"
                     "\t<CARD NAME");
    const std::vector<std::string> expected = {"<?xml", "",      ">",   "<SESMARK>",
                                               "<X>",   "<CARD", "EOF", "EOF"};
    std::vector<std::string> tags;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        tags.push_back(file->NextTag());
        if (i == 2) {
            EXPECT_EQ(file->GetReadState(), CTrFile::kBeforeRoot);
        }
    }
    EXPECT_EQ(tags, expected);
    EXPECT_EQ(file->GetReadState(), CTrFile::kInRoot); // "<SESMARK>" was scanned

    struct Case {
        const char* tag;
        int reported;
        int kind;
    };
    const Case cases[] = {
        {"<COMMAND", 1, 1},   {"<CARD", 1, 2},   {"<CONTEXT", 1, 5},   {"<INFO_MEMO", 1, 6},
        {"<WORKPLACE", 1, 7}, {"<CLIENT", 1, 8}, {"<VEHICLE", 1, 9},   {"<VERSION", 1, 10},
        {"<INFO>", 0, 0},     {"</INFO>", 0, 0}, {"</SESMARK>", 0, 0}, {"</COMMAND>", 0, 0},
        {"<CONTEXT>", 1, 0},  {"COMMAND", 1, 0}, {"<command", 1, 0},   {"", 1, 0},
        {"<SESMARK>", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(file->IsReportedTag(c.tag), c.reported);
        EXPECT_EQ(CTrFile::KindOfTag(c.tag), c.kind);
    }
}

TEST_F(TraceReaderTest, SkipPastTagEnd) {
    auto file = Open("<COMMAND NAME=\"1\">\nx");
    EXPECT_EQ(file->SkipPastTagEnd(), 18);
    EXPECT_EQ(file->SkipPastTagEnd(), 20); // no ">": the end of the file
}

} // namespace
