// Recording whole sessions through the exported functions, compared byte for
// byte with traces written out by hand from the document format.
#include "FaultEnv.h"
#include "TestSupport.h"
#include "platform/FileOps.h"

#include "TrManage/CTrFile.h"
#include "TrManage/CTrMngr.h"
#include "TrManage/CTrParam.h"
#include "TrManage/Globals.h"
#include "TrManage/LocalTime.h"

#include <sesmark/sesmark.h>

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The result is exactly width characters long: a longer value is cut, a shorter one filled up with
// blanks. Pad("FR", 30) gives FR and 28 blanks; a width of 0 gives an empty text, as the POSTBOX
// line needs.
std::string Pad(const std::string& value, std::size_t width) {
    std::string v = value.substr(0, width);
    v.resize(width, ' ');
    return v;
}

// One attribute line of an information block.
std::string BlockLine(const std::string& lead, const std::string& name, const std::string& value,
                      std::size_t width) {
    // A line is as long as its lead and name plus width plus 4, for the equals sign, two quotes
    // and the line end. The value's own length does not count, so block sizes can be worked out
    // beforehand.
    return lead + name + "=\"" + Pad(value, width) + "\"\n";
}

std::string Blanks(std::size_t n) {
    return std::string(n, ' ');
}

const std::string kProlog = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\" ?>\n"
                            "<!DOCTYPE SESMARK SYSTEM \"kelvamo.dtd\">\n\n"
                            "<SESMARK>\n\n";

// Each lead and name together take 27 characters, so the names end in one column and a line is 27
// + 30 + 4 = 61 long. Five lines and the closing 3 characters make 308, the first block length
// that the header test adds up.
std::string MemoBlock(const std::string& place, const std::string& date, const std::string& comp,
                      const std::string& model, const std::string& reg) {
    return BlockLine("<INFO_MEMO" + Blanks(7), "MEMO_PLACE", place, 30) +
           BlockLine(Blanks(18), "DATE_HOUR", date, 30) +
           BlockLine(Blanks(18), "COMPANION", comp, 30) +
           BlockLine(Blanks(10), "MODELE_OF_VEHICLE", model, 30) +
           BlockLine(Blanks(15), "REGISTRATION", reg, 30) + "/>\n";
}

// Two lines of 22 + 30 + 4 = 56 characters and the closing 3 make 115.
std::string VersionBlock(const std::string& trace, const std::string& cd) {
    return BlockLine("<VERSION ", "VERSION_TRACE", trace, 30) +
           BlockLine(Blanks(12), "VERSION_CD", cd, 30) + "/>\n";
}

struct Workplace {
    std::string trade, address, postcode, city, contact, tel, fax, language, version, serial;
};

// Ten lines are 58 characters long; the three of width 0 (POSTBOX, INTERNATIONAL, COUNTRY) are 28.
// With the closing 3 that is 580 + 84 + 3 = 667. Changing a lead or a width here also moves the
// header end used by the later tests.
std::string WorkplaceBlock(const Workplace& w) {
    return BlockLine("<WORKPLACE" + Blanks(4), "TRADE_NAME", w.trade, 30) +
           BlockLine(Blanks(17), "ADDRESS", w.address, 30) +
           BlockLine(Blanks(16), "POSTCODE", w.postcode, 30) +
           BlockLine(Blanks(17), "POSTBOX", "", 0) + BlockLine(Blanks(20), "CITY", w.city, 30) +
           BlockLine(Blanks(17), "CONTACT", w.contact, 30) +
           BlockLine(Blanks(11), "INTERNATIONAL", "", 0) + BlockLine(Blanks(21), "TEL", w.tel, 30) +
           BlockLine(Blanks(21), "FAX", w.fax, 30) + BlockLine(Blanks(17), "COUNTRY", "", 0) +
           BlockLine(Blanks(16), "LANGUAGE", w.language, 30) +
           BlockLine(Blanks(14), "VERSIONPPI", w.version, 30) +
           BlockLine(Blanks(14), "NOSERIEPPI", w.serial, 30) + "/>\n";
}

// The block of a session that saves no customer data: blanks throughout. Widths differ by line
// (30, 120 and 10), and the lead before REMARQUE is 5 blanks, so that name stands left of the
// column. The sum is 348 + 444 + 137 + 34 + 3 = 966.
std::string CustomerBlock() {
    return BlockLine("<CLIENT" + Blanks(13), "NAME", "", 30) +
           BlockLine(Blanks(15), "FIRSTNAME", "", 30) +
           BlockLine(Blanks(7), "NOM_INTERLOCUTEUR", "", 30) +
           BlockLine(Blanks(16), "SECURITE", "", 30) + BlockLine(Blanks(19), "PANNE", "", 30) +
           BlockLine(Blanks(12), "CONSTATATION", "", 120) +
           BlockLine(Blanks(8), "DIAGNOSTIC_CAUSE", "", 120) +
           BlockLine(Blanks(5), "REMEDE_INTERVENTION", "", 120) +
           BlockLine(Blanks(16), "RESULTAT", "", 30) + BlockLine(Blanks(5), "REMARQUE", "", 120) +
           BlockLine(Blanks(5), "DATEDEBGARANTIE", "", 10) + "/>\n";
}

// Four lines of 13 + 30 + 4 = 47 characters and the closing 3 make 191. The block ends the header,
// directly before the closing INFO line.
std::string VehicleBlock(const std::string& type, const std::string& vin, const std::string& dam,
                         const std::string& km) {
    return BlockLine("<VEHICLE ", "TYPE", type, 30) + BlockLine(Blanks(10), "VIN", vin, 30) +
           BlockLine(Blanks(10), "DAM", dam, 30) + BlockLine(Blanks(11), "KM", km, 30) + "/>\n";
}

// Unlike the blocks, a card has no padding: its length follows its values. Both STATUS lines are
// expected even when the session stored no status. A card with a caller cannot be built here,
// which is why the whole-session test spells out card 10 by hand.
std::string Card(int kind, const std::string& date, const std::string& params) {
    return "<CARD NAME=\"" + std::to_string(kind) + "\" CALLER=\"\" RECIPIENT=\"\" DATE_HOUR=\"" +
           date + "\">\n<PARAM>\n" + params +
           "</PARAM>\n<STATUS></STATUS>\n<STATUS></STATUS>\n</CARD>\n";
}

// 5 March 2007, 09:07:03 local time: cards stamp "5/3/2007 9:7:3".
std::time_t FixedTime() {
    return LocalTimeOf(2007, 3, 5, 9, 7, 3);
}

class Recording : public ::testing::Test {
protected:
    // The traces are compared byte for byte, so everything that would vary between runs is pinned:
    // the clock, both version texts and the workshop data. Reattach comes last, after the files
    // are in place. The two serial parts are expected in the block as one value joined by a blank,
    // "AB12 345".
    void SetUp() override {
        SetClockForTests(FixedTime);
        tool.Write("Kelvamo.ini", "[InfoTrace]\nVersion=2.1\n");
        tool.Write("version.txt", "VSOFTVISU=21.00\n");
        tool.Write("ToolUser.ini",
                   "[ToolUser]\nTradeName=Garage du Centre\nAddress=1 rue Haute\nPostCode=69001\n"
                   "City=Lyon\nContact=Paul\nTelephone=0102030405\nFax=0102030406\n"
                   "Language=FR\nSoftwareVersion=21.00\nSerialPart1=AB12\nSerialPart2=345\n");
        tool.Reattach();
    }
    // The clock replacement is set outside the fixture object and would otherwise still be in
    // force for tests that run later in the same process.
    void TearDown() override { SetClockForTests(nullptr); }

    // The first number selects what is stored: 1 a command, 2 a card, 3 a parameter of the open
    // card. For commands and cards the texts DEBUT and FIN open and close; another text is a
    // value.
    static void S(unsigned type, unsigned kind, const char* text) { Store(type, kind, text, 0); }

    std::string Trace(int slot) {
        return ReadFile(tool.Histo() + "trace" + std::to_string(slot) + ".xml");
    }

    TempToolDir tool;
    const Workplace workplace{"Garage du Centre", "1 rue Haute", "69001", "Lyon",  "Paul",
                              "0102030405",       "0102030406",  "FR",    "21.00", "AB12 345"};
};

// The calls below cover the ways a value reaches the document: into the open card, from a closed
// card into an information block, from the frame buffer into the next card, and as a context
// between cards. The expected text is put together independently of the writer.
TEST_F(Recording, WholeSessionIsWrittenAsTheDocumentFormatSays) {
    NewTrace();
    S(1, 7, "DEBUT");
    // Frames stored while no card is open wait for the next card: A and B end up in card 1, and
    // frame-C further down, stored after card 12 has closed, in card 102.
    S(3, 100, "frame-A");
    S(3, 100, "frame-B");
    S(2, 1, "DEBUT");
    S(3, 1, "menu.sgml");
    S(3, 2, "3");
    S(3, 3, "Title");
    S(3, 4, "P1");
    S(3, 5, "13");
    // Card 1 has no line for number 7, so the value is dropped and the expected card shows no
    // trace of it.
    S(3, 7, "no such row");
    S(2, 1, "FIN");
    S(2, 11, "DEBUT");
    S(3, 50, "QZWAB000012345678");
    S(2, 11, "FIN");
    S(2, 12, "DEBUT");
    S(3, 51, "123456");
    S(2, 12, "FIN");
    S(3, 100, "frame-C");
    S(2, 102, "DEBUT");
    S(3, 12, "ENGINE");
    S(3, 19, "ECU1");
    S(3, 21, "2");
    S(3, 22, "0");
    // Each number is stored twice with different values. Both must appear, one line per value and
    // in the order stored, so a repeated number adds a line here instead of replacing the first.
    for (unsigned row : {18u, 23u, 116u, 103u, 24u, 25u, 126u, 117u}) {
        S(3, row, ("f1-" + std::to_string(row)).c_str());
        S(3, row, ("f2-" + std::to_string(row)).c_str());
    }
    S(3, 136, "lib & co");
    S(2, 102, "FIN");
    // The context text keeps its ampersand and angle brackets as they are, whereas the parameter
    // stored just before it, "lib & co", is expected as "lib AND co".
    StoreContexte("ctx", "some text & <more>");
    S(2, 13, "DEBUT");
    // These five values are expected twice: as parameters of card 13 and, padded to 30, in the
    // memo block at the top of the file. Cards 11 and 12 feed the VIN and KM lines of the vehicle
    // block in the same way.
    S(3, 39, "Bay 3");
    S(3, 40, "22/12/2026");
    S(3, 41, "Jean");
    S(3, 6, "Tavo");
    S(3, 42, "AB-123-CD");
    S(2, 13, "FIN");
    S(2, 10, "DEBUT");
    // A card is open and the text is not a bracket word, so this sets the caller of card 10 and
    // opens no card of kind 1.
    S(2, 1, "caller");
    S(3, 37, "Name");
    S(3, 38, "Dupont");
    S(2, 10, "FIN");
    S(1, 7, "FIN");
    S(2, 1, "DEBUT"); // left open: not in the document
    S(3, 1, "lost.sgml");
    EndTrace(1);

    const std::string date = "5/3/2007 9:7:3";
    // Lines follow the order of the document format, not the order of the calls: SOURCE_LIBELLES
    // was stored after the eight repeated rows but stands before them.
    std::string faults = AttributeLine("FAMILY", "ENGINE") + AttributeLine("CALCULO", "ECU1") +
                         AttributeLine("NBDEF", "2") + AttributeLine("HASJDD", "0") +
                         AttributeLine("SOURCE_LIBELLES", "lib AND co");
    for (const char* tag : {"DEFCODE", "DEFCARACT", "PCODE", "LIBELLE", "HASVA", "ISDISTANT",
                            "ISPERMANENT", "ISNONREPERTORIE"}) {
        static const std::map<std::string, int> row{
            {"DEFCODE", 18}, {"DEFCARACT", 23}, {"PCODE", 116},       {"LIBELLE", 103},
            {"HASVA", 24},   {"ISDISTANT", 25}, {"ISPERMANENT", 126}, {"ISNONREPERTORIE", 117}};
        faults += AttributeLine(tag, "f1-" + std::to_string(row.at(tag)));
        faults += AttributeLine(tag, "f2-" + std::to_string(row.at(tag)));
    }
    faults += AttributeLine("COMTRAME", "frame-C");

    const std::string expected =
        kProlog + "<INFO>\n" + MemoBlock("Bay 3", "22/12/2026", "Jean", "Tavo", "AB-123-CD") +
        VersionBlock("2.1", "21.00") + WorkplaceBlock(workplace) + CustomerBlock() +
        VehicleBlock("", "QZWAB000012345678", "", "123456") + "</INFO>\n\n" +
        "<COMMAND NAME=\"7\">\n" +
        Card(1, date,
             AttributeLine("SGMLFILE", "menu.sgml") + AttributeLine("ITEMSELECT", "3") +
                 AttributeLine("ITEMTITLE", "Title") + AttributeLine("PHRASETHESAUR", "P1") +
                 AttributeLine("KEYPRESS", "13") + AttributeLine("COMTRAME", "frame-A") +
                 AttributeLine("COMTRAME", "frame-B")) +
        Card(11, date, AttributeLine("VIN", "QZWAB000012345678")) +
        Card(12, date, AttributeLine("KM", "123456")) + Card(102, date, faults) +
        "<CONTEXT NAME=\"ctx\">some text & <more></CONTEXT>\n\n" +
        Card(13, date,
             AttributeLine("PLACE", "Bay 3") + AttributeLine("DATE", "22/12/2026") +
                 AttributeLine("OPERATOR", "Jean") + AttributeLine("VEHICLE", "Tavo") +
                 AttributeLine("REGISTRATION", "AB-123-CD")) +
        "<CARD NAME=\"10\" CALLER=\"caller\" RECIPIENT=\"\" DATE_HOUR=\"" + date +
        "\">\n<PARAM>\n" + AttributeLine("NAME", "Name") + AttributeLine("VALUE", "Dupont") +
        "</PARAM>\n<STATUS></STATUS>\n<STATUS></STATUS>\n</CARD>\n" + "</COMMAND>\n\n" +
        "</SESMARK>";
    EXPECT_EQ(Trace(1), expected);

    // Ending the first session adds two sections to the settings file and leaves the existing one
    // as it was; both the last slot used and the history entry are 1.
    EXPECT_EQ(ReadFile(tool.Path("Kelvamo.ini")), "[InfoTrace]\nVersion=2.1\n\n"
                                                  "[FichierFIFO]\nLastSaved=1\n\n"
                                                  "[JDD]\nLastSaved=1\nHisto1=1\n");
    EXPECT_EQ(g_pTraceManager->GetMode(), 0);
    EXPECT_EQ(g_pTraceManager->GetTrFile(), nullptr);
    // After EndTrace nothing of the session may remain in the shared state: mode 0, no trace file
    // and no information block in any place.
    for (InfoBlockIndex index : InfoBlocks::kDocumentOrder)
        EXPECT_EQ(g_InfoBlocks.Get(index), nullptr) << index;
}

// The blocks are written while their values are still unknown and filled in later at the same
// place, so a value must not change their length. A VIN of 40 characters exceeds its field of 30,
// and the KM text holds two characters that markup reserves. The header ends 7 + 308 + 115 + 667 +
// 966 + 191 = 2254 characters after the prolog, before EndTrace and after it.
TEST_F(Recording, HeaderBlocksKeepTheirLengthsWhateverTheValues) {
    NewTrace();
    SetVIN(std::string(40, 'V'));
    SetKM("1&2<3");
    S(9, 0, nullptr);
    const std::string placeholder = Trace(1);
    EndTrace(1);
    const std::string final = Trace(1);
    // Header: prolog, <INFO>, 308 + 115 + 667 + 966 + 191, </INFO>.
    const std::size_t headerEnd = kProlog.size() + 7 + 308 + 115 + 667 + 966 + 191;
    EXPECT_EQ(final.substr(headerEnd, 9), "</INFO>\n\n");
    EXPECT_EQ(placeholder.substr(headerEnd, 9), "</INFO>\n\n");
    // EndTrace may add the 10 characters of the closing tag and nothing else.
    EXPECT_EQ(final.size(), placeholder.size() + std::string("</SESMARK>").size());
}

// Whether a command is written as an opening or a closing line depends on the phase at the time of
// writing. The queued command goes out together with the FIN that follows, so both become closing
// lines and the body ends with two of them. Kind 54 is expected under the number 0.
TEST_F(Recording, CommandBracketsFollowThePhase) {
    NewTrace();
    S(1, 7, "DEBUT");
    S(1, 7, "FIN");
    S(1, 54, "DEBUT");
    S(1, 3, "other"); // queued, written with the next write
    S(1, 9, "FIN");
    EndTrace(1);
    const std::string t = Trace(1);
    const std::string body = t.substr(t.find("</INFO>\n\n") + 9);
    EXPECT_EQ(body, "<COMMAND NAME=\"7\">\n</COMMAND>\n\n<COMMAND NAME=\"0\">\n</COMMAND>\n\n"
                    "</COMMAND>\n\n</SESMARK>");
}

// Types without a meaning here, a FIN with no open card and a parameter with no card to take it
// must leave the file byte for byte as it was.
TEST_F(Recording, RequestsThatLackSomethingChangeNothing) {
    NewTrace();
    const std::string before = Trace(1);
    for (unsigned type : {0u, 4u, 5u, 11u, 12u, 1000u})
        S(type, 1, "DEBUT");
    S(2, 11, "FIN"); // no open card
    S(3, 50, "VIN without card");
    EXPECT_EQ(Trace(1), before);
    EndTrace(1);
}

// A null text still produces its element: a SGMLFILE line with an empty value, and a context whose
// name and text are both empty.
TEST_F(Recording, NullTextsReadAsEmpty) {
    NewTrace();
    S(2, 1, "DEBUT");
    S(3, 1, nullptr);
    S(2, 1, "FIN");
    StoreContexte(nullptr, nullptr);
    EndTrace(1);
    const std::string t = Trace(1);
    EXPECT_NE(t.find(AttributeLine("SGMLFILE", "")), std::string::npos);
    EXPECT_NE(t.find("<CONTEXT NAME=\"\"></CONTEXT>\n\n"), std::string::npos);
}

struct FrameCase {
    const char* name;
    std::vector<std::size_t> sizes; // frames stored before the card opens
    std::size_t kept;               // how many reach the card
};

class FrameLimits : public Recording, public ::testing::WithParamInterface<FrameCase> {};

// Each frame consists of one repeated letter that changes from frame to frame, so a lost or
// swapped frame shows in the comparison. The frames are read from the card while it is still open;
// each is followed by a # sign. The kept ones are expected to be the first of the list.
TEST_P(FrameLimits, AdmitsFramesWithinTheLimits) {
    const FrameCase& c = GetParam();
    NewTrace();
    for (std::size_t i = 0; i < c.sizes.size(); ++i)
        S(3, 100, std::string(c.sizes[i], static_cast<char>('a' + i % 26)).c_str());
    S(2, 1, "DEBUT");
    std::string frames;
    g_pTraceManager->GetCurElmt()->GetParam()->GetAttribut(100, frames);
    std::string expected;
    for (std::size_t i = 0; i < c.kept; ++i)
        expected += std::string(c.sizes[i], static_cast<char>('a' + i % 26)) + "#";
    EXPECT_EQ(frames, expected);
    EndTrace(1);
}

// Two limits apply. By number, 51 frames fit and the 52nd is refused. By size, a single frame of
// 29961 characters fits and one of 29962 does not. Once a frame has been refused for its size,
// even two frames of 5 characters are turned away until a card opens.
INSTANTIATE_TEST_SUITE_P(
    Frames, FrameLimits,
    ::testing::Values(FrameCase{"fifty_one_kept", std::vector<std::size_t>(51, 10), 51},
                      FrameCase{"fifty_second_refused", std::vector<std::size_t>(53, 10), 51},
                      FrameCase{"exactly_30000", {29961}, 1},
                      FrameCase{"one_past_30000", {29962}, 0},
                      FrameCase{"refused_until_next_card", {29962, 5, 5}, 0},
                      FrameCase{"empty_frame_ignored", {0}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Opening card 1 empties the buffer and lifts the refusal, so "kept" is accepted and goes to card
// 14, the next one opened. The second overflow is left standing when the session ends, to show
// that NewTrace clears the full mark as well.
TEST_F(Recording, OverflowEndsWithTheNextCardAndTheNextSession) {
    NewTrace();
    S(3, 100, std::string(29962, 'x').c_str()); // refused: the buffer is full now
    S(3, 100, "refused");
    S(2, 1, "DEBUT");
    S(3, 100, "kept");
    S(2, 14, "DEBUT");
    std::string frames;
    g_pTraceManager->GetCurElmt()->GetParam()->GetAttribut(100, frames);
    EXPECT_EQ(frames, "kept#");
    S(3, 100, std::string(29962, 'x').c_str());
    EXPECT_EQ(g_pTraceManager->GetComTrameFull(), 1);
    EndTrace(1);
    NewTrace();
    EXPECT_EQ(g_pTraceManager->GetComTrameFull(), 0);
    S(3, 100, "next session");
    S(2, 1, "DEBUT");
    g_pTraceManager->GetCurElmt()->GetParam()->GetAttribut(100, frames);
    EXPECT_EQ(frames, "next session#");
    EndTrace(1);
}

// The text starts as "unset" so that an empty result proves that the card answered with no frames,
// instead of not answering. The frame stored after EndTrace must not stay in the shared buffer,
// where the next session would find it.
TEST_F(Recording, FramesOutsideARecordingAreIgnored) {
    S(3, 100, "before");
    NewTrace();
    S(2, 1, "DEBUT");
    std::string frames = "unset";
    g_pTraceManager->GetCurElmt()->GetParam()->GetAttribut(100, frames);
    EXPECT_EQ(frames, "");
    EndTrace(1);
    S(3, 100, "after");
    EXPECT_TRUE(g_ComTrames.empty());
}

// Closing a card of some of these kinds passes its values on to an information block, and before a
// recording there are no blocks. The calls must come through that, and the recording started
// afterwards must still get slot 1.
TEST_F(Recording, CardsClosedBeforeARecordingFindNoBlockAndDoNotCrash) {
    for (unsigned kind : {3u, 4u, 9u, 10u, 11u, 12u, 13u}) {
        S(2, kind, "DEBUT");
        S(2, kind, "FIN");
    }
    S(2, 13, "DEBUT");
    S(3, 39, "ignored: not recording");
    S(2, 13, "FIN");
    EndTrace(0); // no trace file: does what it can, writes nothing
    EXPECT_EQ(g_pTraceManager->GetTrFile(), nullptr);
    NewTrace();
    EndTrace(1);
    EXPECT_TRUE(FileExists(tool.Histo() + "trace1.xml"));
}

// The second NewTrace does not finish the first trace: slot 1 stays without its closing tag and
// the new session takes slot 2. Card 14 must be found there and card 1 must not.
TEST_F(Recording, NewTraceWhileRecordingReleasesTheOpenTrace) {
    NewTrace();
    S(2, 1, "DEBUT");
    S(2, 1, "FIN");
    NewTrace();
    S(2, 14, "DEBUT");
    S(2, 14, "FIN");
    EndTrace(1);
    EXPECT_EQ(Trace(1).find("</SESMARK>"), std::string::npos); // cut short, as by a crash
    EXPECT_NE(Trace(2).find("<CARD NAME=\"14\""), std::string::npos);
    EXPECT_EQ(Trace(2).find("<CARD NAME=\"1\""), std::string::npos);
}

// The queued command goes out when the trace ends. No FIN came before it, so it is written as a
// second opening line, and the closing tag still has to be the last text in the file.
TEST_F(Recording, PendingElementsAreWrittenBeforeTheEpilogue) {
    NewTrace();
    S(1, 5, "DEBUT");
    S(1, 5, "queued"); // waits for the next write
    EndTrace(1);
    const std::string t = Trace(1);
    ASSERT_GE(t.size(), 10u);
    EXPECT_EQ(t.substr(t.size() - 10), "</SESMARK>");
    EXPECT_NE(t.find("<COMMAND NAME=\"5\">\n<COMMAND NAME=\"5\">\n</SESMARK>"), std::string::npos);
}

// Only the exact words open and close: a text that merely begins like one, or
// is one in other letters, is a value (here the open card's caller), and a
// command with such a text waits for the next write like any other.
TEST_F(Recording, OnlyTheExactBracketWordsOpenAndClose) {
    NewTrace();
    // The file is read again on each call, so the count shows what has been written so far and
    // leaves out what is still queued.
    const auto Count = [&](const std::string& what) {
        const std::string trace = Trace(1);
        int n = 0;
        for (std::size_t at = trace.find(what); at != std::string::npos;
             at = trace.find(what, at + 1))
            ++n;
        return n;
    };
    const std::string kCommand = "<COMMAND NAME=\"5\">";
    const std::vector<std::string> words = {"DEBU", "DEBUTX", "debut", "FI",
                                            "FINI", "fin",    " FIN",  ""};
    for (const std::string& word : words) {
        S(2, 14, "DEBUT");
        S(2, 1, word.c_str());
        S(2, 14, "FIN");
        EXPECT_EQ(Count("<CARD NAME=\"14\" CALLER=\"" + word + "\""), 1) << "'" << word << "'";
        // The count is taken after the card of this round, whose write also brought out the
        // command queued in the round before. If the count then stays the same across the Store
        // call, the new command is waiting.
        const int commands = Count(kCommand);
        S(1, 5, word.c_str());
        EXPECT_EQ(Count(kCommand), commands) << "'" << word << "'";
    }
    EXPECT_EQ(Count("<CARD NAME=\"14\""), static_cast<int>(words.size()));
    S(1, 5, "DEBUT");
    // The last DEBUT writes the command still queued from the final word and then its own: eight
    // waiting commands and one opening make nine.
    EXPECT_EQ(Count(kCommand), static_cast<int>(words.size()) + 1);
    EndTrace(1);
}

// A recording killed between two Store calls keeps everything handed over
// before the kill: every write reaches the file at once.
// A card written is kept and handed out again for the next card of its kind:
// for every kind, a card after a full one of the same kind (every attribute
// number, caller, recipient, statuses, frames) is written exactly as the same
// card opened first in a session of its own.
TEST_F(Recording, ACardCarriesNothingOfAnEarlierCardOfItsKind) {
    // A history of one: every session's trace is slot 1.
    tool.Write("Kelvamo.ini", "[InfoTrace]\nVersion=2.1\n[FichierFIFO]\nFifoLength=1\n");
    tool.Reattach();
    // Takes everything from the last card to the end of the file, so the closing lines are
    // compared too.
    const auto LastCard = [&] {
        const std::string trace = Trace(1);
        const std::size_t at = trace.rfind("<CARD ");
        return at == std::string::npos ? std::string() : trace.substr(at);
    };
    // Sets one frame and one parameter and leaves the rest alone, so a value left over from the
    // full card before it would show up in the text.
    const auto Sparse = [](unsigned kind) {
        S(3, 100, "frame-sparse");
        S(2, kind, "DEBUT");
        S(3, 12, "v12");
        S(2, kind, "FIN");
    };
    std::vector<unsigned> kinds;
    for (unsigned k = 1; k <= 20; ++k)
        kinds.push_back(k);
    for (unsigned k = 100; k <= 141; ++k)
        kinds.push_back(k);
    for (unsigned kind : kinds) {
        NewTrace();
        Sparse(kind);
        EndTrace(1);
        const std::string alone = LastCard();

        NewTrace();
        for (int f = 0; f < 3; ++f)
            S(3, 100, ("frame-full-" + std::to_string(f)).c_str());
        S(2, kind, "DEBUT");
        for (unsigned n = 1; n <= 4; ++n)
            S(2, n, ("card-" + std::to_string(n)).c_str());
        // Number 100 is left out because it would store a frame for the next card. The sparse card
        // would then rightly hold a frame that its counterpart lacks, and the comparison would
        // fail for the wrong reason.
        for (unsigned n = 1; n <= 200; ++n)
            if (n != 100)
                S(3, n, ("value-" + std::to_string(n)).c_str());
        S(2, kind, "FIN");
        Sparse(kind);
        EndTrace(1);
        EXPECT_EQ(LastCard(), alone) << "kind " << kind;
    }
}

// Every element handed over is one write of its whole text, whatever the
// reservation of room ahead adds: a kill loses nothing handed over.
TEST_F(Recording, EachElementHandedOverIsOneWrite) {
    NewTrace();
    FaultEnv::ClearFaults();
    S(1, 7, "DEBUT");
    constexpr int kCards = 300;
    const std::string frame(2000, 'F');
    for (int i = 0; i < kCards; ++i) {
        for (int f = 0; f < 4; ++f)
            S(3, 100, frame.c_str());
        S(2, 105, "DEBUT");
        S(3, 31, "1 rpm");
        S(2, 105, "FIN");
        EXPECT_EQ(FaultEnv::Calls(FaultEnv::Op::Write), 2 + i) << i;
    }
    StoreContexte("ECU", "context");
    S(1, 7, "FIN");
    EXPECT_EQ(FaultEnv::Calls(FaultEnv::Op::Write), kCards + 3);
    EndTrace(1);
}

// The seed is fixed, so each run uses the same card counts, between 1 and 40. The history length
// of 100 leaves room for all six rounds, each of which is expected in a slot of its own.
TEST_F(Recording, KilledRecordingKeepsEveryElementHandedOver) {
    tool.Write("Kelvamo.ini", "[InfoTrace]\nVersion=2.1\n[FichierFIFO]\nFifoLength=100\n");
    std::mt19937 random(20261222);
    for (int round = 0; round < 6; ++round) {
        const int cards = 1 + static_cast<int>(random() % 40);
        int done[2];
        ASSERT_EQ(pipe(done), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child records, reports through the pipe once its last card is closed, and then
        // waits. It must not leave by a normal exit, because clean-up at that point could write
        // what the kill is meant to cut off.
        if (child == 0) {
            close(done[0]);
            NewTrace();
            for (int i = 0; i < cards; ++i) {
                S(2, 105, "DEBUT");
                S(3, 31, ("value " + std::to_string(i)).c_str());
                S(2, 105, "FIN");
            }
            char c = 'x';
            (void)!write(done[1], &c, 1);
            pause(); // killed here, between two calls
            _exit(0);
        }
        // The parent gives up its own writing end first. If the child died early, the read would
        // then return 0 and fail the assertion instead of blocking forever.
        close(done[1]);
        char c;
        ASSERT_EQ(read(done[0], &c, 1), 1);
        close(done[0]);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));

        const std::string name = "trace" + std::to_string(round + 1) + ".xml";
        CTrFile reader(tool.Histo(), name, TraceStream::kRead);
        int blocks = 0, cardsRead = 0;
        while (auto element = reader.ReadElement(0)) {
            // Types from 6 up are the information blocks, five in each trace; type 2 is a card.
            // The number in each card's value must match its position, which shows that none was
            // lost or written out of order.
            if (element->GetType() >= 6)
                ++blocks;
            else if (element->GetType() == 2) {
                std::string v;
                element->GetParam()->GetAttribut(31, v);
                EXPECT_EQ(v, "value " + std::to_string(cardsRead));
                ++cardsRead;
            }
        }
        EXPECT_EQ(blocks, 5);
        EXPECT_EQ(cardsRead, cards);
        const std::string text = ReadFile(tool.Histo() + name);
        EXPECT_EQ(text.find("</SESMARK>"), std::string::npos);
        EXPECT_EQ(text.substr(kProlog.size() + 7 + 308 + 115 + 667 + 966 + 191, 9), "</INFO>\n\n");
    }
}

} // namespace
