// Attaching the library to a process and detaching it: the trace manager's
// creation and destruction, the debug lines and the state kept beside it.
#include "TestSupport.h"
#include "TrManage/CTrMngr.h"
#include "TrManage/Globals.h"
#include "host/DebugLog.h"

#include <sesmark/host.h>

#include "platform/Env.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

// The tests compare these texts whole, so a debug line added to attaching or detaching must be
// added here as well.
const char kAttach[] = "Sesmark.DLL DLL_PROCESS_ATTACH (start)\n"
                       "Sesmark.DLL DLL_PROCESS_ATTACH (end)\n";
const char kDetach[] = "Sesmark.DLL DLL_PROCESS_DETACH\n";

// Debug output goes to a file of the test's tool directory while it runs.
class AttachTest : public ::testing::Test {
protected:
    // m_Tool is built before SetUp runs, so the lines of its own attaching never reach the log and
    // TakeLog starts from an empty one.
    void SetUp() override { sesmark::SetDebugOutput(Log()); }
    // Runs before m_Tool is destroyed. The debug output leaves the log file before its directory
    // is removed, and a test that ended detached, or stopped early at a failed ASSERT, gets a
    // manager again for the destructor's Reattach to replace.
    void TearDown() override {
        sesmark::SetDebugOutput("");
        if (!g_pTraceManager)
            sesmark::Attach();
    }
    std::string Log() const { return m_Tool.Path("debug.log"); }
    // The debug text written since the last call.
    std::string TakeLog() {
        const std::string all = ReadFile(Log());
        // Relies on the log only growing during a test: substr throws when the file is shorter
        // than m_Seen.
        const std::string fresh = all.substr(m_Seen);
        m_Seen = all.size();
        return fresh;
    }
    TempToolDir m_Tool;
    // How many bytes of the log TakeLog has already handed out.
    std::size_t m_Seen = 0;
};

TEST_F(AttachTest, DebugLinesOfDetachAndAttach) {
    // One call gives both texts, the detaching first: the old manager is gone before the new one
    // is made.
    sesmark::Reattach();
    EXPECT_EQ(TakeLog(), std::string(kDetach) + kAttach);
    sesmark::Detach();
    EXPECT_EQ(TakeLog(), kDetach);
    EXPECT_EQ(g_pTraceManager, nullptr);
    sesmark::Attach();
    EXPECT_EQ(TakeLog(), kAttach);
    EXPECT_NE(g_pTraceManager, nullptr);
}

TEST_F(AttachTest, MisorderedStepsReportTheirAssertion) {
    sesmark::Detach();
    // Throws away the lines of the step before, so that the next comparison covers the misordered
    // call alone.
    TakeLog();
    sesmark::Detach(); // no manager to destroy
    // A failed assertion is only a line of debug output: the call returns and the test goes on.
    // Here it follows the detach line, while in attaching it falls between the start and end
    // lines.
    EXPECT_EQ(TakeLog(), "Sesmark.DLL DLL_PROCESS_DETACH\n"
                         "Assertion failed: g_pTraceManager != NULL\n");
    EXPECT_EQ(g_pTraceManager, nullptr);
    sesmark::Attach();
    TakeLog();
    sesmark::Attach(); // a manager exists already: it is replaced
    EXPECT_EQ(TakeLog(), "Sesmark.DLL DLL_PROCESS_ATTACH (start)\n"
                         "Assertion failed: g_pTraceManager == NULL\n"
                         "Sesmark.DLL DLL_PROCESS_ATTACH (end)\n");
    EXPECT_NE(g_pTraceManager, nullptr);
}

TEST_F(AttachTest, DebugOutputCanBeSwitchedOff) {
    sesmark::SetDebugOutput("");
    // Without a file, only the system's own debug output (Windows) stays.
    EXPECT_EQ(DebugEnabled(), Env::Current().HasDebugOutput());
    sesmark::Reattach();
    // Nothing may arrive in the log now. ReadFile gives "" for a missing file too, so the check
    // holds whether or not the log was ever created.
    DebugLog("TrManage/Test", "line %d\n", 1);
    EXPECT_EQ(ReadFile(Log()), "");
    // A file target is appended to; module lines carry their label.
    WriteFile(Log(), "kept\n");
    sesmark::SetDebugOutput(Log());
    EXPECT_TRUE(DebugEnabled());
    DebugLog("TrManage/Test", "line %d '%s'\n", 2, "x");
    EXPECT_EQ(ReadFile(Log()), "kept\n[TrManage/Test] line 2 'x'\n");
}

TEST_F(AttachTest, FreshManagerState) {
    // Leave traces of an earlier session in the shared state.
    g_CommandPhase = 0;
    // Together with the phase set to 0, this makes the shared state differ from a fresh one, so
    // the checks at the end show what Reattach resets and not merely what was never set.
    g_InfoBlocks.Renew();
    sesmark::Reattach();
    ASSERT_NE(g_pTraceManager, nullptr);
    const CTrMngr& m = *g_pTraceManager;
    EXPECT_EQ(m.GetMode(), CTrMngr::kIdle);
    EXPECT_EQ(m.GetTrFile(), nullptr);
    EXPECT_EQ(m.GetCurElmt(), nullptr);
    EXPECT_EQ(m.GetComTrameFull(), 0);
    EXPECT_EQ(m.CurrentTracePath(), "");
    EXPECT_EQ(m.GetPathHisto(), m_Tool.Histo());
    EXPECT_EQ(m.GetPathMemo(), m_Tool.Memo());
    EXPECT_EQ(g_CommandPhase, -1);
    for (InfoBlockIndex index : InfoBlocks::kDocumentOrder)
        EXPECT_EQ(g_InfoBlocks.Get(index), nullptr) << index;
}

// A missing file, an empty file and a missing key all give the text "Not found", each path on its
// own. The last row shows that the order of the keys does not matter and that a blank and a CR at
// the end of a line are dropped: "/h/ \r\n" gives "/h/".
TEST_F(AttachTest, DirectoriesFromTheSetupFileOrNotFound) {
    struct Case {
        const char* setup; // null: no setup file
        const char* histo;
        const char* memo;
    } cases[] = {
        {nullptr, "Not found", "Not found"},
        {"", "Not found", "Not found"},
        {"PathTraceHistorise=/h/\n", "/h/", "Not found"},
        {"PathTraceMemorise=/m/\r\n", "Not found", "/m/"},
        {"PathTraceMemorise=/m/\r\nPathTraceHistorise=/h/ \r\n", "/h/", "/m/"},
    };
    for (const Case& c : cases) {
        // Removes the file of the fixture or of the previous row, so that the row with a null
        // setup really has none.
        std::filesystem::remove(m_Tool.Path("SETUP.CAD"));
        if (c.setup)
            m_Tool.Write("SETUP.CAD", c.setup);
        m_Tool.Reattach();
        ASSERT_NE(g_pTraceManager, nullptr);
        EXPECT_EQ(g_pTraceManager->GetPathHisto(), c.histo) << (c.setup ? c.setup : "no file");
        EXPECT_EQ(g_pTraceManager->GetPathMemo(), c.memo) << (c.setup ? c.setup : "no file");
    }
}

TEST_F(AttachTest, ReattachToAnotherToolDirectoryReadsItsDirectories) {
    // It is destroyed at the end of this body, before TearDown, and its destructor then moves the
    // library off whatever directory was set last.
    TempToolDir other; // attaches to its own directory
    EXPECT_EQ(sesmark::ToolDirectory(), other.Dir());
    EXPECT_EQ(g_pTraceManager->GetPathHisto(), other.Histo());
    sesmark::Reattach(m_Tool.Dir());
    EXPECT_EQ(sesmark::ToolDirectory(), m_Tool.Dir());
    EXPECT_EQ(g_pTraceManager->GetPathHisto(), m_Tool.Histo());
    EXPECT_EQ(g_pTraceManager->GetPathMemo(), m_Tool.Memo());
}

// Counts its destructions.
class CountedElmt : public NullElement {
public:
    explicit CountedElmt(int& destroyed) : m_Destroyed(destroyed) {}
    ~CountedElmt() override { ++m_Destroyed; }
    std::string XMLFormat(long& pos) override {
        pos = kAtEnd;
        return std::string();
    }

private:
    // Refers to the test's own counter, which must therefore outlive the element.
    int& m_Destroyed;
};

TEST_F(AttachTest, DetachReleasesPendingElementsAndFrames) {
    int destroyed = 0;
    // The list takes ownership of the elements, so their destructors tell when it lets go of them.
    g_PendingElements.Add(std::make_unique<CountedElmt>(destroyed));
    g_PendingElements.Add(std::make_unique<CountedElmt>(destroyed));
    g_ComTrames.push_back("frame");
    sesmark::Detach();
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(g_PendingElements.Count(), 0);
    EXPECT_TRUE(g_ComTrames.empty());
    sesmark::Attach();
    // Still 2: attaching finds nothing left over to destroy.
    EXPECT_EQ(destroyed, 2);
}

} // namespace
