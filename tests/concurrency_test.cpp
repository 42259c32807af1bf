// Several processes on one tool directory at once, as two hosts (or a host
// and the command line) on one workshop tool: every session lands in exactly
// one trace, whole and its own, and every settings key is accounted for.
#include "TestSupport.h"

#include <sesmark/sesmark.h>

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kRounds = 50;
constexpr int kCards = 4;

// The marker of session `round` of recorder `who`, stored in each of its cards.
std::string Marker(int who, int round) {
    return "session-" + std::to_string(who) + "-" + std::to_string(round);
}

// One recorder: kRounds sessions of kCards cards, each copied into memo slot
// 0 once, every card carrying the session's marker.
[[noreturn]] void Recorder(const TempToolDir& tool, int who) {
    tool.Reattach();
    for (int round = 0; round < kRounds; ++round) {
        const std::string marker = Marker(who, round);
        NewTrace();
        for (int card = 0; card < kCards; ++card) {
            Store(2, 105, "DEBUT", 0);
            Store(3, 31, marker.c_str(), 0);
            Store(2, 105, "FIN", 0);
            if (card == 1) {
                std::string vin = "ZX9TEST0000000001", km = "1", dam = "010120";
                CopyTrToMemo(0, vin, km, dam, 1);
            }
        }
        EndTrace(1);
    }
    ::_exit(0);
}

// Rewrites the vehicle data of every history trace in turn, over and over,
// until `rounds` passes are done.
[[noreturn]] void Rewriter(const TempToolDir& tool, int rounds) {
    tool.Reattach();
    for (int pass = 0; pass < rounds; ++pass)
        for (int slot = 1; slot <= kRounds; ++slot)
            SetTraceInfoVehicule(tool.Histo() + "trace" + std::to_string(slot) + ".xml",
                                 "ZX9REWRITE000000" + std::to_string(slot % 10), "010203", "42");
    ::_exit(0);
}

void Wait(pid_t child) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
}

// The markers of a trace's cards, checking that the trace is whole: it ends
// with its epilogue and every card has its marker.
std::vector<std::string> MarkersOf(const std::string& path) {
    const std::string text = ReadFile(path);
    EXPECT_EQ(text.find('\0'), std::string::npos) << path << ": NUL bytes";
    EXPECT_TRUE(text.size() >= 10 && text.compare(text.size() - 10, 10, "</SESMARK>") == 0)
        << path << ": no epilogue";
    static const std::regex marker("session-[0-9]+-[0-9]+");
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), marker);
         it != std::sregex_iterator(); ++it)
        found.push_back(it->str());
    return found;
}

TEST(Concurrency, TwoRecordersOnOneToolLoseNoSessionAndMixNoTrace) {
    TempToolDir tool;
    tool.Write("Kelvamo.ini", "[FichierFIFO]\nFifoLength=200\n");
    pid_t children[2];
    for (int who = 0; who < 2; ++who) {
        children[who] = ::fork();
        ASSERT_GE(children[who], 0);
        if (children[who] == 0)
            Recorder(tool, who);
    }
    for (pid_t child : children)
        Wait(child);

    // Every session in exactly one trace, that trace holding only its cards.
    std::map<std::string, int> traces; // marker -> traces that hold it
    for (int slot = 1; slot <= 2 * kRounds; ++slot) {
        SCOPED_TRACE("trace" + std::to_string(slot));
        const std::vector<std::string> markers =
            MarkersOf(tool.Histo() + "trace" + std::to_string(slot) + ".xml");
        ASSERT_EQ(markers.size(), static_cast<std::size_t>(kCards));
        for (const std::string& m : markers)
            EXPECT_EQ(m, markers.front()) << "another session's card";
        ++traces[markers.front()];
    }
    EXPECT_FALSE(FileExists(tool.Histo() + "trace" + std::to_string(2 * kRounds + 1) + ".xml"));
    for (int who = 0; who < 2; ++who)
        for (int round = 0; round < kRounds; ++round)
            EXPECT_EQ(traces[Marker(who, round)], 1) << Marker(who, round);

    // The last memo copy is whole and one session's.
    const std::vector<std::string> memo = MarkersOf(tool.Memo() + "traceta.xml");
    ASSERT_FALSE(memo.empty());
    for (const std::string& m : memo)
        EXPECT_EQ(m, memo.front());

    // Every rotation and data-set number counted: 100 slots, numbers 1 to 99
    // then 1 again, each given out once.
    const std::string ini = tool.Path("Kelvamo.ini");
    EXPECT_EQ(ReadFile(ini).find("LastSaved=" + std::to_string(2 * kRounds) + "\n") !=
                  std::string::npos,
              true)
        << ReadFile(ini);
    std::map<std::string, int> numbers;
    for (int slot = 1; slot <= 2 * kRounds; ++slot) {
        std::smatch m;
        const std::string text = ReadFile(ini);
        const std::regex key("\nHisto" + std::to_string(slot) + "=([0-9]+)\n");
        ASSERT_TRUE(std::regex_search(text, m, key)) << "Histo" << slot;
        EXPECT_EQ(m[1].str(), std::to_string((slot - 1) % 99 + 1)) << "Histo" << slot;
    }
    EXPECT_EQ(TemporariesBeside(ini), "");
    EXPECT_EQ(TemporariesBeside(tool.Histo() + "x"), "");
    EXPECT_EQ(TemporariesBeside(tool.Memo() + "x"), "");
}

// A host records while the command line rewrites the vehicle data of the
// history traces: a trace being recorded is refused, every other one is
// rewritten whole, and no card of the recorder is lost.
TEST(Concurrency, RewritesBesideARecorderNeverTouchTheTraceBeingRecorded) {
    TempToolDir tool;
    tool.Write("Kelvamo.ini", "[FichierFIFO]\nFifoLength=200\n");
    const pid_t recorder = ::fork();
    ASSERT_GE(recorder, 0);
    if (recorder == 0)
        Recorder(tool, 0);
    const pid_t rewriter = ::fork();
    ASSERT_GE(rewriter, 0);
    if (rewriter == 0)
        Rewriter(tool, 20);
    Wait(recorder);
    Wait(rewriter);
    for (int slot = 1; slot <= kRounds; ++slot) {
        SCOPED_TRACE("trace" + std::to_string(slot));
        const std::vector<std::string> markers =
            MarkersOf(tool.Histo() + "trace" + std::to_string(slot) + ".xml");
        ASSERT_EQ(markers.size(), static_cast<std::size_t>(kCards));
        for (const std::string& m : markers)
            EXPECT_EQ(m, Marker(0, slot - 1));
    }
    EXPECT_EQ(TemporariesBeside(tool.Histo() + "x"), "");
}

} // namespace
