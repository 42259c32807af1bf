// The point-of-sale identification form: its rows in both displays, the site
// rows of the field file and their masks, and its keys through scripted front
// ends.
#include "FormsTestSupport.h"

#include "IHMPart/TEvPdv.h"
#include "TestSupport.h"
#include "host/Phrase.h"
#include "platform/FormText.h"

#include <sesmark/TEvSaisieIdPdv.h>
#include <sesmark/forms.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Builds TEvSaisieIdPdv over a temporary tool directory and compares the rows it exposes, the
// views it paints and the key it returns with expected values. The PdvForm fixture fills that
// directory, and a test that needs site rows writes its field file before it constructs the form.
// A scripted front end then feeds keys to Execute and records what was painted in an object the
// test still holds after the form ends. The mask and print-layout functions are called directly,
// without the fixture.
const std::string kFixtures = SESMARK_TEST_FIXTURES "/pdvform/";

// An expected row. The mask holds one character per position of the field, so its length is the
// field's width; an empty mask means the form reports none.
struct Row {
    std::string label, value, mask;
};

// The rows shown in both displays, with the fixture's phrases and identity.
const Row kCustomerCode{"Customer code", "AB1234", "aannnnNNNN"};
const Row kCountry{"Country", "FR", "aa"};
const Row kTradeName{"Trade name", "Garage du Pont", std::string(30, '*')};
const Row kAddress{"Address", "12 rue des Lilas", std::string(30, '*')};
const Row kPostCode{"Postcode", "69003", std::string(10, '*')};
const Row kCity{"City", "Lyon", std::string(30, 'a')};
const Row kContact{"Contact*", "M. Martin", std::string(30, 'a')};
const Row kTelephone{"Telephone", "0472000000", std::string(15, 'n')};
const Row kFax{"Fax", "0472000001", std::string(15, 'n')};
const Row kEmail{"E-mail", "pont@example.org", std::string(50, '*')};
const Row kLanguage{"Language", "fr", std::string(6, '*')};
const Row kSerial{"Serial number", "SN-0042", ""};

// The eight rows that site display shares with full display: country, e-mail, language and serial
// number are left out. The vector copies the rows above, so it must stay below them: globals of
// one source file are initialised in the order they are defined.
const std::vector<Row> kBoth = {kCustomerCode, kTradeName, kAddress,   kPostCode,
                                kCity,         kContact,   kTelephone, kFax};

// GoogleTest makes a new fixture object for each test, so a field file written by one test is
// never seen by the next.
class PdvForm : public ::testing::Test {
protected:
    void SetUp() override {
        m_Dir = std::make_unique<TempToolDir>();
        m_Dir->Write("phrases/en.txt", ReadFile(kFixtures + "phrases_en.txt"));
        m_Dir->Write("ToolUser.ini", ReadFile(kFixtures + "ToolUser.ini"));
        // The untouched SETUP.CAD is kept so that UseFieldFile can rebuild the file from it each
        // time. A loop that calls UseFieldFile for several cases thus has one PathInfoCs line per
        // case, not a growing list of them.
        m_Setup = ReadFile(m_Dir->Path("SETUP.CAD"));
        m_Dir->Reattach();
    }
    void TearDown() override {
        // The front end is set for the whole process, so it is taken out here, before the
        // directory goes, and does not stay on for the tests that follow.
        sesmark::SetFormFrontEnd(nullptr);
        m_Dir.reset();
    }

    // Names a field file in SETUP.CAD ("PathInfoCs"), written into the tool
    // directory with the given content.
    void UseFieldFile(const std::string& content) {
        m_Dir->Write("champs.ini", content);
        // The field file is named by its full path inside the temporary directory. This must come
        // before the form is constructed, since the tests read the site rows straight after
        // construction.
        m_Dir->Write("SETUP.CAD", m_Setup + "PathInfoCs=" + m_Dir->Path("champs.ini") + "\n");
    }
    void UseFieldFixture(const std::string& name) { UseFieldFile(ReadFile(kFixtures + name)); }

    std::unique_ptr<TempToolDir> m_Dir;
    std::string m_Setup;
};

// Checks the rows through the form's getters, without showing it. The help text is expected to be
// empty for every row, and an index on either side of the valid range must give an empty string.
void ExpectRows(const TEvSaisieIdPdv& form, const std::vector<Row>& rows, const char* what) {
    // A failed ASSERT leaves only this helper, not the calling test. It comes first because the
    // loop indexes the expected rows by position.
    ASSERT_EQ(form.GetNbChamps(), static_cast<int>(rows.size())) << what;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int n = static_cast<int>(i);
        EXPECT_EQ(form.GetLibelle(n), rows[i].label) << what << " row " << i;
        EXPECT_EQ(form.GetValeur(n), rows[i].value) << what << " row " << i;
        EXPECT_EQ(form.GetMasque(n), rows[i].mask) << what << " row " << i;
        EXPECT_EQ(form.GetAide(n), "") << what << " row " << i;
    }
    EXPECT_EQ(form.GetLibelle(form.GetNbChamps()), "") << what << ": beyond the last row";
    EXPECT_EQ(form.GetMasque(-1), "") << what;
}

// What the form shows in its list: the same labels and values, in order.
void ExpectShown(const sesmark::FormView& view, const std::vector<Row>& rows) {
    // The sizes must match before the loop, which indexes both vectors with the same counter.
    ASSERT_EQ(view.m_Rows.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(view.m_Rows[i].m_Label, rows[i].label) << i;
        EXPECT_EQ(view.m_Rows[i].m_Value, rows[i].value) << i;
    }
}

TEST_F(PdvForm, FullDisplayShowsTheTwelveBuiltInRows) {
    UseFieldFixture("champs.ini"); // site rows are never shown in full display
    auto record = UseRecordingFrontEnd("");
    // The fifth argument selects the display: 0 gives the full one, 1 the site one. The fourth and
    // sixth are values that the form hands back through GetReaffichageTouches and
    // GetReaffichagePagePrec.
    TEvSaisieIdPdv form(nullptr, "Tool title", "Workshop", 1, 0, 1);
    EXPECT_TRUE(form.IsAffichageComplet());
    EXPECT_FALSE(form.IsAffichageSite());
    const std::vector<Row> full = {kCustomerCode, kCountry, kTradeName, kAddress,
                                   kPostCode,     kCity,    kContact,   kTelephone,
                                   kFax,          kEmail,   kLanguage,  kSerial};
    ExpectRows(form, full, "full");
    // A second fill must replace the rows, not append to them: the count stays 12, not 24.
    EXPECT_EQ(form.InitChamps(), 12);
    ExpectRows(form, full, "full, filled again");

    // With an empty script no key is ever read, and the form then reports Escape, 27.
    EXPECT_EQ(form.Execute(), 27);
    ASSERT_FALSE(record->painted.empty());
    const sesmark::FormView& view = record->painted.front();
    EXPECT_EQ(view.m_Title, "Tool title");
    EXPECT_EQ(view.m_SubTitle, "Workshop");
    EXPECT_EQ(view.m_Header, "Point of sale identification");
    EXPECT_FALSE(view.m_HasEdit) << "the form edits nothing";
    ExpectShown(view, full);
}

TEST_F(PdvForm, SiteDisplayShowsTheSharedRowsThenTheSiteRows) {
    UseFieldFixture("champs.ini");
    auto record = UseRecordingFrontEnd("");
    TEvSaisieIdPdv form(nullptr, "T", "S", 0, 1, 0);
    EXPECT_TRUE(form.IsAffichageSite());
    EXPECT_FALSE(form.IsAffichageComplet());
    // The site rows follow the eight shared ones in the order of the field file, so five of them
    // give the 13 rows that InitChamps returns. Two sections may use the same label: each still
    // gets a row of its own.
    std::vector<Row> rows = kBoth;
    rows.push_back({"Site one", "Dealer 12", std::string(12, '*')});
    rows.push_back({"Site two", "ab1234", "aannnn"}); // "502 trailing text" reads as 502
    rows.push_back({"Site three", "padded value", ""});
    rows.push_back({"Site one", "0123456789012345678901234567890123456789012345678",
                    std::string(7, 'a')}); // the value cut at 49 characters
    rows.push_back({"Site two", "", std::string(255, '*')});
    ExpectRows(form, rows, "site");
    EXPECT_EQ(form.InitChamps(), 13);

    form.Execute();
    ASSERT_FALSE(record->painted.empty());
    ExpectShown(record->painted.front(), rows);
}

TEST_F(PdvForm, SiteRowsStopAtTheFiftiethRow) {
    // Each section gets a different phrase number, value and mask length, so a row taken from the
    // wrong section shows up in all three checks. The numbers from 1001 on have no phrase in the
    // dictionary, and the label then shows the number itself.
    std::string file = "[GENERAL]\nNbChamps=60\n";
    for (int n = 1; n <= 60; ++n)
        file += "[Champ" + std::to_string(n) + "]\nIntitule=" + std::to_string(1000 + n) +
                "\nFormat=alpha" + std::to_string(n) + "\nValeur=value " + std::to_string(n) + "\n";
    UseFieldFile(file);
    TEvSaisieIdPdv form(nullptr, "T", "S", 0, 1, 0);
    ASSERT_EQ(form.GetNbChamps(), 50);
    ASSERT_EQ(form.InitChamps(), 50);
    // 8 built-in rows, then Champ1 to Champ42.
    for (int n = 1; n <= 42; ++n) {
        // Champ1 lands on row 8, just after the built-in rows 0 to 7, and Champ42 on row 49, the
        // last one allowed.
        const int row = 7 + n;
        EXPECT_EQ(form.GetLibelle(row), "[phrase " + std::to_string(1000 + n) + "]");
        EXPECT_EQ(form.GetValeur(row), "value " + std::to_string(n));
        EXPECT_EQ(form.GetMasque(row), std::string(static_cast<std::size_t>(n), 'a'));
    }
    // Champ43 exists in the file but would be row 50, so nothing of it may be readable.
    EXPECT_EQ(form.GetValeur(50), "");
}

TEST_F(PdvForm, FieldFilesThatAddNoRowOrStopAtTheLimit) {
    struct Case {
        const char* name;
        std::string content; // null setup entry when empty: the default "________"
        int rows;
    };
    // A count that is missing, zero, negative or not a number adds no row, even where a Champ1
    // section is present. A count too large for an int is held to the limit: 8 built-in rows and
    // 42 site rows make 50.
    const Case cases[] = {
        {"no PathInfoCs in SETUP.CAD", "", 8},
        {"no NbChamps", ReadFile(kFixtures + "nocount.ini"), 8},
        {"NbChamps 0", "[GENERAL]\nNbChamps=0\n[Champ1]\nIntitule=501\n", 8},
        {"negative NbChamps", "[GENERAL]\nNbChamps=-3\n[Champ1]\nIntitule=501\n", 8},
        {"NbChamps not a number", "[GENERAL]\nNbChamps=many\n[Champ1]\nIntitule=501\n", 8},
        // Sections missing beyond Champ1: rows with empty texts, up to row 50.
        {"huge NbChamps", "[GENERAL]\nNbChamps=99999999999\n[Champ1]\nIntitule=501\n", 50},
        {"empty file", "", 8},
    };
    for (const Case& c : cases) {
        // The case is recognised by its name because the "empty file" case has empty content too.
        // Here SETUP.CAD is written back without the PathInfoCs line that an earlier case may have
        // left; renaming the case means changing this text as well.
        if (std::string(c.name) == "no PathInfoCs in SETUP.CAD")
            m_Dir->Write("SETUP.CAD", m_Setup);
        else
            UseFieldFile(c.content);
        TEvSaisieIdPdv form(nullptr, "T", "S", 0, 1, 0);
        ASSERT_EQ(form.GetNbChamps(), c.rows) << c.name;
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(form.GetLibelle(i), kBoth[static_cast<std::size_t>(i)].label) << c.name;
        if (c.rows > 8) {
            // Only Champ1 exists, so row 8 has its phrase 501. From row 9 on the sections are
            // absent: a missing Intitule reads as phrase 0, and the value and mask are empty.
            EXPECT_EQ(form.GetLibelle(8), "Site one") << c.name;
            EXPECT_EQ(form.GetLibelle(9), "[phrase 0]") << c.name << ": no Intitule";
            EXPECT_EQ(form.GetValeur(49), "") << c.name;
            EXPECT_EQ(form.GetMasque(49), "") << c.name;
        }
    }
}

TEST_F(PdvForm, FormatCountsBeyondAFieldAreBounded) {
    // A count outside the range affects the mask alone: the row is still added and keeps its
    // value. A negative count gives an empty mask and a huge one is held to 255 characters.
    UseFieldFixture("counts.ini");
    TEvSaisieIdPdv form(nullptr, "T", "S", 0, 1, 0);
    ASSERT_EQ(form.GetNbChamps(), 11);
    EXPECT_EQ(form.GetValeur(8), "negative");
    EXPECT_EQ(form.GetMasque(8), "");
    EXPECT_EQ(form.GetValeur(9), "huge");
    EXPECT_EQ(form.GetMasque(9), std::string(255, 'a'));
    EXPECT_EQ(form.GetValeur(10), "huge negative");
    EXPECT_EQ(form.GetMasque(10), "");
}

// The sixth character selects the kind: "n" for alphanum, "t" for format, "i" for numeric, and
// otherwise alpha. The text must then really begin with that kind's word, or the mask is empty:
// "alphaT12" is taken as a format text because of its "T" and fails there. In "alphanumeric12" the
// letters after the kind's word are passed over and 12 is read.
TEST(PdvFormMask, MaskOfEachFormatText) {
    struct Case {
        const char* format;
        std::string mask;
    };
    const Case cases[] = {
        // Well-formed texts.
        {"alphanum12", std::string(12, '*')},
        {"formataannnn", "aannnn"},
        {"abc", ""},
        {"alpha20", std::string(20, 'a')},
        {"alpha 5", "aaaaa"},
        {"alphanum 3", "***"},
        {"alphanum+2", "**"},
        {"alphanum4xyz", "****"}, // what follows the number is not read
        {"format aa*n", "aa*n"},
        {"formatnn nn", "nn"}, // the mask text ends at a blank
        {"alpha0", ""},
        {"12345", ""}, // five characters: empty
        {"alpha", ""}, // five characters: empty
        {"", ""},
        // Sixth character upper case: the same words without regard to case.
        {"ALPHANUM12", std::string(12, '*')},
        {"AlphaNum3", "***"},
        {"FORMATaannnn", "aannnn"},
        {"FormaTnnaa", "nnaa"},
        {"ALPHA4", "aaaa"},
        // Sixth character "i": the digits-only kind, "numeric" / "numerique".
        {"numeric8", "nnnnnnnn"},
        {"NUMERIC2", "nn"},
        {"numerique 4", "nnnn"},
        {"Numeri6", "nnnnnn"},
        // Letters completing the kind's word.
        {"alphanumeric12", std::string(12, '*')},
        {"alphabetic3", "aaa"},
        // Texts that do not read as their kind's word and number.
        {"alphanum", ""},
        {"alphanumXY", ""},
        {"alphaint8", ""}, // sixth "i" but not "numeri"
        {"abcdefgh", ""},  // sixth "f": not "alpha"
        {"alphaT12", ""},  // sixth "T": not "format"
        {"format", ""},    // no mask text
        {"format   ", ""},
        {"numeric", ""},
        {"alpha-", ""},
        // Counts bounded to what a field holds.
        {"alphanum255", std::string(255, '*')},
        {"alphanum256", std::string(255, '*')},
        {"alpha99999999999999999999999999999", std::string(255, 'a')},
        {"numeric4294967296", std::string(255, 'n')},
        {"alphanum-1", ""},
        {"alpha-2147483648", ""},
        {"numeric-999999999999999999999", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MasqueDuFormat(c.format), c.mask) << '"' << c.format << '"';
}

// Counts the print actions and keeps what was printed.
class PrintingFrontEnd : public RecordingFrontEnd {
public:
    PrintingFrontEnd(const std::string& script, std::shared_ptr<FormRecord> record,
                     std::shared_ptr<std::vector<sesmark::FormView>> printed)
        : RecordingFrontEnd(script, std::move(record)), m_Printed(std::move(printed)) {}
    // The view is copied, so each entry shows the form as it was when that print was asked for.
    void Print(const sesmark::FormView& view) override { m_Printed->push_back(view); }

private:
    // Shared with the test, because the front end itself is handed over to the forms library and
    // the test reads the views afterwards.
    std::shared_ptr<std::vector<sesmark::FormView>> m_Printed;
};

// Two ways out are covered. A closing key ends the form at once and leaves the rest of the script
// unread; if the script runs out first, the result is the last key read, or Escape if there was
// none. In "{F8}{F7}{F8}" the first F8 prints, F7 ends the form with 118, and one event is left.
TEST_F(PdvForm, KeysEndingTheForm) {
    struct Case {
        const char* script;
        int key;
        std::size_t prints;
        std::size_t left; // events not read when the form ended
    };
    const Case cases[] = {
        {"{ENTER}{F1}", 13, 0, 1},
        {"{F1}{ENTER}", 112, 0, 1},
        {"{F7}{ENTER}", 118, 0, 1},
        {"{ESC}{ENTER}", 27, 0, 1}, // Escape closes the form: the loop ends
        {"", 27, 0, 0},
        {"typed{DEL}{UP}{DOWN}{LEFT}{RIGHT}{TAB}", 9, 0, 0}, // last key read
        {"{F2}{F12}", 123, 0, 0},
        {"{F8}{ENTER}", 13, 1, 0}, // printing does not end the form
        {"{F8}{F8}", 119, 2, 0},
        {"{F8}{F7}{F8}", 118, 1, 1},
    };
    for (const Case& c : cases) {
        // Each case has its own record and print list, so the counts below start from zero.
        auto record = std::make_shared<FormRecord>();
        auto printed = std::make_shared<std::vector<sesmark::FormView>>();
        sesmark::SetFormFrontEnd(std::make_unique<PrintingFrontEnd>(c.script, record, printed));
        TEvSaisieIdPdv form(nullptr, "T", "S", 0, 0, 0);
        EXPECT_EQ(form.Execute(), c.key) << c.script;
        EXPECT_EQ(printed->size(), c.prints) << c.script;
        EXPECT_EQ(record->eventsLeft, c.left) << c.script;
        EXPECT_EQ(record->opened, 1) << c.script;
        // Checked while the form object still exists: it is Execute that closes the display, not
        // the destructor.
        EXPECT_EQ(record->closed, 1) << c.script;
        // Nothing typed or pressed changes a row.
        ASSERT_FALSE(record->painted.empty());
        // The first and last paintings are compared, so a change made by any key in between and
        // still shown at the end is caught.
        const auto& first = record->painted.front().m_Rows;
        const auto& last = record->painted.back().m_Rows;
        ASSERT_EQ(last.size(), first.size()) << c.script;
        for (std::size_t i = 0; i < first.size(); ++i) {
            EXPECT_EQ(last[i].m_Label, first[i].m_Label) << c.script;
            EXPECT_EQ(last[i].m_Value, first[i].m_Value) << c.script;
        }
        EXPECT_EQ(form.GetValeur(0), "AB1234") << c.script;
        // The key line names the keys that act here, and no arrows.
        EXPECT_EQ(record->painted.back().m_Keys, "keys closing   key printing   key leaving");
        for (const sesmark::FormView& view : *printed) {
            EXPECT_EQ(view.m_Header, "Point of sale identification") << c.script;
            EXPECT_EQ(view.m_Rows.size(), 12u) << c.script;
        }
    }
}

// Selects the front end by a text, as a setting would, instead of by an object. There is no record
// here, so the returned key is all that can be checked.
TEST_F(PdvForm, ScriptFrontEndByName) {
    struct Case {
        const char* script;
        int key;
    };
    const Case cases[] = {
        {"script={ENTER}", 13},    {"script={F1}", 112}, {"script={F7}", 118},
        {"script=x{ESC}{F1}", 27}, {"script=", 27},      {"script={F8}{ENTER}", 13},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(sesmark::SetFormFrontEnd(c.script)) << c.script;
        TEvSaisieIdPdv form(nullptr, "T", "S", 0, 1, 0);
        EXPECT_EQ(form.Execute(), c.key) << c.script;
    }
}

TEST_F(PdvForm, NoneFrontEndReturnsEscape) {
    for (const char* choice : {"none", ""}) { // "" falls back to SESMARK_FORMS=none of the suite
        ASSERT_TRUE(sesmark::SetFormFrontEnd(choice));
        TEvSaisieIdPdv form(nullptr, "T", "S", 0, 0, 0);
        EXPECT_EQ(form.Execute(), 27) << choice;
        // The same object is run twice: Execute must leave the form in a state where it can be
        // shown again.
        EXPECT_EQ(form.Execute(), 27) << choice << ", shown again";
    }
}

TEST_F(PdvForm, OperationsThatAcceptEverything) {
    // The values 5 and 7 differ from each other and from 0 and 1, so swapped arguments or a
    // reduction to a plain flag would be noticed.
    TEvSaisieIdPdv form(nullptr, "T", "S", 5, 0, 7);
    EXPECT_EQ(form.GetReaffichageTouches(), 5);
    EXPECT_EQ(form.GetReaffichagePagePrec(), 7);
    EXPECT_EQ(form.ValidationChamp(0), 1);
    // The form has only 12 rows, so 99 is no valid index, yet it is accepted too.
    EXPECT_EQ(form.ValidationChamp(99), 1);
    EXPECT_EQ(form.ValidEvent(), 1);
    EXPECT_EQ(form.SauvegarderChamps(), 1);
    // These handlers are called directly, without Execute, so no front end has the form open. The
    // rows must be the same afterwards.
    form.CreerSaisie();
    form.ArrowEvent(sesmark::kFormKeyDown);
    form.ToucheFonctionEvent(sesmark::kFormKeyF8); // not shown: prints nothing, no crash
    EXPECT_EQ(form.GetNbChamps(), 12);
    EXPECT_EQ(form.GetValeur(11), "SN-0042");
    // The identity file is not written back.
    EXPECT_EQ(ReadFile(m_Dir->Path("ToolUser.ini")), ReadFile(kFixtures + "ToolUser.ini"));
}

TEST_F(PdvForm, ColumnOrderComesFromTheDictionary) {
    // A reference into the dictionary shared by the whole process, so writing to it changes what
    // later forms read. The old value is kept and put back at the end.
    bool& flag = PhraseDictionary::Global().m_ValueColumnFirst;
    const bool saved = flag;
    for (bool valueFirst : {false, true}) {
        flag = valueFirst;
        auto record = UseRecordingFrontEnd("");
        TEvSaisieIdPdv form(nullptr, "T", "S", 0, 0, 0);
        // Flipped between construction and Execute to tell the two moments apart: if the form read
        // the flag only when shown, the painted order would be the opposite of the expected one.
        flag = !valueFirst; // the order was fixed when the list was made
        form.Execute();
        ASSERT_FALSE(record->painted.empty());
        EXPECT_EQ(record->painted.front().m_ValueColumnFirst, valueFirst);
    }
    flag = saved;
}

TEST(PdvFormPrint, FormAsTextInBothColumnOrders) {
    sesmark::FormView view;
    view.m_Title = "Title";
    view.m_Header = "Header  ";
    // The first column is as wide as its longest text plus two blanks. With labels first, "Trade
    // name" has 10 characters, so values start after 12; with values first, "AB1234" has 6, so
    // labels start after 8. The empty fax value shows both edge cases: no trailing blanks after
    // "Fax" in one order, eight leading blanks in the other.
    view.m_Rows = {{"Code", "AB1234"}, {"Trade name", "Garage"}, {"Fax", ""}};
    // The subtitle is still empty here and gives no line at all, while the blank line before the
    // rows stays. The blanks at the end of the header are dropped.
    EXPECT_EQ(FormAsText(view), "Title\n"
                                "Header\n"
                                "\n"
                                "Code        AB1234\n"
                                "Trade name  Garage\n"
                                "Fax\n");
    view.m_ValueColumnFirst = true;
    view.m_SubTitle = "Sub";
    EXPECT_EQ(FormAsText(view), "Title\n"
                                "Sub\n"
                                "Header\n"
                                "\n"
                                "AB1234  Code\n"
                                "Garage  Trade name\n"
                                "        Fax\n");
}

} // namespace
