// The trace file writer: document framing, in-place rewriting of information
// blocks, the write message and its nested requests, and unusable files.
#include "FaultEnv.h"
#include "TestSupport.h"

#include "TrManage/CTrFile.h"
#include "TrManage/CTrInfo.h"
#include "TrManage/CTrLElmt.h"
#include "TrManage/CTrMngr.h"
#include "TrManage/Globals.h"
#include "host/DebugLog.h"
#include "platform/FileOps.h"

#include <gtest/gtest.h>

#include <new>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

const std::string kProlog = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\" ?>\n"
                            "<!DOCTYPE SESMARK SYSTEM \"kelvamo.dtd\">\n\n"
                            "<SESMARK>\n\n";

// A body element: a fixed text appended at the end. It records its destruction
// and may run a hook while the writer asks for its text.
class FakeElement : public NullElement {
public:
    explicit FakeElement(std::string text, int* destroyed = nullptr)
        : m_Text(std::move(text)), m_Destroyed(destroyed) {}
    ~FakeElement() override {
        if (m_Destroyed)
            ++*m_Destroyed;
    }
    std::string XMLFormat(long& pos) override {
        pos = kAtEnd;
        if (m_Hook)
            m_Hook();
        return m_Text;
    }

    std::function<void()> m_Hook;

private:
    std::string m_Text;
    int* m_Destroyed;
};

// An information block whose text always has the same length: its value is
// padded or cut to 5 characters.
class FakeBlock : public CTrInfo {
public:
    std::string XMLFormatAt(long pos) override {
        m_Position = pos;
        return Render("     ");
    }
    void CopyFrom(CTrInfo& other) override { m_Value = static_cast<FakeBlock&>(other).m_Value; }
    std::unique_ptr<CTrInfo> Clone() const override { return std::make_unique<FakeBlock>(*this); }
    std::string XMLFormat(long& pos) override {
        pos = m_Position;
        return Render(m_Value);
    }
    void SetAttribut(int, const std::string& value) override {
        m_Value = (value + "     ").substr(0, 5);
    }
    int GetAttribut(int, std::string&) override { return 0; }
    void XMLLoad(TraceStream&) override {}
    void SetAttributByName(std::string, std::string) override {}
    int GetType() const override { return 10; }

private:
    static std::string Render(const std::string& v) { return "<FAKE V=\"" + v + "\"/>\n"; }
    std::string m_Value = "     ";
};

class TrFileTest : public ::testing::Test {
protected:
    void TearDown() override { FaultEnv::ClearFaults(); }
    TempToolDir m_Tool;
};

TEST_F(TrFileTest, PrologIsTheThreeLinesByteForByte) {
    {
        CTrFile file(m_Tool.Histo(), "T.xml", TraceStream::kWriteNew);
        ASSERT_EQ(file.IsGood(), 1);
        file.WriteProlog();
        // Written at once, not at close.
        EXPECT_EQ(ReadTrace(m_Tool.Histo() + "T.xml"), kProlog);
    }
    EXPECT_EQ(ReadTrace(m_Tool.Histo() + "T.xml"), kProlog);
}

TEST_F(TrFileTest, ConstructorWritesItsDebugLinesAndJoinsPathWithoutSeparator) {
    const std::string log = m_Tool.Path("debug.log");
    SetDebugTarget(log);
    {
        CTrFile file(m_Tool.Dir() + "hist", "T.xml", TraceStream::kWriteNew);
        EXPECT_EQ(file.GetPath(), m_Tool.Dir() + "hist");
        EXPECT_EQ(file.GetFileName(), "T.xml");
        EXPECT_EQ(file.GetFullPath(), m_Tool.Dir() + "histT.xml");
        EXPECT_EQ(file.IsGood(), 1);
    }
    SetDebugTarget("");
    EXPECT_EQ(ReadFile(log), "[TrManage/CTrFile] CTrFile::CTrFile(Path: '" + m_Tool.Dir() +
                                 "hist', File: 'T.xml', 2)\n[TrManage/CTrFile] TraceFilePath: '" +
                                 m_Tool.Dir() + "histT.xml'\n");
    EXPECT_TRUE(FileExists(m_Tool.Dir() + "histT.xml"));
}

TEST_F(TrFileTest, OpenModes) {
    struct Case {
        int mode;
        bool existing;
        int good;
        std::string after; // file content after writing "X"
    };
    const Case cases[] = {
        {TraceStream::kWriteNew, true, 1, "X"},         // truncates
        {TraceStream::kWriteNew, false, 1, "X"},        // creates
        {TraceStream::kWriteAppend, true, 1, "old\nX"}, // keeps, writes at the end
        {TraceStream::kWriteAppend, false, 1, "X"},     // creates
        {TraceStream::kRead, true, 1, "old\n"},         // reading only
        {TraceStream::kRead, false, 0, ""},             // nothing to read
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " existing " << c.existing);
        const std::string path = m_Tool.Histo() + "M.xml";
        std::remove(path.c_str());
        if (c.existing)
            WriteFile(path, "old\n");
        CTrFile file(m_Tool.Histo(), "M.xml", c.mode);
        EXPECT_EQ(file.IsGood(), c.good);
        file.WriteText("X");
        file.Close();
        EXPECT_EQ(file.IsGood(), 0);
        EXPECT_EQ(ReadFile(path), c.after); // "old\n" was written as it stands
        EXPECT_EQ(FileExists(path), c.existing || c.mode != TraceStream::kRead);
    }
}

TEST_F(TrFileTest, WholeDocumentWithBlockRewrittenInPlace) {
    const std::string path = m_Tool.Histo() + "D.xml";
    CTrFile file(m_Tool.Histo(), "D.xml", TraceStream::kWriteNew);
    file.WriteProlog();
    file.WriteText("<INFO>\n");
    FakeBlock block;
    file.WriteInfo(&block);
    file.WriteInfo(nullptr); // ignored
    // A byte offset in the file (CR LF counting two on Windows).
    EXPECT_EQ(block.GetPosition(), static_cast<long>(InFile(kProlog + "<INFO>\n").size()));
    file.WriteText("</INFO>\n\n");
    FakeElement first("<BODY1/>\n");
    EXPECT_EQ(file.WriteElement(first), 0);

    // In-place rewrite of the block, then a body element: it still goes last.
    block.SetAttribut(1, "abc");
    file.WriteElement(block);
    FakeElement second("<BODY2/>\n");
    file.WriteElement(second);
    EXPECT_EQ(ReadTrace(path), kProlog + "<INFO>\n<FAKE V=\"abc  \"/>\n</INFO>\n\n"
                                         "<BODY1/>\n<BODY2/>\n");

    // Rewritten after the epilogue, the block leaves "</SESMARK>" last.
    file.WriteEpilogue();
    block.SetAttribut(1, "final");
    file.WriteElement(block);
    EXPECT_EQ(ReadTrace(path), kProlog + "<INFO>\n<FAKE V=\"final\"/>\n</INFO>\n\n"
                                         "<BODY1/>\n<BODY2/>\n</SESMARK>");
}

TEST_F(TrFileTest, BlockNeverWrittenIsNotRewrittenAnywhere) {
    const std::string path = m_Tool.Histo() + "N.xml";
    CTrFile file(m_Tool.Histo(), "N.xml", TraceStream::kWriteNew);
    file.WriteProlog();
    FakeBlock block; // never handed to WriteInfo: no position
    block.SetAttribut(1, "lost");
    EXPECT_EQ(file.WriteElement(block), 0);
    FakeElement after("<AFTER/>\n");
    file.WriteElement(after);
    EXPECT_EQ(ReadTrace(path), kProlog + "<AFTER/>\n");
}

TEST_F(TrFileTest, WriteMessageWritesAndDestroysInOrder) {
    const std::string path = m_Tool.Histo() + "W.xml";
    CTrFile file(m_Tool.Histo(), "W.xml", TraceStream::kWriteNew);
    CTrLElmt list;
    int destroyed = 0;

    // An empty list: nothing written.
    file.Window().Post(CTrFile::kWriteElementsMessage, 0, &list);
    file.Window().PumpWaitingMessages();
    EXPECT_EQ(ReadTrace(path), "");
    EXPECT_EQ(file.EvWriteElements(nullptr), 0);

    list.Add(std::make_unique<FakeElement>("A\n", &destroyed));
    list.Add(std::make_unique<FakeElement>("", &destroyed)); // writes nothing, still deleted
    list.Add(nullptr);                                       // a null entry is dropped
    list.Add(std::make_unique<FakeElement>("B\n", &destroyed));
    // Another message is ignored.
    file.Window().Post(CTrFile::kWriteElementsMessage + 1, 0, &list);
    file.Window().PumpWaitingMessages();
    EXPECT_EQ(list.Count(), 4);
    file.Window().Post(CTrFile::kWriteElementsMessage, 0, &list);
    file.Window().PumpWaitingMessages();
    EXPECT_EQ(ReadTrace(path), "A\nB\n");
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(destroyed, 3);
}

TEST_F(TrFileTest, AnElementThatCannotBeMadeLeavesTheWriterFreeForTheNext) {
    // Memory exhausted while an element's text is made: that element is lost
    // and the failure goes up, but the window and the writer are not left
    // busy, so every later element is still written.
    const std::string path = m_Tool.Histo() + "X.xml";
    CTrFile file(m_Tool.Histo(), "X.xml", TraceStream::kWriteNew);
    CTrLElmt list;
    auto failing = std::make_unique<FakeElement>("lost\n");
    failing->m_Hook = [] { throw std::bad_alloc(); };
    list.Add(std::move(failing));
    list.Add(std::make_unique<FakeElement>("B\n"));
    file.Window().Post(CTrFile::kWriteElementsMessage, 0, &list);
    EXPECT_THROW(file.Window().PumpWaitingMessages(), std::bad_alloc);
    EXPECT_EQ(ReadTrace(path), "");
    EXPECT_EQ(list.Count(), 1);

    list.Add(std::make_unique<FakeElement>("C\n"));
    file.Window().Post(CTrFile::kWriteElementsMessage, 0, &list);
    file.Window().PumpWaitingMessages();
    EXPECT_EQ(ReadTrace(path), "B\nC\n");
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(TrFileTest, ElementsOfAnyLengthFollowOneAnotherExactly) {
    // The writer keeps its text buffer from one element to the next, and lets
    // go of it after an unusually large element: neither may leave a trace of
    // an earlier element in a later one.
    const std::string path = m_Tool.Histo() + "L.xml";
    CTrFile file(m_Tool.Histo(), "L.xml", TraceStream::kWriteNew);
    const std::vector<std::string> texts = {std::string(3 << 20, 'x') + "\n", "short\n", "",
                                            std::string(70000, 'm') + "\n", "s\n"};
    std::string expected;
    for (const std::string& text : texts) {
        FakeElement element(text, nullptr);
        file.WriteElement(element);
        expected += text;
    }
    EXPECT_EQ(ReadTrace(path), expected);
}

TEST_F(TrFileTest, NestedWriteRequestIsAbsorbedAndItsElementWrittenInOrder) {
    const std::string path = m_Tool.Histo() + "R.xml";
    CTrFile file(m_Tool.Histo(), "R.xml", TraceStream::kWriteNew);
    CTrLElmt list;
    int nestedResults = 0;
    auto first = std::make_unique<FakeElement>("A\n");
    first->m_Hook = [&] {
        // While A is being written: queue C, then ask again through the message
        // and through the handler itself. Both return at once.
        list.Add(std::make_unique<FakeElement>("C\n"));
        file.Window().Post(CTrFile::kWriteElementsMessage, 0, &list);
        file.Window().PumpWaitingMessages();
        nestedResults += file.EvWriteElements(&list);
        EXPECT_EQ(ReadTrace(path), ""); // nothing written from inside
    };
    list.Add(std::move(first));
    list.Add(std::make_unique<FakeElement>("B\n"));
    file.Window().Post(CTrFile::kWriteElementsMessage, 0, &list);
    file.Window().PumpWaitingMessages();
    EXPECT_EQ(nestedResults, 0);
    EXPECT_EQ(ReadTrace(path), "A\nB\nC\n");
    EXPECT_EQ(list.Count(), 0);

    // The busy mark is cleared: a later request writes again.
    list.Add(std::make_unique<FakeElement>("D\n"));
    file.EvWriteElements(&list);
    EXPECT_EQ(ReadTrace(path), "A\nB\nC\nD\n");
}

TEST_F(TrFileTest, FileThatCannotBeOpenedAbsorbsWrites) {
    struct Case {
        const char* what;
        bool failOpen;
        std::string dir;
    };
    const Case cases[] = {
        {"failing open", true, m_Tool.Histo()},
        {"missing directory", false, m_Tool.Dir() + "missing/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.failOpen)
            FaultEnv::FailNth(FaultEnv::Op::Open, 1);
        CTrFile file(c.dir, "F.xml", TraceStream::kWriteNew);
        EXPECT_EQ(file.IsGood(), 0);
        file.WriteProlog();
        file.WriteText("<INFO>\n");
        FakeBlock block;
        file.WriteInfo(&block);
        CTrLElmt list;
        int destroyed = 0;
        list.Add(std::make_unique<FakeElement>("A\n", &destroyed));
        file.EvWriteElements(&list);
        EXPECT_EQ(destroyed, 1); // still written (to nothing) and deleted
        file.WriteEpilogue();
        file.Close();
        EXPECT_EQ(file.IsGood(), 0);
        EXPECT_FALSE(FileExists(c.dir + "F.xml"));
        EXPECT_EQ(file.ReadElement(0), nullptr);
        FaultEnv::ClearFaults();
    }
}

TEST_F(TrFileTest, PostWriteWithoutTraceFileLeavesElementsPending) {
    ASSERT_NE(g_pTraceManager, nullptr);
    ASSERT_EQ(g_pTraceManager->GetTrFile(), nullptr);
    int destroyed = 0;
    g_PendingElements.Add(std::make_unique<FakeElement>("A\n", &destroyed));
    g_pTraceManager->PostWrite();
    EXPECT_EQ(g_PendingElements.Count(), 1);
    EXPECT_EQ(destroyed, 0);
    g_PendingElements.Clear();
    EXPECT_EQ(destroyed, 1);
}

} // namespace
