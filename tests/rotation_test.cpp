// The history rotation against what can happen around it: other processes
// rotating while a long session records or a stored trace is rewritten, and a
// kill or a failure at any step of a rotation. No trace that a session handed over is lost, none is
// read in place of another, and the next session leaves no empty slot.
#include "TestSupport.h"

#include "FaultEnv.h"
#include "TrManage/TraceLineRewriter.h"
#include "host/IniFile.h"
#include "platform/FileError.h"
#include "platform/FileOps.h"

#include <sesmark/host.h>
#include <sesmark/sesmark.h>

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kLength = 5;

// A whole session whose one card carries marker.
void Session(const std::string& marker) {
    NewTrace();
    Store(2, 105, "DEBUT", 0);
    Store(3, 31, marker.c_str(), 0);
    Store(2, 105, "FIN", 0);
    EndTrace(1);
}

// Runs body in a child process attached to the tool; returns its exit code
// (-1 when it did not exit).
int InChild(const TempToolDir& tool, const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        tool.Reattach();
        ::_exit(body());
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

std::string Slot(const TempToolDir& tool, int n) {
    return tool.Histo() + "trace" + std::to_string(n) + ".xml";
}

std::string Setting(const TempToolDir& tool, const std::string& section, const std::string& key) {
    return IniFile::Read(tool.Path("Kelvamo.ini"), section, key, "missing");
}

// The markers of a trace's cards ("" when the file is not there).
std::vector<std::string> Markers(const std::string& path) {
    static const std::regex marker(">((?:early|other|long|next|after)-?[0-9]*)<");
    const std::string text = FileExists(path) ? ReadFile(path) : std::string();
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), marker);
         it != std::sregex_iterator(); ++it)
        found.push_back((*it)[1]);
    return found;
}

// A whole trace: one epilogue, at its end.
bool Whole(const std::string& path) {
    const std::string text = ReadFile(path);
    const std::size_t end = text.find("</SESMARK>");
    return end != std::string::npos && end + 10 == text.size();
}

// A full history of five whole sessions "early-1" to "early-5", data-set
// numbers 1 to 5.
void FullHistory(const TempToolDir& tool) {
    tool.Write("Kelvamo.ini", "[FichierFIFO]\nFifoLength=" + std::to_string(kLength) + "\n");
    tool.Reattach();
    for (int i = 1; i <= kLength; ++i)
        Session("early-" + std::to_string(i));
}

// A long session records in its own process while six other processes each
// record a session (FifoLength 5): the rotation passes over the running
// trace's slot, so it is never removed nor moved over, and its memo copy made
// after the others ran holds this session alone. Once it has ended, the next
// rotation moves it like any other trace.
TEST(Rotation, ARunningTraceStaysWhileOthersRotate) {
    TempToolDir tool;
    FullHistory(tool);
    int held[2], go[2];
    ASSERT_EQ(::pipe(held), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t recorder = ::fork();
    ASSERT_GE(recorder, 0);
    if (recorder == 0) {
        tool.Reattach();
        NewTrace();
        for (int card = 0; card < 3; ++card) {
            Store(2, 105, "DEBUT", 0);
            Store(3, 31, "long", 0);
            Store(2, 105, "FIN", 0);
        }
        char byte = 1;
        if (::write(held[1], &byte, 1) != 1 || ::read(go[0], &byte, 1) != 1)
            ::_exit(10);
        // Held here while the others rotate the history around this trace.
        Store(2, 105, "DEBUT", 0);
        Store(3, 31, "long", 0);
        Store(2, 105, "FIN", 0);
        std::string vin, km, dam;
        const int copied = CopyTrToMemo(3, vin, km, dam, 1);
        EndTrace(1);
        ::_exit(copied == 1 ? 0 : 11);
    }
    char byte;
    ASSERT_EQ(::read(held[0], &byte, 1), 1);
    for (int i = 1; i <= 6; ++i)
        ASSERT_EQ(InChild(tool,
                          [i] {
                              Session("other-" + std::to_string(i));
                              return 0;
                          }),
                  0);
    ASSERT_EQ(::write(go[1], &byte, 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(recorder, &status, 0), recorder);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the memo copy was refused";
    for (int fd : {held[0], held[1], go[0], go[1]})
        ::close(fd);

    // The running trace kept slot 5 (data set 6); the others took slot 4 in
    // turn, the history moving down below it.
    const std::vector<std::string> longSession(4, "long");
    EXPECT_EQ(Markers(Slot(tool, 5)), longSession);
    EXPECT_TRUE(Whole(Slot(tool, 5)));
    for (int n = 1; n <= 4; ++n) {
        EXPECT_EQ(Markers(Slot(tool, n)),
                  std::vector<std::string>{"other-" + std::to_string(n + 2)})
            << "slot " << n;
        EXPECT_TRUE(Whole(Slot(tool, n))) << "slot " << n;
    }
    EXPECT_EQ(Setting(tool, "JDD", "Histo5"), "6");
    EXPECT_EQ(Setting(tool, "JDD", "Histo4"), "12");
    EXPECT_EQ(Setting(tool, "JDD", "Histo1"), "9");
    // The memo holds the long session and nothing else, with its data set.
    const std::string memo = tool.Memo() + "traceS3.xml";
    EXPECT_EQ(Markers(memo), longSession);
    EXPECT_TRUE(Whole(memo));
    EXPECT_EQ(Setting(tool, "JDD", "Memo3"), "6");

    // Ended, it moves down with the others.
    ASSERT_EQ(InChild(tool,
                      [] {
                          Session("after");
                          return 0;
                      }),
              0);
    EXPECT_EQ(Markers(Slot(tool, 4)), longSession);
    EXPECT_EQ(Markers(Slot(tool, 5)), std::vector<std::string>{"after"});
    EXPECT_EQ(Markers(Slot(tool, 1)), std::vector<std::string>{"other-4"});
    EXPECT_EQ(Setting(tool, "JDD", "Histo4"), "6");
}

// Every slot held by a running recorder: the new session is refused and
// says why; no trace is touched.
TEST(Rotation, NoSlotFreeWhileEverySlotIsBeingRecorded) {
    TempToolDir tool;
    tool.Write("Kelvamo.ini", "[FichierFIFO]\nFifoLength=1\n");
    tool.Reattach();
    NewTrace(); // this process records slot 1 and holds it
    Store(2, 105, "DEBUT", 0);
    Store(3, 31, "long", 0);
    Store(2, 105, "FIN", 0);
    const int refused = InChild(tool, [] {
        NewTrace();
        std::string error;
        return sesmark::RecordingHealthy(error) ? 0 : 1;
    });
    EXPECT_EQ(refused, 1);
    EndTrace(1);
    EXPECT_EQ(Markers(Slot(tool, 1)), std::vector<std::string>{"long"});
    EXPECT_TRUE(Whole(Slot(tool, 1)));
}

// A kill (or a failure) at each file operation of a NewTrace that rotates a
// full history: the next session completes the rotation. The history then
// holds five traces in slots 1 to 5, the newest last, each with its own
// data-set number; the oldest trace goes, and a second one only when the
// killed session had already started its own trace.
TEST(Rotation, AKillOrAFailureAtAnyStepIsCompletedByTheNextSession) {
    using FaultEnv::Op;
    struct Way {
        const char* name;
        bool kill;
    };
    const Way ways[] = {{"kill", true}, {"failure", false}};
    const std::pair<Op, const char*> ops[] = {
        {Op::Open, "open"}, {Op::Write, "write"}, {Op::Rename, "rename"}, {Op::Remove, "remove"}};
    // The full history is recorded once and copied for every run.
    TempToolDir model;
    FullHistory(model);
    const auto Copy = [&model](const TempToolDir& tool) {
        for (const char* name : {"Kelvamo.ini", "hist/trace1.xml", "hist/trace2.xml",
                                 "hist/trace3.xml", "hist/trace4.xml", "hist/trace5.xml"})
            tool.Write(name, ReadFile(model.Path(name)));
    };
    int kills = 0;
    for (const Way& way : ways)
        for (const auto& [op, opName] : ops)
            for (int n = 1; n < 100; ++n) {
                SCOPED_TRACE(std::string(way.name) + " at " + opName + " " + std::to_string(n));
                TempToolDir tool;
                Copy(tool);
                const Op failing = op;
                const bool kill = way.kill;
                const int code = InChild(tool, [failing, n, kill] {
                    FaultEnv::ClearFaults();
                    FaultEnv::FailNth(failing, n);
                    // The failing call is where the process dies.
                    struct Dies final : FileErrorSink {
                        void Failed(const FileError&) override { ::_exit(3); }
                    } dies;
                    if (kill)
                        FileOps::SetFailureSink(&dies);
                    NewTrace(); // the rotation, and the new trace's start
                    return FaultEnv::Calls(failing) >= n ? 4 : 0;
                });
                ASSERT_TRUE(code == 0 || code == 3 || code == 4) << code;
                if (code == 0)
                    break; // the session made fewer calls: every one was reached
                ++kills;
                // What the cut session left in the history besides early traces.
                bool started = false;
                for (int i = 1; i <= kLength; ++i)
                    if (FileExists(Slot(tool, i)) &&
                        (Markers(Slot(tool, i)).empty() ||
                         Markers(Slot(tool, i)).front().rfind("early", 0) != 0))
                        started = true;

                ASSERT_EQ(InChild(tool,
                                  [] {
                                      Session("next");
                                      std::string error;
                                      return sesmark::RecordingHealthy(error) ? 0 : 1;
                                  }),
                          0);
                int early = started ? 3 : 2; // the oldest early trace kept
                for (int i = 1; i <= kLength; ++i) {
                    SCOPED_TRACE("slot " + std::to_string(i));
                    ASSERT_TRUE(FileExists(Slot(tool, i))) << "an empty slot";
                    const std::vector<std::string> markers = Markers(Slot(tool, i));
                    std::string expected;
                    if (i == kLength)
                        expected = "next";
                    else if (early <= kLength)
                        expected = "early-" + std::to_string(early++);
                    if (!expected.empty()) {
                        EXPECT_EQ(markers, std::vector<std::string>{expected});
                        if (expected != "next") {
                            EXPECT_EQ(Setting(tool, "JDD", "Histo" + std::to_string(i)),
                                      expected.substr(6));
                        }
                    }
                }
                EXPECT_EQ(Setting(tool, "HistoryRotation", "Plan"), "0");
            }
    EXPECT_GT(kills, 20);
    std::printf("%d sessions cut\n", kills);
}

} // namespace

namespace {

// A rewrite of history slot 4 held after its first line while something
// happens to the history in another process.
struct HeldRewriteCase {
    const char* name;
    std::function<void(const TempToolDir&)> meanwhile; // run while the rewrite is held
    int result;                                        // the rewrite's result
    std::vector<std::string> history;                  // the markers of slots 1 to 5 after it
    bool rewritten; // whether early-4's trace has the new mileage
};

class HeldRewrite : public ::testing::TestWithParam<HeldRewriteCase> {};

TEST_P(HeldRewrite, RenamesOnlyOverTheTraceItRead) {
    TempToolDir tool;
    FullHistory(tool);
    int held[2], go[2];
    ASSERT_EQ(::pipe(held), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t rewriter = ::fork();
    ASSERT_GE(rewriter, 0);
    if (rewriter == 0) {
        tool.Reattach();
        bool first = true;
        const int r = TraceLineRewriter::Rewrite(Slot(tool, 4), "", [&](std::string& text) {
            if (first) {
                first = false;
                char byte = 1;
                if (::write(held[1], &byte, 1) != 1 || ::read(go[0], &byte, 1) != 1)
                    ::_exit(10);
            }
            if (text.find("KM=") != std::string::npos)
                text = "           KM=\"7                             \"";
            return true;
        });
        ::_exit(r == 1 ? 0 : 1);
    }
    char byte;
    ASSERT_EQ(::read(held[0], &byte, 1), 1);
    GetParam().meanwhile(tool);
    ASSERT_EQ(::write(go[1], &byte, 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(rewriter, &status, 0), rewriter);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status) == 0 ? 1 : -1, GetParam().result);
    for (int fd : {held[0], held[1], go[0], go[1]})
        ::close(fd);

    bool rewritten = false;
    for (int i = 1; i <= kLength; ++i) {
        const std::vector<std::string> markers = Markers(Slot(tool, i));
        EXPECT_EQ(markers.empty() ? std::string() : markers.front(), GetParam().history[i - 1])
            << "slot " << i;
        const std::string text = ReadFile(Slot(tool, i));
        if (text.find("KM=\"7  ") != std::string::npos)
            rewritten = markers == std::vector<std::string>{"early-4"};
    }
    EXPECT_EQ(rewritten, GetParam().rewritten);
    EXPECT_EQ(TemporariesBeside(Slot(tool, 1)), "");
}

INSTANTIATE_TEST_SUITE_P(
    Race, HeldRewrite,
    ::testing::Values(
        // The rewrite holds its trace's lock: the rotation passes over it.
        HeldRewriteCase{"rotation",
                        [](const TempToolDir& tool) {
                            ASSERT_EQ(InChild(tool,
                                              [] {
                                                  Session("next");
                                                  return 0;
                                              }),
                                      0);
                        },
                        1,
                        {"early-2", "early-3", "early-5", "early-4", "next"},
                        true},
        // The path names another file by the time the copy is whole: the
        // rename is refused, and both files stay as they are.
        HeldRewriteCase{"another_file_in_its_place",
                        [](const TempToolDir& tool) {
                            ASSERT_EQ(::rename(Slot(tool, 4).c_str(), Slot(tool, 6).c_str()), 0);
                            ASSERT_EQ(::rename(Slot(tool, 5).c_str(), Slot(tool, 4).c_str()), 0);
                        },
                        -1,
                        {"early-1", "early-2", "early-3", "early-5", ""},
                        false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
