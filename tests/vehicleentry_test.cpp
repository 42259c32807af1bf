// The vehicle block asking for missing vehicle data, through SaisieVINKM and at
// the end of a trace, with the entry window fed by a script.
#include "TestSupport.h"

#include "TrManage/CTrIVhc.h"
#include "TrManage/Globals.h"
#include "host/Phrase.h"

#include <sesmark/forms.h>
#include <sesmark/sesmark.h>

#include <gtest/gtest.h>

namespace {

// Drives the vehicle entry window with scripted keys and then checks the strings handed back, the
// captured flags or the trace file written. A test installs its script first, because the window
// takes its keys from whichever front end is set when it opens. Front end, display server and
// information blocks are global, so a test that changes more of them must also undo it in
// TearDown.
class VehicleEntry : public ::testing::Test {
protected:
    void TearDown() override {
        sesmark::SetFormFrontEnd("none");
        DisplayServer::Global() = DisplayServer{};
    }
    // A new script replaces what is left of the previous one; the end-of-trace test relies on
    // this, since its first two scripts are never consumed.
    void Script(const std::string& keys) {
        ASSERT_TRUE(sesmark::SetFormFrontEnd("script=" + keys));
    }
    CTrIVhc& Vehicle() { return *g_InfoBlocks.Vehicle(); }

    TempToolDir tool;
};

struct EntryCase {
    // Becomes part of the generated test name, so it may hold letters, digits and underscores only
    // and must be unique in the list.
    const char* name;
    const char* keys;
    std::string vin, km, dam; // passed in
    int result;
    std::string outVin, outKm, outDam; // copied back
};

class SaisieVINKMCases : public VehicleEntry, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(SaisieVINKMCases, CopiesWhatWasValidatedBack) {
    const EntryCase& c = GetParam();
    Script(c.keys);
    // SaisieVINKM writes through its string arguments, so it gets copies and the parameter stays
    // const.
    std::string vin = c.vin, km = c.km, dam = c.dam;
    EXPECT_EQ(SaisieVINKM(vin, km, dam, SAISIE_VIN_KM_DAM, 0), c.result);
    EXPECT_EQ(vin, c.outVin);
    EXPECT_EQ(km, c.outKm);
    EXPECT_EQ(dam, c.outDam);
    // Both flags are expected in all four cases, Escape included: they record that the question
    // was put, not that a value was given.
    EXPECT_EQ(Vehicle().IsVINCaptured(), 1);
    EXPECT_EQ(Vehicle().IsKMCaptured(), 1);
}

// Result 1 goes with the full entry alone. F1 also returns 0 although it stores defaults, so a
// caller can't read 0 as "nothing changed". In the last case QZW2 is typed but never validated, so
// the VIN stays empty while 99 and 0303 survive.
INSTANTIATE_TEST_SUITE_P(
    Entries, SaisieVINKMCases,
    ::testing::Values(
        EntryCase{"enter_stores_and_returns_1", "QZWAB000012345678{ENTER}4242{ENTER}0101{ENTER}",
                  "", "", "", 1, "QZWAB000012345678", "4242", "0101"},
        EntryCase{"f1_stores_defaults_and_returns_0", "{F1}", "", "", "", 0, "VF000000000000000",
                  "000000", "0000000"},
        EntryCase{"escape_keeps_the_old_values", "{ESC}", "QZWAB000012345678", "12", "", 0,
                  "QZWAB000012345678", "12", ""},
        EntryCase{"script_running_out_keeps_them", "QZW2", "", "99", "0303", 0, "", "99", "0303"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VehicleEntry, NoneFrontEndReturnsAtOnce) {
    sesmark::SetFormFrontEnd("none");
    std::string vin = "a", km = "b", dam = "c";
    EXPECT_EQ(SaisieVINKM(vin, km, dam, SAISIE_VIN_KM_DAM, 1), 0);
    EXPECT_EQ(vin + km + dam, "abc");
}

// The three steps share one tool directory, and each NewTrace takes the next file number, so their
// order decides which of trace1 to trace3 is read.
TEST_F(VehicleEntry, EndTraceAsksOnlyWhenAllowedAndSomethingIsMissing) {
    // ask 1: never shown, whatever the flags.
    Script("QZWAB000012345678{ENTER}1{ENTER}1{ENTER}");
    NewTrace();
    EndTrace(1);
    std::string t = ReadFile(tool.Histo() + "trace1.xml");
    EXPECT_EQ(t.find("QZWAB000012345678"), std::string::npos);

    // ask 0 after both cards closed: not shown either.
    Script("QZWAB000012345678{ENTER}1{ENTER}1{ENTER}");
    NewTrace();
    Store(2, 11, "DEBUT", 0);
    Store(3, 50, "QZXCD000000000001", 0);
    Store(2, 11, "FIN", 0);
    Store(2, 12, "DEBUT", 0);
    Store(3, 51, "10", 0);
    Store(2, 12, "FIN", 0);
    EndTrace(0);
    t = ReadFile(tool.Histo() + "trace2.xml");
    EXPECT_EQ(t.find("QZWAB000012345678"), std::string::npos);
    // Shows that the file does hold the stored VIN, so the absence checked just before isn't due
    // to an empty or missing file.
    EXPECT_NE(t.find("QZXCD000000000001"), std::string::npos);

    // ask 0 with the mileage missing: shown, and what is typed reaches the file.
    Script("QZWAB000012345678{ENTER}4242{ENTER}0101{ENTER}");
    NewTrace();
    EndTrace(0);
    t = ReadFile(tool.Histo() + "trace3.xml");
    // Values are padded with blanks to 30 characters: 17 + 13 for the VIN, 4 + 26 for the mileage.
    EXPECT_NE(t.find("VIN=\"QZWAB000012345678" + std::string(13, ' ') + "\""), std::string::npos);
    EXPECT_NE(t.find("KM=\"4242" + std::string(26, ' ') + "\""), std::string::npos);
}

// The script answers one window only, and CopyTrToMemo uses it up.
TEST_F(VehicleEntry, CopyToMemoAsksAndHandsTheValuesBack) {
    Script("QZWAB000012345678{ENTER}4242{ENTER}0101{ENTER}");
    NewTrace();
    std::string vin, km, dam;
    ASSERT_EQ(CopyTrToMemo(1, vin, km, dam, 0), 1);
    EXPECT_EQ(vin, "QZWAB000012345678");
    EXPECT_EQ(km, "4242");
    EXPECT_EQ(dam, "0101");
    EndTrace(0); // both flags are set now: not asked again
    EXPECT_NE(ReadFile(tool.Memo() + "traceS1.xml").find("QZWAB000012345678"), std::string::npos);
}

TEST_F(VehicleEntry, TitleComesFromTheDisplayServerWhenItHasATarget) {
    // A recording front end would show it; here the values prove the window ran.
    DisplayServer::Global().m_HasTarget = true;
    DisplayServer::Global().m_ToolTitle = "Tool";
    Script("{F1}");
    std::string vin, km, dam;
    // The result proves nothing by itself, as Escape and the "none" front end give 0 too; only the
    // defaults below show that F1 reached a window.
    EXPECT_EQ(SaisieVINKM(vin, km, dam, SAISIE_VIN_KM, 0), 0);
    EXPECT_EQ(vin, "VF000000000000000");
    EXPECT_EQ(km, "000000");
}

} // namespace
