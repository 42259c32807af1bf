// Trace storage: the rotating history, memo slots and data-set files, with
// their bookkeeping in Kelvamo.ini.
#include "FaultEnv.h"
#include "TestSupport.h"

#include "TrManage/CTrMngr.h"
#include "TrManage/Globals.h"
#include "host/IniFile.h"
#include "platform/FileOps.h"

#include <sesmark/sesmark.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Returns whatever ReadIniValue leaves in value. The tests tell two outcomes apart: kNotFound for
// a key that was never written, and an empty string for one that is there without a value, as
// after DeleteTrace.
std::string Ini(const std::string& section, const std::string& key) {
    std::string value;
    ReadIniValue("\\Kelvamo.ini", section, key, value);
    return value;
}

// Googletest builds a new fixture for each test, so each one starts with its own tool directory
// and no traces or settings from another.
class Storage : public ::testing::Test {
protected:
    // Leaves the session open, because CopyTrToMemo works only while a trace is being recorded. A
    // test that calls this directly has to call EndTrace itself.
    void Record(const std::string& marker) {
        NewTrace();
        Store(2, 14, "DEBUT", 0);
        Store(3, 45, marker.c_str(), 0);
        Store(2, 14, "FIN", 0);
    }
    void RecordWhole(const std::string& marker) {
        Record(marker);
        EndTrace(1);
    }
    std::string Histo(int n) const { return tool.Histo() + "trace" + std::to_string(n) + ".xml"; }
    // The marker must fill a whole element text: looking for "x" finds ">x<" but not ">xy<".
    bool Holds(const std::string& path, const std::string& marker) const {
        return ReadFile(path).find(">" + marker + "<") != std::string::npos;
    }
    // Gives 1 when the copy was made and 0 when it was refused. The three texts the call also
    // takes are dropped, as no test here looks at them.
    int CopyToMemo(int slot) {
        std::string vin, km, dam;
        return CopyTrToMemo(slot, vin, km, dam, 1);
    }

    TempToolDir tool;
};

TEST_F(Storage, FirstTraceWithoutSettingsFile) {
    RecordWhole("first");
    EXPECT_TRUE(Holds(Histo(1), "first"));
    EXPECT_EQ(Ini("FichierFIFO", "LastSaved"), "1");
    EXPECT_EQ(Ini("JDD", "LastSaved"), "1");
    EXPECT_EQ(Ini("JDD", "Histo1"), "1");
}

// The last slot used, 5, equals the length, so this session rotates: slot 1 is dropped with its
// data set 7, slots 2 to 5 move down with their numbers, and the new trace takes slot 5 with data
// set 12 + 1 = 13.
TEST_F(Storage, FullHistoryRotatesAndDropsTheOldestDataSet) {
    tool.Write("Kelvamo.ini", "[FichierFIFO]\nFifoLength=5\nLastSaved=5\n"
                              "[JDD]\nLastSaved=12\nHisto1=7\nHisto2=8\nHisto3=9\nHisto4=10\n"
                              "Histo5=11\n");
    // Each file has its own plain text, so the comparison after the rotation shows which file
    // ended in which slot, unchanged.
    for (int i = 1; i <= 5; ++i)
        WriteFile(Histo(i), "old" + std::to_string(i));
    WriteFile(tool.Histo() + "trjdd7.jdd", "data 7");
    WriteFile(tool.Histo() + "trjdd8.jdd", "data 8");
    RecordWhole("newest");
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(ReadFile(Histo(i)), "old" + std::to_string(i + 1)) << i;
    EXPECT_TRUE(Holds(Histo(5), "newest"));
    EXPECT_FALSE(FileExists(tool.Histo() + "trjdd7.jdd"));
    // Data set 8 belongs to the trace that moved from slot 2 to slot 1, so its file has to outlive
    // the rotation.
    EXPECT_TRUE(FileExists(tool.Histo() + "trjdd8.jdd"));
    EXPECT_EQ(Ini("JDD", "Histo1"), "8");
    EXPECT_EQ(Ini("JDD", "Histo4"), "11");
    EXPECT_EQ(Ini("JDD", "Histo5"), "13");
    EXPECT_EQ(Ini("FichierFIFO", "LastSaved"), "5");
}

// The last slot, 7, is already past the length of 5. The trace goes to 7 + 1 = 8 and the older
// slots stay where they are; in the test above, a last slot equal to the length does rotate.
TEST_F(Storage, HistoryLengthLoweredByHandDoesNotRotate) {
    tool.Write("Kelvamo.ini", "[FichierFIFO]\nFifoLength=5\nLastSaved=7\n");
    RecordWhole("eighth");
    EXPECT_TRUE(Holds(Histo(8), "eighth"));
    EXPECT_EQ(Ini("FichierFIFO", "LastSaved"), "8");
}

struct SettingsCase {
    const char* name;
    const char* ini;
    int slot;            // the history slot the new trace takes
    const char* dataSet; // the data-set number it gets
};

// Joins the fixture's helpers with a parameter, so each settings text runs as a test of its own in
// a new directory.
class StorageSettings : public Storage, public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(StorageSettings, NumbersFromTheSettingsAreNumbers) {
    tool.Write("Kelvamo.ini", GetParam().ini);
    RecordWhole("marker");
    EXPECT_TRUE(Holds(Histo(GetParam().slot), "marker"));
    EXPECT_EQ(Ini("JDD", "LastSaved"), GetParam().dataSet);
    EXPECT_EQ(Ini("JDD", "Histo" + std::to_string(GetParam().slot)), GetParam().dataSet);
}

// Data-set numbers run from 1 to 99, so 98 gives 99 and 99 gives 1. A slot is the last one plus 1
// until the length is reached: "05" reads as 5 and gives 6 under a length of 10, while 5 under an
// unreadable length, taken as 5, rotates and gives 5 again.
INSTANTIATE_TEST_SUITE_P(
    Numbers, StorageSettings,
    ::testing::Values(
        SettingsCase{"data_set_99_wraps", "[JDD]\nLastSaved=99\n", 1, "1"},
        SettingsCase{"data_set_98", "[JDD]\nLastSaved=98\n", 1, "99"},
        SettingsCase{"leading_zero", "[FichierFIFO]\nFifoLength=10\nLastSaved=05\n", 6, "1"},
        SettingsCase{"not_a_number_counts_as_0",
                     "[FichierFIFO]\nLastSaved=../x\n[JDD]\nLastSaved=abc\n", 1, "1"},
        SettingsCase{"bad_length_counts_as_5", "[FichierFIFO]\nFifoLength=zero\nLastSaved=5\n", 5,
                     "1"},
        SettingsCase{"negative_length_counts_as_5", "[FichierFIFO]\nFifoLength=-3\nLastSaved=2\n",
                     3, "1"},
        SettingsCase{"negative_last_slot_counts_as_0",
                     "[FichierFIFO]\nFifoLength=5\nLastSaved=-5\n", 1, "1"},
        SettingsCase{"huge_length_counts_as_9999",
                     "[FichierFIFO]\nFifoLength=100000000\nLastSaved=9999\n", 9999, "1"}),
    [](const auto& info) { return std::string(info.param.name); });

// A full history of the greatest length: one rotation renames only the traces
// that are there and replaces the settings twice whatever the length (the
// plan with every shifted number in it, then its end).
TEST_F(Storage, LongHistoryRotatesWithTwoSettingsWrites) {
    std::string ini = "[FichierFIFO]\nFifoLength=9999\nLastSaved=9999\n[JDD]\nLastSaved=40\n";
    // The numbers stay within 1 to 99. Slot 2 has 3, which the shift brings to slot 1; slot 9999
    // has 9999 % 99 + 1 = 1, which goes to slot 9998.
    for (int i = 1; i <= 9999; ++i)
        ini += "Histo" + std::to_string(i) + "=" + std::to_string(i % 99 + 1) + "\n";
    tool.Write("Kelvamo.ini", ini);
    WriteFile(Histo(9999), "newest");
    FaultEnv::ClearFaults();
    NewTrace();
    // Read before any card is stored or the trace ended, so the count covers only the rotation and
    // the start of the trace.
    EXPECT_EQ(FaultEnv::Calls(FaultEnv::Op::Rename), 1 + 2)
        << "one trace moved and two settings writes";
    Store(2, 14, "DEBUT", 0);
    Store(3, 45, "rotated", 0);
    Store(2, 14, "FIN", 0);
    EndTrace(1);
    EXPECT_EQ(ReadFile(Histo(9998)), "newest");
    EXPECT_TRUE(Holds(Histo(9999), "rotated"));
    EXPECT_EQ(Ini("JDD", "Histo1"), "3");
    EXPECT_EQ(Ini("JDD", "Histo9998"), "1");
    EXPECT_EQ(Ini("JDD", "Histo9999"), "41");
    EXPECT_EQ(Ini("FichierFIFO", "LastSaved"), "9999");
}

// Two slots of two are used, so the rotation drops slot 1, whose data-set entry is a path instead
// of a number. No file may be removed on the strength of such an entry.
TEST_F(Storage, DataSetNameThatIsNoNumberRemovesNothing) {
    tool.Write("Kelvamo.ini",
               "[FichierFIFO]\nFifoLength=2\nLastSaved=2\n[JDD]\nHisto1=../../keep\n");
    WriteFile(tool.Dir() + "keep.jdd", "precious");
    RecordWhole("x");
    EXPECT_TRUE(FileExists(tool.Dir() + "keep.jdd"));
}

// Three grounds for refusal: no session yet, a file already in the slot, and a session that has
// ended. A refusal also leaves the slot without a Memo key.
TEST_F(Storage, CopyToMemoRefusesWithoutRecordingAndOnAnOccupiedSlot) {
    EXPECT_EQ(CopyToMemo(3), 0);
    Record("running");
    WriteFile(tool.Memo() + "traceS3.xml", "occupied");
    EXPECT_EQ(CopyToMemo(3), 0);
    EXPECT_EQ(ReadFile(tool.Memo() + "traceS3.xml"), "occupied");
    EXPECT_EQ(Ini("JDD", "Memo3"), kNotFound);
    EXPECT_EQ(CopyToMemo(0), 1);
    EXPECT_EQ(CopyToMemo(0), 1); // slot 0 is overwritten every time
    EXPECT_TRUE(Holds(tool.Memo() + "traceta.xml", "running"));
    EndTrace(1);
    EXPECT_EQ(CopyToMemo(4), 0);
}

// A slot holding anything is taken, a file cut short (empty, or a trace
// without its epilogue) included: the copy is refused and the file stays as it
// is until the slot is deleted, which frees it for the next copy.
TEST_F(Storage, AnyFileInAMemoSlotRefusesTheCopyUntilDeleted) {
    Record("running");
    struct Case {
        const char* name;
        std::string content;
    } cases[] = {
        {"empty", ""},
        {"cut trace", "<?xml version=\"1.0\" ?>\n<SESMARK>\n\n<INFO>\n<INFO_MEMO"},
        {"whole trace", "<?xml version=\"1.0\" ?>\n<SESMARK>\n</SESMARK>\n"},
        {"no trace", "notes of the workshop"},
    };
    // Raised before use, so the cases take slots 21 to 24 and none meets a file or key left by
    // another.
    int slot = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = tool.Memo() + "traceS" + std::to_string(++slot) + ".xml";
        WriteFile(path, c.content);
        EXPECT_EQ(CopyToMemo(slot), 0);
        EXPECT_EQ(ReadFile(path), c.content);
        EXPECT_EQ(Ini("JDD", "Memo" + std::to_string(slot)), kNotFound);
        // The slot has a file but no Memo key, since the copy was refused; deleting it still
        // succeeds and frees the slot.
        EXPECT_EQ(DeleteTrace(slot), 0);
        EXPECT_EQ(CopyToMemo(slot), 1);
        EXPECT_TRUE(Holds(path, "running"));
    }
    EndTrace(1);
}

TEST_F(Storage, CopyToMemoWritesACompleteTraceAndGoesOnRecording) {
    Record("before");
    // With no settings file the session got data set 1, so this is the companion file that the
    // copy must bring along under the same name.
    WriteFile(tool.Histo() + "trjdd1.jdd", "data set");
    ASSERT_EQ(CopyToMemo(2), 1);
    const std::string copy = ReadFile(tool.Memo() + "traceS2.xml");
    EXPECT_TRUE(Holds(tool.Memo() + "traceS2.xml", "before"));
    // Keeps the subtraction below from wrapping round on a copy shorter than the 10 characters of
    // the closing tag.
    ASSERT_GE(copy.size(), 10u);
    EXPECT_EQ(copy.substr(copy.size() - 10), "</SESMARK>");
    // The memo block of the copy names the slot, the time and the companion.
    EXPECT_NE(copy.find("MEMO_PLACE=\"2" + std::string(29, ' ') + "\""), std::string::npos);
    // Skips the 11 characters of the attribute name, equals sign and quote. The next 19 are two,
    // two and four digits, a space, then the time, which puts separators at 2, 5, 10, 13 and 16;
    // only these are checked.
    const std::size_t date = copy.find("DATE_HOUR=\"") + 11;
    const std::string stamp = copy.substr(date, 19);
    EXPECT_TRUE(stamp[2] == '/' && stamp[5] == '/' && stamp[10] == ' ' && stamp[13] == ':' &&
                stamp[16] == ':')
        << stamp;
    EXPECT_EQ(Ini("JDD", "Memo2"), "1");
    EXPECT_EQ(ReadFile(tool.Memo() + "trjdd1.jdd"), "data set");

    // Cards stored after the copy must reach the history trace alone, which shows that the copy is
    // closed and the session still writes to its own file.
    Store(2, 14, "DEBUT", 0);
    Store(3, 45, "after", 0);
    Store(2, 14, "FIN", 0);
    EndTrace(1);
    EXPECT_TRUE(Holds(Histo(1), "after"));
    EXPECT_FALSE(Holds(tool.Memo() + "traceS2.xml", "after"));
}

// The failing call is the first, second or third open or write. Where the copy still reports
// success, its file must be complete; where it reports refusal, neither a file nor a changed key
// may remain.
TEST_F(Storage, FailedCopyIsRemovedAndReportedAsRefused) {
    Record("running");
    for (FaultEnv::Op op : {FaultEnv::Op::Open, FaultEnv::Op::Write}) {
        for (int n = 1; n <= 3; ++n) {
            // Taken anew each round, because an earlier successful round followed by DeleteTrace
            // can change what the key holds.
            const std::string memoKey = Ini("JDD", "Memo5");
            FaultEnv::FailNth(op, n);
            const int result = CopyToMemo(5);
            // Cleared at once, so that the checks and DeleteTrace below do not run into the
            // planned failure.
            FaultEnv::ClearFaults();
            if (result == 0) {
                EXPECT_FALSE(FileExists(tool.Memo() + "traceS5.xml"));
                EXPECT_EQ(Ini("JDD", "Memo5"), memoKey);
            } else {
                const std::string copy = ReadFile(tool.Memo() + "traceS5.xml");
                EXPECT_EQ(copy.substr(copy.size() - 10), "</SESMARK>");
                // Empties slot 5 again; otherwise the next round would be refused for an occupied
                // slot and not for the failure under test.
                ASSERT_EQ(DeleteTrace(5), 0);
            }
        }
    }
    EndTrace(1);
}

// Source and destination of the data set are then the same file, which must come through the copy
// with its content. The traces do not clash, as trace1.xml and traceS1.xml differ in name.
TEST_F(Storage, SameDirectoryForHistoryAndMemoKeepsTheDataSet) {
    tool.Write("SETUP.CAD",
               "PathTraceHistorise=" + tool.Histo() + "\nPathTraceMemorise=" + tool.Histo() + "\n");
    tool.Reattach();
    Record("x");
    WriteFile(tool.Histo() + "trjdd1.jdd", "data set");
    ASSERT_EQ(CopyToMemo(1), 1);
    EXPECT_EQ(ReadFile(tool.Histo() + "trjdd1.jdd"), "data set");
    EndTrace(1);
}

// Slot 7 has no file, so the call reports failure with a result other than 0, and the settings,
// the entry of slot 4 included, stay the same to the byte.
TEST_F(Storage, DeleteTraceOfAnEmptySlotChangesNothing) {
    tool.Write("Kelvamo.ini", "[JDD]\nMemo4=3\n");
    const std::string before = ReadFile(tool.Path("Kelvamo.ini"));
    EXPECT_NE(DeleteTrace(7), 0);
    EXPECT_EQ(ReadFile(tool.Path("Kelvamo.ini")), before);
}

// Both copies come from one session and share data set 1. Its file stays while Memo2 still names
// it and goes with the last slot that does.
TEST_F(Storage, DeletingOneOfTwoSlotsKeepsTheSharedDataSet) {
    Record("x");
    WriteFile(tool.Histo() + "trjdd1.jdd", "data set");
    ASSERT_EQ(CopyToMemo(1), 1);
    ASSERT_EQ(CopyToMemo(2), 1);
    EndTrace(1);
    EXPECT_EQ(DeleteTrace(1), 0);
    EXPECT_FALSE(FileExists(tool.Memo() + "traceS1.xml"));
    EXPECT_TRUE(FileExists(tool.Memo() + "trjdd1.jdd"));
    EXPECT_EQ(Ini("JDD", "Memo1"), "");
    EXPECT_EQ(DeleteTrace(2), 0);
    EXPECT_FALSE(FileExists(tool.Memo() + "trjdd1.jdd"));
}

// No Memo6 key exists, so there is no data-set number to build a file name from. The trace is
// deleted all the same, and a file with words in the number's place is left alone.
TEST_F(Storage, DeleteTraceWithoutDataSetKeyRemovesOnlyTheTrace) {
    WriteFile(tool.Memo() + "traceS6.xml", "memo");
    WriteFile(tool.Memo() + "trjddNot found.jdd", "must stay");
    EXPECT_EQ(DeleteTrace(6), 0);
    EXPECT_TRUE(FileExists(tool.Memo() + "trjddNot found.jdd"));
}

// The path is empty outside a session. In TraceFileName the first argument picks history (1) or
// memo (2), and the last one adds the directory when it is 1. Memo slot 0 has a name of its own,
// without a number.
TEST_F(Storage, TracePathAndFileNames) {
    EXPECT_EQ(GetTracePath(), "");
    Record("x");
    EXPECT_EQ(GetTracePath(), tool.Histo());
    EXPECT_EQ(g_pTraceManager->CurrentTracePath(), Histo(1));
    EXPECT_EQ(g_pTraceManager->TraceFileName(2, "0", 0), "traceta.xml");
    EXPECT_EQ(g_pTraceManager->TraceFileName(2, "4", 1), tool.Memo() + "traceS4.xml");
    EXPECT_EQ(g_pTraceManager->TraceFileName(1, "4", 1), tool.Histo() + "trace4.xml");
    EndTrace(1);
    EXPECT_EQ(GetTracePath(), "");
}

} // namespace
