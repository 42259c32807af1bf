// Replaying and printing stored traces, and the vehicle data of stored traces.
#include "FaultEnv.h"
#include "TestSupport.h"

#include "TrManage/CTrIVhc.h"
#include "TrManage/CTrMngr.h"
#include "TrManage/Globals.h"
#include "TrManage/LocalTime.h"
#include "platform/FileOps.h"

#include <sesmark/InfoClient.h>
#include <sesmark/host.h>

#include <sesmark/sesmark.h>

#include <gtest/gtest.h>

namespace {

// Passes 0 as the last argument of Store; the recording half of these tests needs no other value.
void S(unsigned type, unsigned kind, const char* text) {
    Store(type, kind, text, 0);
}

class Reading : public ::testing::Test {
protected:
    // Both versions end up in each trace recorded here. Simulate later compares a trace with them,
    // so a test that wants a mismatch alters the trace and not these files.
    void SetUp() override {
        tool.Write("version.txt", "VSOFTVISU=21.00\n");
        tool.Write("Kelvamo.ini", "[InfoTrace]\nVersion=2.1\n");
        tool.Reattach();
    }

    // One command 12 with a menu card (two frames) and a VIN card, then a
    // vehicle card and a parameter-measure card outside any command.
    void RecordSample() {
        NewTrace();
        S(1, 12, "DEBUT");
        S(3, 100, "frame 1");
        S(3, 100, "frame 2");
        S(2, 1, "DEBUT");
        S(3, 1, "menu.sgml");
        // Kind 3 is used in two ways: with a free text while a card is open it sets that card's
        // first status, and with DEBUT, further down, it opens a card of kind 3.
        S(2, 3, "status one");
        S(2, 1, "FIN");
        S(2, 11, "DEBUT");
        S(3, 50, "QZWAB000012345678");
        S(2, 11, "FIN");
        S(1, 12, "FIN");
        S(2, 3, "DEBUT");
        S(3, 6, "Tavo");
        S(2, 3, "FIN");
        S(2, 105, "DEBUT");
        S(3, 31, "12.5");
        S(2, 105, "FIN");
        // Both calls come after the last card and go straight to the vehicle block, so KM and DAM
        // appear in the header without a card that carries them. TYPE and VIN come from cards 3
        // and 11.
        SetKM("4242");
        SetDAM("0101");
        EndTrace(1);
    }

    std::string History(int n) const { return "trace" + std::to_string(n) + ".xml"; }

    TempToolDir tool;
};

// Three results are told apart: 1 for a trace of the same versions, -1 for one of other versions,
// and 0 for a missing file or a trace without a version block. The test ends the replay after -1
// as well as after 1; after 0 the manager must not be in mode 2.
TEST_F(Reading, SimulateComparesTheVersionOfTheTrace) {
    RecordSample();
    EXPECT_EQ(Simulate(History(1).c_str(), tool.Histo().c_str()), 1);
    EndSimulate();

    std::string other = ReadFile(tool.Histo() + History(1));
    // The searched text is 17 characters long, 10 for the name, 2 for the equals sign and quote
    // and 5 for the version, and so is its replacement. The blanks after it stay in place; the
    // line below does the same with 18.
    other.replace(other.find("VERSION_CD=\"21.00"), 17, "VERSION_CD=\"22.00");
    other.replace(other.find("VERSION_TRACE=\"2.1"), 18, "VERSION_TRACE=\"9.9");
    WriteFile(tool.Histo() + "other.xml", other);
    EXPECT_EQ(Simulate("other.xml", tool.Histo().c_str()), -1);
    EndSimulate();

    EXPECT_EQ(Simulate("missing.xml", tool.Histo().c_str()), 0);
    WriteFile(tool.Histo() + "noversion.xml", "<SESMARK>\n<CARD NAME=\"1\"></CARD>\n</SESMARK>");
    EXPECT_EQ(Simulate("noversion.xml", tool.Histo().c_str()), 0);
    EXPECT_NE(g_pTraceManager->GetMode(), 2);
}

// A replay moves forward only as the host asks, so the order of the calls is part of the test:
// command, card, parameters of that card, next card, and then a search for another command.
TEST_F(Reading, PlayWalksCommandsCardsAndParameters) {
    RecordSample();
    ASSERT_EQ(Simulate(History(1).c_str(), tool.Histo().c_str()), 1);
    int k = -1;
    EXPECT_EQ(Play(TR_COMMAND, k, "DEBUT"), 1);
    EXPECT_EQ(k, 12);
    // Asked for a type 5 card: the menu card (type 1) still becomes current.
    EXPECT_EQ(Play(TR_CARD, static_cast<E_TrCardType>(5), "DEBUT"), 0);
    char* value = nullptr;
    // Play allocates the text and leaves it to the host, which has to release it with delete[].
    EXPECT_EQ(Play(TR_PARAM, static_cast<E_Parametrer>(1), reinterpret_cast<char*>(&value)), 1);
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(value, "menu.sgml");
    delete[] value;
    value = nullptr;
    EXPECT_EQ(Play(TR_PARAM, TR_PARAM_COMTRAME, reinterpret_cast<char*>(&value)), 1);
    EXPECT_STREQ(value, "frame 1#frame 2#");
    delete[] value;
    // Number 77 is not in the card. The result is 0 and the pointer keeps its value, so a host
    // must check the result before it releases anything.
    char* untouched = const_cast<char*>("host's own");
    char* before = untouched;
    EXPECT_EQ(Play(TR_PARAM, static_cast<E_Parametrer>(77), reinterpret_cast<char*>(&untouched)),
              0);
    EXPECT_EQ(untouched, before);
    // A text other than DEBUT or FIN asks about the current card and does not move on. Number 3
    // has an answer because the sample stored a first status; number 9 has none.
    EXPECT_EQ(Play(TR_CARD, static_cast<E_TrCardType>(3), "query"), 1); // first status
    EXPECT_EQ(Play(TR_CARD, static_cast<E_TrCardType>(9), "query"), 0);
    EXPECT_EQ(Play(TR_CARD, TR_CARD_VIN, "DEBUT"), 1);
    EXPECT_EQ(Play(TR_CARD, TR_CARD_VIN, "FIN"), 0);
    // After FIN the VIN card no longer answers, although it does hold number 50.
    EXPECT_EQ(Play(TR_PARAM, static_cast<E_Parametrer>(50), reinterpret_cast<char*>(&value)), 0);
    k = -1;
    // There is no second command. The search sets k to 0 and runs past the two cards recorded
    // outside a command, so the card request below finds nothing.
    EXPECT_EQ(Play(TR_COMMAND, k, "DEBUT"), 0);
    EXPECT_EQ(k, 0);
    EXPECT_EQ(Play(TR_CARD, TR_CARD_MENU, "DEBUT"), 0); // nothing left
    EXPECT_EQ(EndSimulate(), 1);
    EXPECT_EQ(g_pTraceManager->GetMode(), 0);
}

// The print reads the running trace from its file, so the card still open is not part of it: five
// information blocks and the VIN card, then 0. Closing that card after EndPrint has to append it
// behind what was already there.
TEST_F(Reading, PrintOfTheRunningTraceThenRecordingGoesOn) {
    NewTrace();
    S(2, 11, "DEBUT");
    S(3, 50, "QZWAB000012345678");
    S(2, 11, "FIN");
    SetKM("777");
    S(2, 14, "DEBUT"); // open while printing
    S(3, 45, "open card");
    ASSERT_EQ(Print(0, 0), 1);
    std::string type, dam, vin, km;
    GetInfoVehicle(type, dam, vin, km);
    EXPECT_EQ(vin, "QZWAB000012345678");
    EXPECT_EQ(km, "777");
    // These are element types in file order: the memo, version, workplace, customer and vehicle
    // blocks, then a card.
    const int kinds[] = {6, 10, 7, 8, 9, 2};
    for (int kind : kinds)
        EXPECT_EQ(GetInfoDiag(), kind);
    EXPECT_EQ(GiveCardType(), 11);
    EXPECT_EQ(GetInfoDiag(), 0);
    EndPrint();
    // The file holds the current block values; recording appends after it.
    const std::string path = tool.Histo() + History(1);
    EXPECT_NE(ReadFile(path).find("KM=\"777" + std::string(27, ' ') + "\""), std::string::npos);
    S(2, 14, "FIN");
    EndTrace(1);
    const std::string t = ReadFile(path);
    EXPECT_NE(t.find("<ATTRIBUT NAME=\"TRACENAME\">open card</ATTRIBUT>"), std::string::npos);
    EXPECT_EQ(t.substr(t.size() - 10), "</SESMARK>");
}

// Recording and print use the same shared blocks, one for trace2 and the other for a stored trace
// with different values. After EndPrint the blocks, their positions, the captured KM and the open
// card must all be those of trace2 again.
TEST_F(Reading, PrintOfAMemoDuringARecordingLeavesTheRecordingAsItWas) {
    RecordSample();
    NewTrace(); // trace2
    std::string vin = "QZWAB000012345678", km = "1", dam = "2";
    ASSERT_EQ(CopyTrToMemo(3, vin, km, dam, 1), 1);
    S(2, 12, "DEBUT");
    S(3, 51, "5555");
    S(2, 12, "FIN");
    S(2, 14, "DEBUT");
    S(3, 45, "still open");
    // The position of each block is noted now and compared after the print. With a position taken
    // from the memo, the final values would be written to the wrong place in trace2.
    long positions[6];
    for (InfoBlockIndex i : InfoBlocks::kDocumentOrder)
        positions[i] = g_InfoBlocks.Get(i)->GetPosition();
    CTrIVhc* vehicle = g_InfoBlocks.Vehicle();
    ASSERT_NE(vehicle, nullptr);
    EXPECT_EQ(vehicle->IsKMCaptured(), 1);

    // The memo holds trace1's copy? No: slot 3 is a copy of trace2 as it was.
    WriteFile(tool.Memo() + "traceS4.xml", ReadFile(tool.Histo() + History(1)));
    // The settings now name trace1 as the last one saved. A recording that looked its file up
    // there after the print would carry on in trace1; the last check of the test rules that out.
    tool.Write("Kelvamo.ini", "[FichierFIFO]\nLastSaved=1\n"); // names another trace now
    ASSERT_EQ(Print(4, 0), 1);
    while (GetInfoDiag() != 0) {
    }
    std::string type, pdam, pvin, pkm;
    GetInfoVehicle(type, pdam, pvin, pkm);
    EXPECT_EQ(pkm, "4242");
    EndPrint();

    EXPECT_EQ(g_pTraceManager->GetMode(), 1);
    // The pointer is fetched again because the one from before the print may refer to a block that
    // has since been replaced.
    vehicle = g_InfoBlocks.Vehicle();
    ASSERT_NE(vehicle, nullptr);
    std::string v;
    vehicle->GetAttribut(3, v);
    EXPECT_EQ(v, "5555");
    vehicle->GetAttribut(1, v);
    EXPECT_EQ(v, "");
    EXPECT_EQ(vehicle->IsKMCaptured(), 1);
    for (InfoBlockIndex i : InfoBlocks::kDocumentOrder)
        EXPECT_EQ(g_InfoBlocks.Get(i)->GetPosition(), positions[i]) << i;
    S(2, 14, "FIN");
    EndTrace(1);
    const std::string t = ReadFile(tool.Histo() + History(2));
    EXPECT_NE(t.find(">still open<"), std::string::npos);
    EXPECT_NE(t.find("KM=\"5555"), std::string::npos);
    EXPECT_EQ(t.find("QZWAB000012345678"), std::string::npos);
    EXPECT_EQ(ReadFile(tool.Histo() + History(1)).find("still open"), std::string::npos);
}

// A recording runs; a print of the given memo slot (0: the running trace) is
// made; while it is under way the host changes the vehicle data, saves a
// customer record and closes the open card. The print keeps showing what it
// read, and the finished trace holds every change.
struct PrintCase {
    const char* name;
    int slot;
    // The two expected values differ by slot: the running trace shows what was recorded before the
    // print, a memo what was stored in its file.
    const char* shownVIN;
    const char* shownKM;
};

// GoogleTest finds this function through the namespace of the type and uses it to print a
// parameter, where it would otherwise list the bytes of the struct.
void PrintTo(const PrintCase& c, std::ostream* os) {
    *os << c.name;
}

class PrintDuringRecording : public Reading, public ::testing::WithParamInterface<PrintCase> {};

// Three sets of values are kept apart: those of the memo, those recorded before the print and
// those set while it runs. The print may show the first or the second, depending on the slot, and
// the finished trace has to hold the third.
TEST_P(PrintDuringRecording, HostChangesReachTheRecordingAndThePrintShowsWhatItRead) {
    const PrintCase& c = GetParam();
    RecordSample(); // trace1, the memo below is a copy of it
    const std::string memo = ReadFile(tool.Histo() + History(1));
    WriteFile(tool.Memo() + "traceS4.xml", memo);

    NewTrace(); // trace2
    S(2, 11, "DEBUT");
    S(3, 50, "QZWRECORDED000001");
    S(2, 11, "FIN");
    SetKM("100");
    S(2, 14, "DEBUT");
    S(3, 45, "open before the print");
    ASSERT_EQ(Print(c.slot, 0), 1);
    EXPECT_EQ(g_pTraceManager->GetMode(), 2);

    SetVIN("QZWCHANGED0000002");
    SetKM("200");
    SetDAM("0202");
    {
        InfoClient customer;
        customer.SetLastName("Marbo");
    } // saved into the recording's customer block on destruction
    S(8, 0, "");
    // Replaces the value stored for number 45 before the print. The card is then closed while the
    // print is still active, so its text has to reach trace2 and not the file being read.
    S(3, 45, "set while printing");
    S(2, 14, "FIN");

    std::string type, dam, vin, km;
    GetInfoVehicle(type, dam, vin, km);
    EXPECT_EQ(vin, c.shownVIN);
    EXPECT_EQ(km, c.shownKM);
    std::string name, unused;
    // Only the customer's name is looked at; the other ten results share one string. The name has
    // to be empty, because the one set above belongs to the recording.
    GetInfoClient(name, unused, unused, unused, unused, unused, unused, unused, unused, unused,
                  unused);
    EXPECT_EQ(name, "");
    int elements = 0;
    while (GetInfoDiag() != 0)
        ++elements;
    EXPECT_GT(elements, 0);
    EndPrint();

    EXPECT_EQ(g_pTraceManager->GetMode(), 1);
    EXPECT_EQ(g_pTraceManager->CurrentTracePath(), tool.Histo() + History(2));
    EndTrace(1);
    const std::string t = ReadFile(tool.Histo() + History(2));
    // Builds a field as it stands in a block, filled up to 30: KM is 200 and 27 blanks. The value
    // must not be longer than 30, because the unsigned subtraction would wrap round to a huge
    // count.
    auto field = [](const char* name, const std::string& value) {
        return std::string(name) + "=\"" + value + std::string(30 - value.size(), ' ') + "\"";
    };
    EXPECT_NE(t.find(field("VIN", "QZWCHANGED0000002")), std::string::npos);
    EXPECT_NE(t.find(field("KM", "200")), std::string::npos);
    EXPECT_NE(t.find(field("DAM", "0202")), std::string::npos);
    EXPECT_NE(t.find(field("NAME", "Marbo")), std::string::npos);
    EXPECT_NE(t.find("<ATTRIBUT NAME=\"TRACENAME\">set while printing</ATTRIBUT>"),
              std::string::npos);
    // The old VIN is still in the trace, in the card that recorded it. The search therefore uses
    // the padded block form, which must now hold the changed VIN alone.
    EXPECT_EQ(t.find(field("VIN", "QZWRECORDED000001")), std::string::npos);
    EXPECT_EQ(t.substr(t.size() - 10), "</SESMARK>");
    EXPECT_EQ(ReadFile(tool.Memo() + "traceS4.xml"), memo); // the print wrote nothing
}

INSTANTIATE_TEST_SUITE_P(Print, PrintDuringRecording,
                         ::testing::Values(PrintCase{"RunningTrace", 0, "QZWRECORDED000001", "100"},
                                           PrintCase{"MemoSlot", 4, "QZWAB000012345678", "4242"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without a running recording slot 0 has nothing to print, and a missing memo gives 0 too. After a
// print that did work, mode 0 and no trace file must be back, and a second EndPrint must change
// nothing.
TEST_F(Reading, PrintWithNothingRecorded) {
    RecordSample();
    EXPECT_EQ(Print(0, 0), 0); // nothing is being recorded
    EXPECT_EQ(Print(3, 0), 0); // no such memo
    WriteFile(tool.Memo() + "traceS3.xml", ReadFile(tool.Histo() + History(1)));
    ASSERT_EQ(Print(3, 0), 1);
    EndPrint();
    EXPECT_EQ(g_pTraceManager->GetMode(), 0);
    EXPECT_EQ(g_pTraceManager->GetTrFile(), nullptr);
    EndPrint(); // without an active print: nothing changes
    EXPECT_EQ(g_pTraceManager->GetMode(), 0);
    // Print(0, 1) reads memo slot "0" as "traceS0.xml", not the slot-0 copy.
    WriteFile(tool.Memo() + "traceta.xml", ReadFile(tool.Histo() + History(1)));
    EXPECT_EQ(Print(0, 1), 0);
}

// EndPrint must take effect only after a successful Print. Otherwise it would stop the recording
// here, and card 14 would be missing from the trace.
TEST_F(Reading, EndPrintWithoutPrintKeepsARecordingRunning) {
    NewTrace();
    EndPrint();
    EXPECT_EQ(g_pTraceManager->GetMode(), 1);
    S(2, 14, "DEBUT");
    S(2, 14, "FIN");
    EndTrace(1);
    EXPECT_NE(ReadFile(tool.Histo() + History(1)).find("<CARD NAME=\"14\""), std::string::npos);
}

// GetInfoMemo with a slot leaves the strings alone when the memo is missing, so they keep their
// "x". When it succeeds it overwrites them, here with empty texts, because the sample has no memo
// card.
TEST_F(Reading, InformationFunctionsHandTheBlocksOver) {
    RecordSample();
    WriteFile(tool.Memo() + "traceS2.xml", ReadFile(tool.Histo() + History(1)));
    std::string a = "x", b = "x", c = "x", d = "x", e = "x";
    EXPECT_EQ(GetInfoMemo(9, a, b, c, d), 0);
    EXPECT_EQ(a, "x");
    EXPECT_EQ(GetInfoMemo(2, a, b, c, d), 1);
    EXPECT_EQ(a, "");
    ASSERT_EQ(Print(2, 0), 1);
    std::string type, dam, vin, km;
    GetInfoVehicle(type, dam, vin, km); // TYPE, DAM, VIN, KM in this order
    EXPECT_EQ(type, "Tavo");
    EXPECT_EQ(dam, "0101");
    EXPECT_EQ(vin, "QZWAB000012345678");
    EXPECT_EQ(km, "4242");
    std::string cd, version;
    GetInfoTrace(cd, version);
    EXPECT_EQ(cd, "21.00");
    EXPECT_EQ(version, "2.1");
    EndPrint();
    // With the blocks gone, the form without a slot still has to empty all five strings, which
    // hold other texts at this point or may do so.
    g_InfoBlocks.Clear();
    GetInfoMemo(a, b, c, d, e); // no block: every argument empty
    EXPECT_EQ(a + b + c + d + e, "");
}

// The listing reads another file between two steps of the replay. The menu card must still come
// next, which shows that neither the place in the trace nor the current command was lost.
TEST_F(Reading, MemoListingDuringAReplayDoesNotDisturbIt) {
    RecordSample();
    WriteFile(tool.Memo() + "traceS1.xml", ReadFile(tool.Histo() + History(1)));
    ASSERT_EQ(Simulate(History(1).c_str(), tool.Histo().c_str()), 1);
    int k;
    ASSERT_EQ(Play(TR_COMMAND, k, "DEBUT"), 1);
    std::string a, b, c, d;
    EXPECT_EQ(GetInfoMemo(1, a, b, c, d), 1);
    EXPECT_EQ(Play(TR_CARD, TR_CARD_MENU, "DEBUT"), 1);
    EndSimulate();
}

TEST_F(Reading, VehicleDataOfAStoredTrace) {
    RecordSample();
    const std::string path = tool.Histo() + History(1);
    std::string type, date = "x", vin = "x", km = "x";
    EXPECT_EQ(GetTraceInfoVehicule(path, type, date, vin, km), 1);
    EXPECT_EQ(type, "Tavo");
    EXPECT_EQ(vin, "QZWAB000012345678");
    EXPECT_EQ(km, "4242");
    // The result called date is the DAM value of the vehicle block, set by SetDAM in the sample.
    EXPECT_EQ(date, "0101");
    std::string onlyType;
    EXPECT_EQ(GetTraceInfoTypeVehicule(path, onlyType), 1);
    EXPECT_EQ(onlyType, "Tavo");

    const std::string before = ReadFile(path);
    EXPECT_EQ(SetTraceInfoVehicule(path, "QZXXX000000000001", "01/02/2003", "123456"), 1);
    const std::string after = ReadFile(path);
    // Values are written into fields of 30 characters, so new ones leave the file size as it was:
    // 123456 is followed by 24 blanks.
    EXPECT_EQ(after.size(), before.size());
    EXPECT_NE(after.find("          KM=\"123456" + std::string(24, ' ') + "\"\n"),
              std::string::npos);
    EXPECT_EQ(GetTraceInfoVehicule(path, type, date, vin, km), 1);
    EXPECT_EQ(vin, "QZXXX000000000001");
    EXPECT_EQ(date, "01/02/2003");
    EXPECT_EQ(km, "123456");
    // Everything but the three values is unchanged, byte for byte.
    std::string a = before, b = after;
    // The 30 characters of each of the three values are replaced by dots in both texts, and the
    // texts are then compared as a whole. The search includes the blank before the name, hence the
    // 1 added to reach the start of the value.
    for (std::string* s : {&a, &b})
        for (const char* name : {"VIN=\"", "DAM=\"", "KM=\""}) {
            std::size_t at = s->find(std::string(" ") + name);
            s->replace(at + 1 + std::string(name).size(), 30, 30, '.');
        }
    EXPECT_EQ(a, b);
    EXPECT_EQ(ReadFile(path).substr(ReadFile(path).size() - 10), "</SESMARK>");

    for (const char* missing : {"/nonexistent/trace.xml"}) {
        EXPECT_EQ(GetTraceInfoVehicule(missing, type, date, vin, km), -1);
        EXPECT_EQ(GetTraceInfoTypeVehicule(missing, type), -1);
        EXPECT_EQ(SetTraceInfoVehicule(missing, "a", "b", "c"), -1);
    }
}

TEST_F(Reading, PlaceholderVehicleBlockReadsEmptyAndTheBlankKMEndsTheScan) {
    NewTrace();
    const std::string path = g_pTraceManager->CurrentTracePath();
    S(2, 14, "DEBUT");
    S(2, 14, "FIN");
    StoreContexte("note", "\nVIN=\"QZBODY000000000\"\n");
    EndTrace(1);
    std::string type, date = "x", vin = "x", km = "x";
    EXPECT_EQ(GetTraceInfoVehicule(path, type, date, vin, km), 1);
    EXPECT_EQ(vin + date + km, "");
}

// The rewrite is refused with -1 while the trace is being recorded and works once it has ended. An
// ampersand becomes AND as in a recording, and the line keeps its length: 10 blanks, 5 characters
// of name and quote, 30 of value, a quote and the line end make 47.
TEST_F(Reading, VehicleDataRewriteKeepsTheBlockRewritableInPlace) {
    NewTrace();
    const std::string path = g_pTraceManager->CurrentTracePath();
    EXPECT_EQ(SetTraceInfoVehicule(path, "a", "b", "c"), -1); // being recorded
    EndTrace(1);
    ASSERT_EQ(SetTraceInfoVehicule(path, "VIN & CO", "x<y", "123456"), 1);
    std::string t = ReadFile(path);
    const std::size_t vinLine = t.find("          VIN=\"");
    EXPECT_EQ(t.substr(vinLine, 47), "          VIN=\"VIN AND CO" + std::string(20, ' ') + "\"\n");
    EXPECT_EQ(t.find("</INFO>"),
              std::string("</INFO>").size() + t.find("</INFO>") - std::string("</INFO>").size());
}

// The parameter makes one line of more than 70000 characters. A rewrite that copies the file line
// by line must not cut or split it.
TEST_F(Reading, VehicleDataRewriteKeepsLongLines) {
    NewTrace();
    S(2, 105, "DEBUT");
    S(3, 31, std::string(70000, 'm').c_str());
    S(2, 105, "FIN");
    const std::string path = g_pTraceManager->CurrentTracePath();
    EndTrace(1);
    ASSERT_EQ(SetTraceInfoVehicule(path, "v", "d", "k"), 1);
    EXPECT_NE(ReadFile(path).find(std::string(70000, 'm')), std::string::npos);
}

TEST_F(Reading, FailedVehicleDataRewriteLeavesTheTraceIntact) {
    RecordSample();
    const std::string path = tool.Histo() + History(1);
    const std::string before = ReadFile(path);
    struct Fault {
        FaultEnv::Op op;
        int nth;
    } faults[] = {{FaultEnv::Op::Open, 1},
                  {FaultEnv::Op::Open, 2},
                  {FaultEnv::Op::Write, 1},
                  {FaultEnv::Op::Write, 3},
                  {FaultEnv::Op::Rename, 1}};
    for (const Fault& f : faults) {
        FaultEnv::FailNth(f.op, f.nth);
        EXPECT_EQ(SetTraceInfoVehicule(path, "QZXXX000000000001", "d", "k"), -1);
        FaultEnv::ClearFaults();
        EXPECT_EQ(ReadFile(path), before);
        EXPECT_EQ(TemporariesBeside(path), "");
    }
}

// ---- Walks through a stored trace beside a recording ----------------------

// The four vehicle-entry cards of a session, each with the value it captured;
// the header's VIN, mileage and date are then set to other values, so that
// what a walk shows tells whether it came from the header or from a card read.
void RecordVehicleCards() {
    NewTrace();
    S(2, 3, "DEBUT");
    S(3, 6, "Tavo Sport");
    S(2, 3, "FIN");
    S(2, 4, "DEBUT");
    S(3, 9, "03/04/2019");
    S(2, 4, "FIN");
    S(2, 11, "DEBUT");
    S(3, 50, "QZWCARD0000000011");
    S(2, 11, "FIN");
    S(2, 12, "DEBUT");
    S(3, 51, "65432");
    S(2, 12, "FIN");
    SetVIN("QZWHEADER00000099");
    SetKM("1");
    SetDAM("01/01/2000");
    EndTrace(1);
}

std::string Vehicle() {
    std::string type, dam, vin, km;
    GetInfoVehicle(type, dam, vin, km);
    return type + "|" + dam + "|" + vin + "|" + km;
}

// A walk's cards pass their vehicle values on to the walk's own vehicle block
// as they are read (a replay's starts empty, a print's with the header's
// values), never to a recording's; the replay's block goes with EndSimulate.
TEST_F(Reading, CardsReadPassTheirVehicleValuesToTheWalksBlock) {
    RecordVehicleCards();
    WriteFile(tool.Memo() + "traceS2.xml", ReadFile(tool.Histo() + History(1)));
    // What GetInfoVehicle shows after the walk's start and after each card.
    const std::string afterCards[] = {
        "Tavo Sport" + std::string("|01/01/2000|QZWHEADER00000099|1"),
        "Tavo Sport|03/04/2019|QZWHEADER00000099|1",
        "Tavo Sport|03/04/2019|QZWCARD0000000011|1",
        "Tavo Sport|03/04/2019|QZWCARD0000000011|65432",
    };
    for (bool recording : {false, true}) {
        SCOPED_TRACE(recording ? "beside a recording" : "nothing recorded");
        const std::string shownByRecording = recording ? "||QZWREC0000000001|" : "|||";
        if (recording) {
            NewTrace();
            SetVIN("QZWREC0000000001");
        }

        // Replay: Play of each card.
        ASSERT_EQ(Simulate(History(1).c_str(), tool.Histo().c_str()), 1);
        EXPECT_EQ(Vehicle(), "|||");
        const std::string replayed[] = {"Tavo Sport|||", "Tavo Sport|03/04/2019||",
                                        "Tavo Sport|03/04/2019|QZWCARD0000000011|",
                                        "Tavo Sport|03/04/2019|QZWCARD0000000011|65432"};
        const E_TrCardType kinds[] = {TR_CARD_VEHICLE, TR_CARD_DAM, TR_CARD_VIN, TR_CARD_KM};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(Play(TR_CARD, kinds[i], "DEBUT"), 1) << i;
            EXPECT_EQ(Vehicle(), replayed[i]) << i;
        }
        EndSimulate();
        EXPECT_EQ(Vehicle(), shownByRecording);

        // Print of a memo: GetInfoDiag through the whole trace.
        ASSERT_EQ(Print(2, 0), 1);
        EXPECT_EQ(Vehicle(), "Tavo Sport|01/01/2000|QZWHEADER00000099|1");
        int cards = 0;
        for (int kind; (kind = GetInfoDiag()) != 0;) {
            if (kind == TR_CARD) {
                EXPECT_EQ(Vehicle(), afterCards[cards]) << cards;
                ++cards;
            }
        }
        EXPECT_EQ(cards, 4);
        EndPrint();
        EXPECT_EQ(Vehicle(), shownByRecording);
        if (recording)
            EndTrace(1);
    }
}

// The same session recorded twice, the second time with a replay and a print
// of another trace in the middle of it (host calls going on during both): the
// two traces are the same byte for byte, and the recording's header keeps
// its own values throughout.
TEST_F(Reading, AReplayDuringARecordingLeavesTheRecordingAsItWas) {
    RecordVehicleCards(); // trace1, replayed below
    WriteFile(tool.Memo() + "traceS2.xml", ReadFile(tool.Histo() + History(1)));
    SetClockForTests([] { return LocalTimeOf(2026, 5, 4, 10, 11, 12); });
    const auto Session = [this](bool walks) {
        NewTrace();
        const std::string path = sesmark::RecordingFile();
        S(1, 3, "DEBUT");
        S(2, 11, "DEBUT");
        S(3, 50, "QZWOWN00000000001");
        S(2, 11, "FIN");
        if (walks) {
            EXPECT_EQ(Simulate(History(1).c_str(), tool.Histo().c_str()), 1);
            EXPECT_EQ(g_pTraceManager->GetMode(), 2);
            EXPECT_EQ(sesmark::RecordingFile(), path);
            EXPECT_EQ(Play(TR_CARD, TR_CARD_VEHICLE, "DEBUT"), 1);
            EXPECT_EQ(Play(TR_CARD, TR_CARD_VIN, "DEBUT"), 0); // the date card
            EXPECT_EQ(Play(TR_CARD, TR_CARD_VIN, "DEBUT"), 1);
            EXPECT_EQ(Vehicle(), "Tavo Sport|03/04/2019|QZWCARD0000000011|"); // the replay's
        }
        S(2, 12, "DEBUT"); // recorded while the replay goes on
        S(3, 51, "777");
        if (walks) {
            EXPECT_EQ(Play(TR_CARD, TR_CARD_KM, "DEBUT"), 1);
            EXPECT_EQ(EndSimulate(), 1);
            EXPECT_EQ(g_pTraceManager->GetMode(), 1);
            EXPECT_EQ(Vehicle(), "||QZWOWN00000000001|777"); // the recording's
            EXPECT_EQ(Print(2, 0), 1);
            while (GetInfoDiag() != 0) {
            }
            EndPrint();
        }
        S(2, 12, "FIN");
        S(1, 3, "FIN");
        EXPECT_EQ(Vehicle(), "||QZWOWN00000000001|777");
        EndTrace(1);
        return ReadFile(path);
    };
    const std::string plain = Session(false);
    const std::string walked = Session(true);
    EXPECT_EQ(walked, plain);
    EXPECT_NE(plain.find("VIN=\"QZWOWN00000000001"), std::string::npos);
    SetClockForTests({});
}

// A walk left open ends when another opens or a recording starts: a replay
// opened during an unfinished print reads its own file, and so does a print
// opened during an unfinished replay.
TEST_F(Reading, EachOpeningEndsTheWalkLeftOpen) {
    RecordSample();       // trace1: command 12 with a menu card first
    RecordVehicleCards(); // trace2: a vehicle card first
    WriteFile(tool.Memo() + "traceS3.xml", ReadFile(tool.Histo() + History(1)));

    // A print of a memo has read the header: its walk goes on with the body.
    ASSERT_EQ(Print(3, 0), 1);
    EXPECT_EQ(GetInfoDiag(), TR_COMMAND);
    ASSERT_EQ(Simulate(History(2).c_str(), tool.Histo().c_str()), 1); // no EndPrint
    EXPECT_EQ(Vehicle(), "|||"); // the replay's blocks, not the print's
    EXPECT_EQ(Play(TR_CARD, TR_CARD_VEHICLE, "DEBUT"), 1);
    EXPECT_EQ(GiveCardType(), TR_CARD_VEHICLE);
    EndPrint(); // no print left: the replay goes on
    EXPECT_EQ(g_pTraceManager->GetMode(), 2);
    EXPECT_EQ(GetInfoDiag(), TR_CARD);
    EXPECT_EQ(GiveCardType(), TR_CARD_DAM);

    ASSERT_EQ(Print(3, 0), 1); // no EndSimulate
    EXPECT_EQ(Vehicle(), "Tavo|0101|QZWAB000012345678|4242");
    for (int kind : {1, 2})
        EXPECT_EQ(GetInfoDiag(), kind);
    EXPECT_EQ(GiveCardType(), TR_CARD_MENU);
    EndSimulate(); // no replay left: the print goes on
    EXPECT_EQ(GetInfoDiag(), TR_CARD);
    EXPECT_EQ(GiveCardType(), TR_CARD_VIN);

    NewTrace(); // ends the print
    EXPECT_EQ(g_pTraceManager->GetMode(), 1);
    EXPECT_EQ(GetInfoDiag(), 0);
    EXPECT_EQ(GetTracePath(), tool.Histo());
    EndTrace(1);
}

// The current trace file during a print of a memo is the printed one: its
// directory is where a host looks for its data-set file. The recording file
// of host.h keeps naming the recording.
TEST_F(Reading, TracePathDuringAPrintOfAMemoIsTheMemos) {
    RecordSample();
    WriteFile(tool.Memo() + "traceS3.xml", ReadFile(tool.Histo() + History(1)));
    struct Case {
        const char* name;
        bool recording;
        int slot;
        std::string directory, file;
    } cases[] = {
        {"memo, nothing recorded", false, 3, tool.Memo(), "traceS3.xml"},
        {"memo beside a recording", true, 3, tool.Memo(), "traceS3.xml"},
        {"the running trace", true, 0, tool.Histo(), ""}, // the recording's file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.recording)
            NewTrace();
        const std::string recording = sesmark::RecordingFile();
        const std::string before = GetTracePath();
        ASSERT_EQ(Print(c.slot, 0), 1);
        EXPECT_EQ(GetTracePath(), c.directory);
        EXPECT_EQ(InfoClient().GetTracePath(), c.file.empty() ? recording : c.directory + c.file);
        EXPECT_EQ(sesmark::RecordingFile(), recording);
        EndPrint();
        EXPECT_EQ(GetTracePath(), before);
        if (c.recording)
            EndTrace(1);
    }
    // A replay's file is the current one until something else is opened.
    ASSERT_EQ(Simulate("traceS3.xml", tool.Memo().c_str()), 1);
    EXPECT_EQ(GetTracePath(), tool.Memo());
    EndSimulate();
    EXPECT_EQ(GetTracePath(), tool.Memo());
}

// Play for a card attribute asks the current element whatever it is: the
// walk's GetInfoDiag may have made a block, a command or a context current.
TEST_F(Reading, CardQueryAsksTheCurrentElementWhateverItIs) {
    NewTrace();
    S(1, 12, "DEBUT");
    S(2, 14, "DEBUT");
    S(2, 3, "status");
    S(2, 14, "FIN");
    S(1, 12, "FIN");
    StoreContexte("ecu", "Ravelle BX-4");
    ASSERT_EQ(Print(0, 0), 1); // a print of the running trace walks its header too
    EXPECT_EQ(Play(TR_CARD, static_cast<E_TrCardType>(0), "query"), 0); // nothing current
    struct Step {
        int read; // the kind GetInfoDiag reads first, 0: the same element again
        int asked;
        int answer;
    } steps[] = {
        {TR_INFO_MEMO, 4, 1},
        {0, 5, 0},
        {TR_INFO_VERSION, 1, 1},
        {TR_INFO_WORKPLACE, 12, 1},
        {TR_INFO_CLIENT, 10, 1},
        {0, 11, 0},
        {TR_INFO_VEHICLE, 3, 1},
        {TR_COMMAND, 0, 1},
        {0, 1, 0},
        {TR_CARD, 3, 1},
        {0, 5, 0},
        {TR_CONTEXT, 1, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::to_string(step.read) + " asked " + std::to_string(step.asked));
        if (step.read != 0) {
            ASSERT_EQ(GetInfoDiag(), step.read);
        }
        EXPECT_EQ(Play(TR_CARD, static_cast<E_TrCardType>(step.asked), "query"), step.answer);
    }
    EndPrint();
    EndTrace(1);
}

} // namespace
