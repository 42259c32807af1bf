// What a host learns beside the trace interface: the file being recorded, its
// health, the library's version, and the display server and column settings.
#include "FaultEnv.h"
#include "TestSupport.h"

#include "FormsTestSupport.h"
#include "platform/FileOps.h"

#include <sesmark/TEvSaisieIdPdv.h>
#include <sesmark/host.h>
#include <sesmark/sesmark.h>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <functional>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string Health() {
    std::string error;
    return sesmark::RecordingHealthy(error) ? "healthy" : "failed: " + error;
}

// ---- The file being recorded ---------------------------------------------

TEST(RecordingFile, FollowsTheRecordingFromNewTraceToEndTrace) {
    TempToolDir tool;
    EXPECT_EQ(sesmark::RecordingFile(), "");
    NewTrace();
    EXPECT_EQ(sesmark::RecordingFile(), tool.Histo() + "trace1.xml");
    EXPECT_EQ(GetTracePath(), tool.Histo()); // the directory only, as before
    Store(1, 7, "DEBUT", 0);
    EXPECT_EQ(sesmark::RecordingFile(), tool.Histo() + "trace1.xml");
    EndTrace(1);
    EXPECT_EQ(sesmark::RecordingFile(), "");
    NewTrace();
    EXPECT_EQ(sesmark::RecordingFile(), tool.Histo() + "trace2.xml");
    EXPECT_TRUE(FileExists(sesmark::RecordingFile()));
    sesmark::Detach();
    EXPECT_EQ(sesmark::RecordingFile(), "");
    sesmark::Attach();
    EXPECT_EQ(sesmark::RecordingFile(), "");
}

TEST(RecordingFile, IsTheFileWrittenWhateverTheSettingsFileHolds) {
    // A settings file a text editor left without the closing bracket: the
    // name a host would rebuild from "LastSaved" is no guide to the file.
    TempToolDir tool;
    tool.Write("Kelvamo.ini", "[FichierFIFO\nFifoLength=5\nLastSaved=3\n");
    tool.Reattach();
    NewTrace();
    const std::string path = sesmark::RecordingFile();
    EndTrace(1);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(fs::path(path).parent_path(), fs::path(tool.Histo()).parent_path());
    EXPECT_NE(ReadFile(path).find("</SESMARK>"), std::string::npos) << path;
}

TEST(RecordingFile, StaysDuringAPrintAndAReplay) {
    TempToolDir tool;
    NewTrace();
    std::string vin, km, dam;
    ASSERT_EQ(CopyTrToMemo(3, vin, km, dam, 1), 1);
    const std::string recording = tool.Histo() + "trace1.xml";
    for (int slot : {0, 3}) { // the running trace, then a memorised one
        ASSERT_EQ(Print(slot, 0), 1);
        EXPECT_EQ(sesmark::RecordingFile(), recording) << slot;
        EndPrint();
        EXPECT_EQ(sesmark::RecordingFile(), recording) << slot;
    }
    // A replay reads beside the recording, which goes on.
    ASSERT_EQ(Simulate("traceS3.xml", tool.Memo().c_str()), 1);
    EXPECT_EQ(sesmark::RecordingFile(), recording);
    EndSimulate();
    EXPECT_EQ(sesmark::RecordingFile(), recording);
    EndTrace(1);
    EXPECT_EQ(sesmark::RecordingFile(), "");
}

// ---- Health --------------------------------------------------------------

TEST(RecordingHealth, SoundFromTheStartAndThroughASession) {
    TempToolDir tool;
    EXPECT_EQ(Health(), "healthy");
    EXPECT_TRUE(sesmark::RecordingHealthy());
    NewTrace();
    Store(2, 11, "DEBUT", 0);
    Store(3, 50, "ZX9QW000012345678", 0);
    Store(2, 11, "FIN", 0);
    std::string vin, km, dam;
    CopyTrToMemo(1, vin, km, dam, 1);
    Print(0, 0);
    EndPrint();
    EndTrace(1);
    EXPECT_EQ(Health(), "healthy");
}

struct FailureCase {
    const char* name;
    // Prepares the failure in the tool directory; runs before NewTrace.
    std::function<void(const TempToolDir&)> before;
    // Makes the calls of the session after NewTrace.
    std::function<void()> during;
    std::string error; // "%s" stands for the trace file's full path
};

class RecordingHealthFailures : public ::testing::TestWithParam<FailureCase> {
protected:
    void TearDown() override { FaultEnv::ClearFaults(); }
};

TEST_P(RecordingHealthFailures, AreReportedWithTheFileAndTheReasonUntilTheNextTrace) {
    const FailureCase& c = GetParam();
    TempToolDir tool;
    c.before(tool);
    NewTrace();
    const std::string path = tool.Histo() + "trace1.xml";
    EXPECT_EQ(sesmark::RecordingFile(), path); // the file meant, even when it failed
    c.during();
    std::string expected = c.error;
    expected.replace(expected.find("%s"), 2, path);
    EXPECT_EQ(Health(), "failed: " + expected);
    EndTrace(1);
    // The trace that just ended is still known to be broken...
    EXPECT_EQ(Health(), "failed: " + expected);
    EXPECT_FALSE(sesmark::RecordingHealthy());
    // ...until the next recording starts.
    FaultEnv::ClearFaults();
    fs::remove(path);
    fs::create_directories(tool.Histo());
    NewTrace();
    EXPECT_EQ(Health(), "healthy");
    EndTrace(1);
}

const FailureCase kFailureCases[] = {
    {"MissingHistoryDirectory", [](const TempToolDir& t) { fs::remove_all(t.Histo()); }, [] {},
     "cannot open %s: No such file or directory"},
    {"FileSizeLimit", [](const TempToolDir&) {},
     [] {
         // The system refuses to let the file grow: a card does not fit.
         const std::string path = sesmark::RecordingFile();
         ::signal(SIGXFSZ, SIG_IGN);
         rlimit saved{};
         ::getrlimit(RLIMIT_FSIZE, &saved);
         rlimit small = saved;
         small.rlim_cur = static_cast<rlim_t>(fs::file_size(path) + 8);
         ::setrlimit(RLIMIT_FSIZE, &small);
         Store(2, 1, "DEBUT", 0);
         Store(2, 1, "FIN", 0);
         ::setrlimit(RLIMIT_FSIZE, &saved);
         ::signal(SIGXFSZ, SIG_DFL);
     },
     "cannot write %s: File too large"},
    {"WriteOfACard", [](const TempToolDir&) {},
     [] {
         FaultEnv::FailNth(FaultEnv::Op::Write, 1);
         Store(2, 1, "DEBUT", 0);
         Store(2, 1, "FIN", 0);
     },
     "cannot write %s: Input/output error"},
    {"WriteOfTheEnd", [](const TempToolDir&) {},
     [] {
         FaultEnv::FailNth(FaultEnv::Op::Write, 1);
         EndTrace(1);
     },
     "cannot write %s: Input/output error"},
    {"RewriteOfTheBlocksForAPrint", [](const TempToolDir&) {},
     [] {
         FaultEnv::FailNth(FaultEnv::Op::Write, 1);
         Print(0, 0);
         EndPrint();
     },
     "cannot write %s: Input/output error"},
};

INSTANTIATE_TEST_SUITE_P(Cases, RecordingHealthFailures, ::testing::ValuesIn(kFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Settings that are there but cannot be read (here a directory in their
// place) say nothing of the history: no stored trace is replaced, nothing is
// rotated or numbered, and the recording says why. Once they read again, the
// history goes on from where it was.
TEST(RecordingHealth, UnreadableSettingsReplaceNoStoredTrace) {
    TempToolDir tool;
    NewTrace();
    Store(2, 1, "DEBUT", 0);
    Store(2, 1, "FIN", 0);
    EndTrace(1);
    const std::string settings = tool.Path("Kelvamo.ini");
    const std::string stored = ReadFile(tool.Histo() + "trace1.xml");
    const std::string counted = ReadFile(settings);
    fs::rename(settings, settings + ".aside");
    fs::create_directory(settings);

    NewTrace();
    Store(2, 1, "DEBUT", 0);
    Store(2, 1, "FIN", 0);
    EXPECT_EQ(Health(), "failed: cannot read " + settings + ": Is a directory");
    EndTrace(1);
    EXPECT_EQ(ReadFile(tool.Histo() + "trace1.xml"), stored);
    EXPECT_FALSE(fs::exists(tool.Histo() + "trace2.xml"));

    fs::remove(settings);
    fs::rename(settings + ".aside", settings);
    EXPECT_EQ(ReadFile(settings), counted);
    NewTrace();
    EXPECT_EQ(Health(), "healthy");
    EXPECT_EQ(sesmark::RecordingFile(), tool.Histo() + "trace2.xml");
    EndTrace(1);
    EXPECT_EQ(ReadFile(tool.Histo() + "trace1.xml"), stored);
}

TEST(RecordingHealth, AFailedMemoCopyIsNotTheRecordingsFailure) {
    // The copy reports its own failure (0); the recording goes on sound.
    TempToolDir tool;
    NewTrace();
    fs::remove_all(tool.Memo());
    std::string vin, km, dam;
    EXPECT_EQ(CopyTrToMemo(0, vin, km, dam, 1), 0);
    EXPECT_EQ(Health(), "healthy");
    EndTrace(1);
}

TEST(RecordingHealth, SurvivesDetachAndStartsAfreshOnAttach) {
    TempToolDir tool;
    fs::remove_all(tool.Histo());
    NewTrace();
    sesmark::Detach();
    EXPECT_FALSE(sesmark::RecordingHealthy());
    sesmark::Attach();
    EXPECT_EQ(Health(), "healthy");
}

TEST(HostQueries, AnswerFromAnotherThreadWhileTheHostRecords) {
    // Under the sanitizers a query touching the manager's state while the host
    // thread changes it shows as a fault; the queries read their own copy.
    TempToolDir tool;
    std::atomic<bool> done{false};
    std::atomic<int> seen{0};
    std::thread reader([&] {
        while (!done) {
            const std::string path = sesmark::RecordingFile();
            if (!path.empty() && path.compare(0, tool.Histo().size(), tool.Histo()) != 0)
                ADD_FAILURE() << path;
            std::string error;
            if (!sesmark::RecordingHealthy(error) || !error.empty())
                ADD_FAILURE() << error;
            ++seen;
        }
    });
    for (int i = 0; i < 40; ++i) {
        NewTrace();
        Store(2, 1, "DEBUT", 0);
        Store(2, 1, "FIN", 0);
        EndTrace(1);
    }
    while (seen < 10)
        std::this_thread::yield();
    done = true;
    reader.join();
}

// ---- Version ---------------------------------------------------------------

TEST(LibraryVersion, TextAndNumbersAreTheProjectVersion) {
    EXPECT_EQ(sesmark::LibraryVersion(), SESMARK_PROJECT_VERSION);
    int major = -1, minor = -1, patch = -1;
    sesmark::LibraryVersionNumbers(major, minor, patch);
    EXPECT_EQ(std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch),
              sesmark::LibraryVersion());
}

// ---- Display server and column order ----------------------------------------

class HostSettings : public ::testing::Test {
protected:
    void TearDown() override {
        sesmark::SetDisplayTarget(false, "");
        sesmark::SetValueColumnFirst(false);
        sesmark::SetFormFrontEnd("none");
    }
    TempToolDir tool;
};

TEST_F(HostSettings, DisplayTargetTitlesTheVehicleWindow) {
    std::string title = "unchanged";
    EXPECT_FALSE(sesmark::DisplayTarget(title));
    EXPECT_EQ(title, "");
    SetVIN("ZX9QW000012345678");
    const struct {
        bool target;
        const char* toolTitle;
        const char* shown;
    } cases[] = {
        {true, "Brenix Scan 7", "Brenix Scan 7"},
        {false, "Brenix Scan 7", ""}, // no target: the vehicle type, empty here
        {true, "", ""},
    };
    for (const auto& c : cases) {
        sesmark::SetDisplayTarget(c.target, c.toolTitle);
        std::string got;
        EXPECT_EQ(sesmark::DisplayTarget(got), c.target);
        EXPECT_EQ(got, c.toolTitle);
        auto record = UseRecordingFrontEnd("{F1}");
        std::string vin, km, dam;
        SaisieVINKM(vin, km, dam, SAISIE_VIN_KM, 0);
        ASSERT_FALSE(record->painted.empty());
        EXPECT_EQ(record->painted.front().m_Title, c.shown) << c.toolTitle << c.target;
    }
}

TEST_F(HostSettings, ColumnOrderReachesTheFormsAndOutlivesAttach) {
    EXPECT_FALSE(sesmark::ValueColumnFirst());
    for (bool valueFirst : {true, false}) {
        sesmark::SetValueColumnFirst(valueFirst);
        tool.Reattach();
        EXPECT_EQ(sesmark::ValueColumnFirst(), valueFirst);
        auto record = UseRecordingFrontEnd("");
        TEvSaisieIdPdv form(nullptr, "T", "S", 0, 0, 0);
        form.Execute();
        ASSERT_FALSE(record->painted.empty());
        EXPECT_EQ(record->painted.front().m_ValueColumnFirst, valueFirst);
    }
}

} // namespace

namespace {

// ---- What the interface does after Detach, as sesmark.h says ---------------

TEST(AfterDetach, TheTraceInterfaceRefusesAndTheStoredFilesStillServe) {
    TempToolDir tool;
    NewTrace();
    Store(2, 11, "DEBUT", 0);
    Store(3, 50, "ZX9QW000012345678", 0);
    Store(2, 11, "FIN", 0);
    std::string vin, km, dam;
    ASSERT_EQ(CopyTrToMemo(1, vin, km, dam, 1), 1);
    EndTrace(1);
    const std::string memo = tool.Memo() + "traceS1.xml";
    const std::string before = ReadFile(memo);
    sesmark::Detach();

    NewTrace();
    Store(1, 7, "DEBUT", 0);
    EndTrace(1);
    EXPECT_FALSE(FileExists(tool.Histo() + "trace2.xml"));
    const struct {
        const char* call;
        int result;
        int expected;
    } refusals[] = {
        {"StoreContexte", StoreContexte("a", "b"), 0},
        {"CopyTrToMemo", CopyTrToMemo(2, vin, km, dam, 1), 0},
        {"DeleteTrace", DeleteTrace(1), 1},
        {"Simulate", Simulate("traceS1.xml", tool.Memo().c_str()), 0},
        {"Print", Print(1, 0), 0},
        {"GetInfoMemo", GetInfoMemo(1, vin, km, dam, vin), 0},
        {"GetInfoDiag", GetInfoDiag(), 0},
        {"GiveCardType", GiveCardType(), 0},
        {"EndSimulate", EndSimulate(), 1},
    };
    for (const auto& r : refusals)
        EXPECT_EQ(r.result, r.expected) << r.call;
    EXPECT_EQ(GetTracePath(), "");
    std::string type = "x", d = "x", v = "x", k = "x";
    GetInfoVehicle(type, d, v, k);
    EXPECT_EQ(type + d + v + k, "");
    EXPECT_EQ(ReadFile(memo), before); // nothing deleted, nothing written

    // The functions on stored files need no manager.
    EXPECT_EQ(GetTraceInfoVehicule(memo, type, d, v, k), 1);
    EXPECT_EQ(v.substr(0, 17), "ZX9QW000012345678");
    EXPECT_EQ(SetTraceInfoVehicule(memo, "ZX9QW000099999999", d, k), 1);
    EXPECT_EQ(GetTraceInfoTypeVehicule(memo, type), 1);
    sesmark::Attach();
}

} // namespace
