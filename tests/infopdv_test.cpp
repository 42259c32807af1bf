// The point-of-sale record: loading and saving "infopdv.xml", and writing its
// address part into the workplace block of a stored trace.
#include "FaultEnv.h"
#include "TestSupport.h"

#include "TrManage/CTrFile.h"
#include "TrManage/CTrMngr.h"
#include "TrManage/Globals.h"
#include "TrManage/LocalTime.h"
#include "TrManage/TraceLineRewriter.h"
#include "platform/FileOps.h"

#include <sesmark/InfoPointDeVente.h>
#include <sesmark/sesmark.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <ctime>
#include <sstream>
#include <vector>

namespace {

const std::string kFixtures = std::string(SESMARK_TEST_FIXTURES) + "/info/";

// 5 March 2007 09:04:07, local time.
std::time_t March5th2007() {
    return LocalTimeOf(2007, 3, 5, 9, 4, 7);
}

// Splits at line feeds and drops them, so a missing line feed at the very end goes unseen by a
// comparison of lines. A CR would stay in its line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Gives a value as a workplace line holds it: cut or padded to 30 characters. The address is not
// passed through here, because a rewrite keeps a longer one whole.
std::string Width30(const std::string& text) {
    std::string v = text.substr(0, 30);
    v.resize(30, ' ');
    return v;
}

class PointOfSale : public ::testing::Test {
protected:
    // The replaced clock and the planned faults outlast a test object, so they are reset here,
    // which also runs when an ASSERT has ended the test early.
    void TearDown() override {
        SetClockForTests({});
        FaultEnv::ClearFaults();
    }
    std::string File() const { return tool.Path("infopdv.xml"); }

    TempToolDir tool;
};

// Sets every field to a value of its own, as the round trip expects it back.
void FillEveryField(InfoPointDeVente& r) {
    r.SetClientCode("C0042");
    r.SetCountry("FR");
    r.SetLanguage("fr");
    r.SetClientType("AGENT");
    r.SetCorporateName("Garage du Pont");
    r.SetAddress("12 rue Haute");
    r.SetZipCode("69001");
    r.SetPOBox("BP 7");
    r.SetCity("Lyon");
    r.SetInterlocutor("M. Martin");
    r.SetPrefixNumberCountry("+33");
    r.SetPhoneNumber("0472000001");
    r.SetFaxNumber("0472000002");
    r.SetEmail("garage@pont.fr");
    r.SetDeviceType(3);
    r.SetOptionImprimante(1);
    r.SetOptionClavier(1);
    r.SetIdentifiantPC("PC-17");
    r.SetVersionLevel("21.00");
    r.SetModemType("USB");
    r.SetInitDorrant("ATZ");
    r.SetPhoneNumberVoiceDorrant("0800000001");
    r.SetPhoneNumberDataDorrant("0800000002");
    r.SetSAVBrenix("SAV Nord");
    r.SetPhoneNumberSAVBrenix("0800000003");
    r.SetVersionFirmwareQZ("QZ 4.2");
    r.SetPPISerialNumber("PPI-998");
    r.SetPPIDate("01/02/2006");
    r.SetTelephoneTech("0600000000");
}

// The file written for FillEveryField's values on 5 March 2007 at 09:04:07.
const char* const kSavedFile = "<DateModif>20070305</DateModif>\n"
                               "<HeureModif>090407</HeureModif>\n"
                               "<CodeClient>C0042</CodeClient>\n"
                               "<Pays>FR</Pays>\n"
                               "<Langue>fr</Langue>\n"
                               "<TypeClient>AGENT</TypeClient>\n"
                               "<RaisonSociale>Garage du Pont</RaisonSociale>\n"
                               "<Adresse>12 rue Haute</Adresse>\n"
                               "<CodePostal>69001</CodePostal>\n"
                               "<BoitePostale>BP 7</BoitePostale>\n"
                               "<Ville>Lyon</Ville>\n"
                               "<Interlocuteur>M. Martin</Interlocuteur>\n"
                               "<PrefixeInternational>+33</PrefixeInternational>\n"
                               "<TelephoneCT>0472000001</TelephoneCT>\n"
                               "<FaxCT>0472000002</FaxCT>\n"
                               "<Email>garage@pont.fr</Email>\n"
                               "<TypeAppareil>3</TypeAppareil>\n"
                               "<OptionImprimante>1</OptionImprimante>\n"
                               "<OptionClavier>1</OptionClavier>\n"
                               "<IdentifiantPC>PC-17</IdentifiantPC>\n"
                               "<NiveauVersion>21.00</NiveauVersion>\n"
                               "<TypeModem>USB</TypeModem>\n"
                               "<InitDorrant>ATZ</InitDorrant>\n"
                               "<TelHTDorrant>0800000001</TelHTDorrant>\n"
                               "<TelDorrant>0800000002</TelDorrant>\n"
                               "<SAVBrenix>SAV Nord</SAVBrenix>\n"
                               "<TelSAVBrenix>0800000003</TelSAVBrenix>\n"
                               "<VersionFirmwareCarteQZ>QZ 4.2</VersionFirmwareCarteQZ>\n"
                               "<PPISerialNumber>PPI-998</PPISerialNumber>\n"
                               "<PPIDate>01/02/2006</PPIDate>\n"
                               "<TelephoneTech>0600000000</TelephoneTech>\n";

TEST_F(PointOfSale, ConstructionTakesVersionAndModemFromTheTool) {
    // The version and modem in this file are there to be overruled: the constructor loads the file
    // and then takes both from the tool's own files.
    tool.Write("infopdv.xml", "<Ville>Lyon</Ville>\n<NiveauVersion>1.0</NiveauVersion>\n"
                              "<TypeModem>OLD</TypeModem>\n");
    tool.Write("version.txt", "VSOFT=21.00\nVSOFTVISU=CD 21.00\n");
    tool.Write("tele.ini", "[TELE_ASSISTANCE]\nINTERFACE=GSM-MODEM\n");
    // Constructed after the three files are written, since it reads them at this point.
    InfoPointDeVente r;
    EXPECT_EQ(r.GetFilePath(), File());
    EXPECT_EQ(r.EstVide(), 0);
    EXPECT_EQ(r.GetCity(), "Lyon");
    // The value comes from VSOFTVISU, not from VSOFT, which is why the two differ in version.txt.
    EXPECT_EQ(r.GetVersionLevel(), "CD 21.00");
    EXPECT_EQ(r.GetModemType(), "GSM-"); // at most 4 characters
}

TEST_F(PointOfSale, WithoutItsFilesTheRecordIsEmpty) {
    InfoPointDeVente r;
    EXPECT_EQ(r.EstVide(), 1);
    // A file that cannot be found gives 0 and leaves the record empty.
    EXPECT_EQ(r.Charger_(tool.Path("missing.xml")), 0);
    EXPECT_EQ(r.EstVide(), 1);
    for (const std::string* text :
         {&r.GetClientCode(), &r.GetCity(), &r.GetCorporateName(), &r.GetVersionLevel(),
          &r.GetModemType(), &r.GetTelephoneTech(), &r.GetPPIDate()})
        EXPECT_EQ(*text, "");
    EXPECT_EQ(r.GetDeviceType(), 0);
    EXPECT_EQ(r.GetOptionImprimante(), 0);
    EXPECT_EQ(r.GetOptionClavier(), 0);
}

TEST_F(PointOfSale, LoadingKeepsValidLinesAndIgnoresTheRest) {
    InfoPointDeVente r;
    // The answer is 1 although the file holds lines that are ignored: a bad line costs its own
    // value and does not fail the load.
    ASSERT_EQ(r.Charger_(kFixtures + "infopdv_lines.xml"), 1);
    EXPECT_EQ(r.EstVide(), 0);
    EXPECT_EQ(r.GetCity(), "Lyon");
    EXPECT_EQ(r.GetCountry(), "");    // closed by the tag of another key
    EXPECT_EQ(r.GetLanguage(), "");   // nor does the closing tag's key take it
    EXPECT_EQ(r.GetClientCode(), ""); // no ">"
    EXPECT_EQ(r.GetOptionImprimante(), 1);
    EXPECT_EQ(r.GetOptionClavier(), 0);
    EXPECT_EQ(r.GetDeviceType(), 7);
    EXPECT_EQ(r.GetCorporateName(), "Garage du Pont");
    EXPECT_EQ(r.GetEmail(), ""); // a line must begin with its "<"
    EXPECT_EQ(r.GetPhoneNumber(), "0472000000");
}

TEST_F(PointOfSale, MalformedLinesAreIgnoredWithoutReadingPastThem) {
    // Each line is followed by a valid one, which must still be read.
    const char* const malformed[] = {
        "<",
        ">",
        "<>",
        "<Ville>",
        "<Ville>Paris",
        "<Ville>Paris<",
        "<Ville>Paris</",
        "<Ville>Paris</Ville",
        "<Ville>Paris</Villes>",
        "x<Ville>Paris</Ville>",
        ">Paris<Ville",
        "</>",

        "",
    };
    for (const char* line : malformed) {
        SCOPED_TRACE(line);
        // The valid second line shows that the reader resumes at the next line and does not search
        // on for the missing ">" or closing tag.
        tool.Write("lines.xml", std::string(line) + "\n<Pays>FR</Pays>\n");
        InfoPointDeVente r;
        ASSERT_EQ(r.Charger_(tool.Path("lines.xml")), 1);
        EXPECT_EQ(r.GetCity(), "");
        EXPECT_EQ(r.GetCountry(), "FR");
    }
    // A CRLF file reads like an LF file; a last line without line end counts.
    tool.Write("crlf.xml", "<Ville>Lyon</Ville>\r\n<Pays>FR</Pays>");
    InfoPointDeVente r;
    ASSERT_EQ(r.Charger_(tool.Path("crlf.xml")), 1);
    // The CR before the line feed must not keep the closing tag from matching.
    EXPECT_EQ(r.GetCity(), "Lyon");
    EXPECT_EQ(r.GetCountry(), "FR");
}

TEST_F(PointOfSale, AVeryLongValueDoesNotStopTheReading) {
    // Far longer than an ordinary line. The fields after it, a text, a number and the last key of
    // the file, show that the reading stays in step with the lines.
    const std::string address(10000, 'a');
    tool.Write("long.xml", "<Adresse>" + address +
                               "</Adresse>\n<Ville>Lyon</Ville>\n"
                               "<TypeAppareil>4</TypeAppareil>\n"
                               "<TelephoneTech>06</TelephoneTech>\n");
    InfoPointDeVente r;
    ASSERT_EQ(r.Charger_(tool.Path("long.xml")), 1);
    EXPECT_EQ(r.GetAddress(), address);
    EXPECT_EQ(r.GetCity(), "Lyon");
    EXPECT_EQ(r.GetDeviceType(), 4);
    EXPECT_EQ(r.GetTelephoneTech(), "06");
}

TEST_F(PointOfSale, SaveWritesEveryFieldInOrderWithTheDateAndTime) {
    SetClockForTests(March5th2007);
    InfoPointDeVente r;
    // Filled beforehand to show that DateHeure replaces the contents instead of appending to them.
    std::string date = "x", time = "x";
    r.DateHeure(date, time);
    EXPECT_EQ(date, "20070305");
    EXPECT_EQ(time, "090407");

    // Follows the construction, which sets the version and modem itself and would otherwise leave
    // its own values in the file.
    FillEveryField(r);
    r.SauveGarder();
    EXPECT_EQ(ReadFile(File()), kSavedFile);

    // Every field comes back, the two the constructor replaces included.
    InfoPointDeVente back;
    // The constructor has already loaded this file but then replaced the version and modem. A
    // second, explicit load brings back the two saved values.
    ASSERT_EQ(back.Charger_(File()), 1);
    // Saving again under the same fixed clock compares all the fields at once: a field lost or
    // swapped in loading would change the file.
    back.SauveGarder();
    EXPECT_EQ(ReadFile(File()), kSavedFile);
    // The date comes first, then one blank, then the serial number.
    EXPECT_EQ(back.GetPPISerialDate(), "01/02/2006 PPI-998");
    EXPECT_EQ(back.GetVersionLevel(), "21.00");
    EXPECT_EQ(back.GetModemType(), "USB");
}

// A "<" cannot stand in a value of the file (a value ends at its first "<"):
// it is stored as "&lt;", and every value reads back as it was saved. An "&"
// is written as it is unless it would read back as "&lt;" or "&amp;".
TEST_F(PointOfSale, EveryValueReadsBackAsSaved) {
    // The "&" of a value that already reads "&lt;" is written as "&amp;", giving "&amp;lt;", so
    // loading yields the original text and not "<". In "a&ltb &am" neither sequence is complete,
    // so nothing is changed.
    struct Case {
        const char* value;
        const char* line;
    } cases[] = {
        {"A<B", "<Ville>A&lt;B</Ville>"},
        {"<<", "<Ville>&lt;&lt;</Ville>"},
        {"X&Y", "<Ville>X&Y</Ville>"},
        {"&lt;", "<Ville>&amp;lt;</Ville>"},
        {"&amp;", "<Ville>&amp;amp;</Ville>"},
        {"a&ltb &am", "<Ville>a&ltb &am</Ville>"},
        {"</Ville>", "<Ville>&lt;/Ville></Ville>"},
        {"1 > 0", "<Ville>1 > 0</Ville>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        {
            InfoPointDeVente r;
            r.SetCity(c.value);
            r.SauveGarder();
        }
        const std::vector<std::string> lines = Lines(ReadFile(File()));
        // Looks for the complete line, so that a value merely containing the expected text does
        // not pass.
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end());
        // The constructor loads the file just saved, and the city is not among the fields it
        // replaces afterwards.
        InfoPointDeVente back;
        EXPECT_EQ(back.GetCity(), c.value);
    }
}

TEST_F(PointOfSale, LineTexts) {
    InfoPointDeVente r;
    // The text has no line end of its own.
    EXPECT_EQ(r.ecrit_string("Ville", "Lyon"), "<Ville>Lyon</Ville>");
    EXPECT_EQ(r.ecrit_string("Ville", ""), "<Ville></Ville>");
    EXPECT_EQ(r.ecrit_int("TypeAppareil", -12), "<TypeAppareil>-12</TypeAppareil>");
    // The separating blank is there even with nothing on either side of it.
    EXPECT_EQ(r.GetPPISerialDate(), " "); // both parts empty
}

TEST_F(PointOfSale, AFailedSaveLeavesTheOldFile) {
    SetClockForTests(March5th2007);
    InfoPointDeVente r;
    FillEveryField(r);
    // This good save is the file that each failed one below has to leave alone.
    r.SauveGarder();
    r.SetCity("Paris");
    // One failure for each stage of a save. The old text survives even a failed write, so the new
    // text must not be written over it directly.
    for (FaultEnv::Op op : {FaultEnv::Op::Open, FaultEnv::Op::Write, FaultEnv::Op::Rename}) {
        FaultEnv::FailNth(op, 1);
        r.SauveGarder();
        // Cleared before the check, so that a fault still pending cannot hit the reading of the
        // file.
        FaultEnv::ClearFaults();
        EXPECT_EQ(ReadFile(File()), kSavedFile);
    }
}

TEST_F(PointOfSale, CleaningTouchesOnlyTheFieldsWrittenIntoTraces) {
    InfoPointDeVente r;
    r.SetCorporateName("Dupont & Fils");
    // The "&" becomes "AND" with no blanks added, so "A&B" turns into "AANDB"; the name above
    // keeps the blanks it already had.
    r.SetVersionFirmwareQZ("A&B");
    r.SetEmail("a&b@c.fr");
    r.SetInitDorrant("AT&F");
    r.cleanData();
    EXPECT_EQ(r.GetCorporateName(), "Dupont AND Fils");
    EXPECT_EQ(r.GetVersionFirmwareQZ(), "AANDB");
    EXPECT_EQ(r.GetEmail(), "a&b@c.fr");
    EXPECT_EQ(r.GetInitDorrant(), "AT&F");
}

class TraceRewrite : public PointOfSale {
protected:
    // Records a short trace with a context note after the header that looks
    // like a workplace line; returns its path.
    std::string Record() {
        NewTrace();
        // Read before EndTrace, while the manager still has a current trace.
        const std::string path = g_pTraceManager->CurrentTracePath();
        StoreContexte("note", "\nCITY=\"Nowhere\"\n");
        // The trace has to be ended here, because a rewrite refuses the trace that is being
        // recorded.
        EndTrace(1);
        return path;
    }

    static void Fill(InfoPointDeVente& r) {
        // Its 12 characters leave 18 blanks up to the width of 30.
        r.SetCorporateName("GARAGE MARTI"); // 12 characters
        // 40 characters, 10 more than the usual width, to show that the address is not cut.
        r.SetAddress("1234567890123456789012345678901234567890");
        r.SetZipCode("69001");
        r.SetPOBox("BP 7");
        // The "&" shows whether the record has been cleaned: it reads "AND" after a successful
        // rewrite and stays as it is after a refused one.
        r.SetCity("Lyon & Co");
        r.SetInterlocutor("M. Martin");
        r.SetPrefixNumberCountry("+33");
        r.SetPhoneNumber("0472000001");
        r.SetFaxNumber("0472000002");
        r.SetCountry("FR");
        r.SetLanguage("fr");
        r.SetVersionFirmwareQZ("QZ 4.2");
    }
};

TEST_F(TraceRewrite, WorkplaceLinesAreReplacedAndEverythingElseKept) {
    // Written before the recording, which takes its header values from here. The trade name is to
    // be replaced, while the version and the serial parts, joined as "AB 123", must survive the
    // rewrite.
    tool.Write("ToolUser.ini", "[ToolUser]\nTradeName=OLD NAME\nSoftwareVersion=21.00\n"
                               "SerialPart1=AB\nSerialPart2=123\n");
    const std::string path = Record();
    const std::string before = ReadFile(path);
    InfoPointDeVente r;
    Fill(r);
    ASSERT_EQ(r.SauveGarder_Trace(path), 1);
    const std::string after = ReadFile(path);
    EXPECT_EQ(TemporariesBeside(path), "");

    // The name is the text before the "=", which for the first line includes the opening tag. The
    // names all end in column 24: 17 blanks and the 7 letters of ADDRESS, or 21 blanks and the 3
    // of TEL.
    struct Expected {
        const char* name;
        std::string line;
    } expected[] = {
        {"<WORKPLACE    TRADE_NAME",
         "<WORKPLACE    TRADE_NAME=\"GARAGE MARTI" + std::string(18, ' ') + "\""},
        {"ADDRESS", std::string(17, ' ') + "ADDRESS=\"1234567890123456789012345678901234567890\""},
        {"POSTCODE", std::string(16, ' ') + "POSTCODE=\"" + Width30("69001") + "\""},
        {"POSTBOX", std::string(17, ' ') + "POSTBOX=\"" + Width30("BP 7") + "\""},
        {"CITY", std::string(20, ' ') + "CITY=\"" + Width30("Lyon AND Co") + "\""},
        {"CONTACT", std::string(17, ' ') + "CONTACT=\"" + Width30("M. Martin") + "\""},
        {"INTERNATIONAL", std::string(11, ' ') + "INTERNATIONAL=\"" + Width30("+33") + "\""},
        {"TEL", std::string(21, ' ') + "TEL=\"" + Width30("0472000001") + "\""},
        {"FAX", std::string(21, ' ') + "FAX=\"" + Width30("0472000002") + "\""},
        {"COUNTRY", std::string(17, ' ') + "COUNTRY=\"" + Width30("FR") + "\""},
        {"LANGUAGE", std::string(16, ' ') + "LANGUAGE=\"" + Width30("fr") + "\""},
    };
    // Line by line: the workplace lines of the header are the standard lines,
    // every other line is as it was (the PPI lines and the note after the
    // header included).
    const std::vector<std::string> a = Lines(before), b = Lines(after);
    // An ASSERT because the loop below uses one index for both lists.
    ASSERT_EQ(a.size(), b.size());
    int replaced = 0;
    // Stays true up to the closing header line. The note's CITY line comes after it and is
    // therefore compared as a line that must not change.
    bool inHeader = true;
    for (std::size_t i = 0; i < a.size(); ++i) {
        std::string name;
        const Expected* match = nullptr;
        if (inHeader && TraceLineRewriter::NameBeforeEquals(a[i], name))
            for (const Expected& e : expected)
                if (name == e.name)
                    match = &e;
        if (match) {
            EXPECT_EQ(b[i], match->line);
            ++replaced;
        } else {
            EXPECT_EQ(b[i], a[i]);
        }
        inHeader = inHeader && a[i] != "</INFO>";
    }
    // Without this count the loop would also pass if no line had been recognised as a workplace
    // line.
    EXPECT_EQ(replaced, 11);
    // Still the value from ToolUser.ini: the firmware version set in the record does not reach
    // this line.
    EXPECT_NE(after.find("VERSIONPPI=\"" + Width30("21.00") + "\"\n"), std::string::npos);
    EXPECT_NE(after.find("NOSERIEPPI=\"" + Width30("AB 123") + "\"\n"), std::string::npos);
    EXPECT_NE(after.find("\nCITY=\"Nowhere\"\n"), std::string::npos);
    // The closing tag has 10 characters and ends the file with no line feed after it, which the
    // comparison by lines could not show.
    EXPECT_EQ(after.substr(after.size() - 10), "</SESMARK>");
    // The record was cleaned on the way.
    EXPECT_EQ(r.GetCity(), "Lyon AND Co");

    // The trace reader still reads the whole trace and the new workplace.
    CTrFile reader(tool.Histo(), path.substr(tool.Histo().size()), TraceStream::kRead);
    int elements = 0;
    std::string trade, city;
    // Asked for type 0, the reader hands out the next element of any type, and null at the end of
    // the trace.
    while (auto element = reader.ReadElement(0)) {
        ++elements;
        // 7 is the type of the workplace block. Its attributes count in line order from 0, so the
        // city, after trade name, address, postcode and box, is number 4.
        if (element->GetType() == 7) {
            element->GetAttribut(0, trade);
            element->GetAttribut(4, city);
        }
    }
    EXPECT_GE(elements, 6); // five header blocks and the note
    EXPECT_EQ(trade, "GARAGE MARTI");
    EXPECT_EQ(city, "Lyon AND Co");
}

// The workplace block of a recorded trace after a rewrite with every field
// set, byte for byte: POSTBOX, INTERNATIONAL and COUNTRY filled, an address
// longer than 30 kept whole, "&" cleaned, every other byte as it was.
TEST_F(TraceRewrite, EveryFieldSetGivesTheRewrittenTraceByteForByte) {
    // Placed straight into the trace directory without a recording, so the starting bytes are the
    // same on every run.
    tool.Write("hist/stored.xml", ReadFile(kFixtures + "workplace_recorded.xml"));
    InfoPointDeVente r;
    r.SetCorporateName("Garage Vorlane & Fils");
    r.SetAddress("Zone artisanale des Quatre Chemins, lot 7");
    r.SetZipCode("69003");
    r.SetPOBox("BP 17");
    r.SetCity("Lyon");
    r.SetInterlocutor("Helene Martin");
    r.SetPrefixNumberCountry("+33");
    r.SetPhoneNumber("0478000000");
    r.SetFaxNumber("0478000001");
    r.SetCountry("FR");
    r.SetLanguage("fr");
    r.SetVersionFirmwareQZ("QZ 4.2");
    ASSERT_EQ(r.SauveGarder_Trace(tool.Histo() + "stored.xml"), 1);
    EXPECT_EQ(ReadFile(tool.Histo() + "stored.xml"),
              ReadFile(kFixtures + "workplace_rewritten.xml"));
}

// A value with line ends or control characters, set through the record,
// reads back with blanks in their place (the record file holds one value a
// line), and a trace rewritten from it keeps every line of its workplace block.
TEST_F(TraceRewrite, ControlCharactersBecomeBlanksOnTheWayIn) {
    const std::string path = Record();
    const std::string before = ReadFile(path);
    // Counted before the rewrite: a line end surviving in a value would add to this number.
    const auto lines = std::count(before.begin(), before.end(), '\n');
    {
        InfoPointDeVente r;
        Fill(r);
        r.SetCorporateName("a\nb\x01");
        // CR, LF, tab and DEL each become one blank, so the city reads back with two blanks in the
        // middle and two at the end.
        r.SetCity("Ly\r\non\t\x7f");
        // The blanks are in place as soon as the value is set, before anything is saved.
        EXPECT_EQ(r.GetCorporateName(), "a b ");
        r.SauveGarder();
        ASSERT_EQ(r.SauveGarder_Trace(path), 1);
    }
    InfoPointDeVente back;
    // The record file keeps the blank at the end, since a value there runs up to its closing tag
    // and is not padded.
    EXPECT_EQ(back.GetCorporateName(), "a b ");
    EXPECT_EQ(back.GetCity(), "Ly  on  ");
    const std::string after = ReadFile(path);
    EXPECT_EQ(std::count(after.begin(), after.end(), '\n'), lines);
    // The three characters up to the "b" are followed by 27 blanks, the value's own last blank
    // among them, which makes 30.
    EXPECT_NE(after.find("TRADE_NAME=\"a b                           \""), std::string::npos);
}

// A refusal changes nothing: neither the trace nor the record, whose fields
// are cleaned only by a rewrite that was made.
TEST_F(TraceRewrite, RefusedForTheRecordingTraceAndAMissingOne) {
    InfoPointDeVente r;
    Fill(r);
    r.SetCorporateName("X&Y <Z>");
    // Tried before a recording starts, so this refusal can have no cause but the missing file.
    EXPECT_EQ(r.SauveGarder_Trace(tool.Histo() + "missing.xml"), -1);
    NewTrace();
    const std::string path = g_pTraceManager->CurrentTracePath();
    const std::string before = ReadFile(path);
    // The path is valid and the file exists; it is refused because the trace is still being
    // recorded.
    EXPECT_EQ(r.SauveGarder_Trace(path), -1);
    EXPECT_EQ(ReadFile(path), before);
    EndTrace(1);
    EXPECT_EQ(r.GetCorporateName(), "X&Y <Z>");
    EXPECT_EQ(r.GetCity(), "Lyon & Co");
    EXPECT_EQ(r.GetVersionFirmwareQZ(), "QZ 4.2");
}

TEST_F(TraceRewrite, AFailureLeavesTheTraceIntact) {
    const std::string path = Record();
    const std::string before = ReadFile(path);
    InfoPointDeVente r;
    Fill(r);
    // The number says which call of that kind fails. Since a rewrite answers -1 in each case, it
    // must get as far as a second open and a fortieth write.
    struct Fault {
        FaultEnv::Op op;
        int nth;
    } faults[] = {{FaultEnv::Op::Open, 1},  {FaultEnv::Op::Open, 2},   {FaultEnv::Op::Write, 1},
                  {FaultEnv::Op::Write, 5}, {FaultEnv::Op::Write, 40}, {FaultEnv::Op::Rename, 1}};
    for (const Fault& f : faults) {
        // Puts both parts of the case into one number: the operation times 100, plus which call
        // fails.
        SCOPED_TRACE(static_cast<int>(f.op) * 100 + f.nth);
        FaultEnv::FailNth(f.op, f.nth);
        EXPECT_EQ(r.SauveGarder_Trace(path), -1);
        // Lifted before the files are looked at, so that the checks' own file access succeeds.
        FaultEnv::ClearFaults();
        EXPECT_EQ(ReadFile(path), before);
        EXPECT_EQ(TemporariesBeside(path), "");
        // The same record serves all the cases, so a failure that cleaned it would show here and
        // in the cases after it.
        EXPECT_EQ(r.GetCity(), "Lyon & Co");
    }
}

TEST_F(TraceRewrite, LongLinesAndLineEndsAreKept) {
    // Contains an "=" and stands inside the header in the first case, so the rewriter has to look
    // at its name and still leave it alone.
    const std::string longLine = "<!-- " + std::string(20000, 'x') + " = -->";
    // Longer than the rewriter ever holds: passed through in pieces, with
    // what looks like a workplace line inside it left alone.
    const std::string hugeLine = std::string(3 * TraceLineRewriter::kLongestLine, 'y') +
                                 " CITY=\"\" " + std::string(100000, 'z');
    // A replaced line takes the standard indent and width whatever it looked like, but keeps its
    // own line end: CR LF stays CR LF, and a last line without one gets none. With no closing
    // header line, lines count as header to the end of the file, so both TEL and FAX are replaced.
    struct Case {
        const char* what;
        std::string trace;
        std::string expected;
    } cases[] = {
        {"long line inside the header",
         "<INFO>\n" + longLine + "\n                    CITY=\"\"\n</INFO>\n" + longLine,
         "<INFO>\n" + longLine + "\n                    CITY=\"" + Width30("Lyon") +
             "\"\n</INFO>\n" + longLine},
        {"CRLF line ends", "<INFO>\r\n                LANGUAGE=\"\"\r\n</INFO>\r\n  CITY=\"x\"\r\n",
         "<INFO>\r\n                LANGUAGE=\"" + Width30("FR") +
             "\"\r\n</INFO>\r\n  CITY=\"x\"\r\n"},
        {"huge lines around the header",
         hugeLine + "\n<INFO>\n                    CITY=\"\"\n</INFO>\n" + hugeLine,
         hugeLine + "\n<INFO>\n                    CITY=\"" + Width30("Lyon") + "\"\n</INFO>\n" +
             hugeLine},
        {"huge line without a line end", hugeLine, hugeLine},
        {"no closing header", "  TEL=\"1\"\nFAX=\"2\"",
         std::string(21, ' ') + "TEL=\"" + Width30("") + "\"\n" + std::string(21, ' ') + "FAX=\"" +
             Width30("") + "\""},
    };
    InfoPointDeVente r;
    // The city and language are the fields set here; the others stay empty, so in the last case
    // TEL and FAX become 30 blanks.
    r.SetCity("Lyon");
    r.SetLanguage("FR");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Overwrites the trace left by the case before, so each case starts from its own bytes.
        tool.Write("hist/stored.xml", c.trace);
        ASSERT_EQ(r.SauveGarder_Trace(tool.Histo() + "stored.xml"), 1);
        EXPECT_EQ(ReadFile(tool.Histo() + "stored.xml"), c.expected);
    }
}

} // namespace
