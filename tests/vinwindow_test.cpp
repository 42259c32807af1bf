// The vehicle identification entry window, driven through scripted front ends.
#include "FormsTestSupport.h"

#include "TestSupport.h"
#include "host/Phrase.h"

#include <sesmark/TSaisieVINKMWindow.h>
#include <sesmark/forms.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A blank-filled value, which the window must treat like an empty one: F1 replaces it with the
// default, and a blank date comes back as an empty string.
const std::string kBlanks30(30, ' ');

// Gives each test a tool directory with a known phrase file, then leaves it to install a scripted
// or recording front end, run the window and read the values back through the getters.
class VinWindow : public ::testing::Test {
protected:
    // The phrase file must be in place before Reattach and before a window is built, because the
    // labels, help and messages compared below are phrase texts.
    void SetUp() override {
        m_Dir = std::make_unique<TempToolDir>();
        m_Dir->Write("phrases/en.txt", ReadFile(SESMARK_TEST_FIXTURES "/forms/phrases_en.txt"));
        m_Dir->Reattach();
    }
    // The front end is reset before the directory goes away, and also when an assertion ended the
    // test early.
    void TearDown() override {
        sesmark::SetFormFrontEnd(nullptr);
        m_Dir.reset();
    }
    // Held by pointer so that SetUp and TearDown decide when the directory appears and disappears.
    std::unique_ptr<TempToolDir> m_Dir;
};

// Filled by position in the table below, so a new field belongs at the end or every row has to
// change.
struct Entry {
    const char* name;
    std::string vin, km, dam;
    eTypeSaisieVINKM kind;
    // With 1, Enter ends the window only when every field asked for is given; with 0, missing
    // values get their defaults.
    int mandatory;
    std::string script;
    // What Execute returns: 13 for Enter, 27 for Escape, 112 for F1. When the script runs out it
    // is the last key seen, such as 118 for F7, -1 if that was an Enter that did not end the
    // window, or 27 if there was no key at all.
    int key;
    std::string vinOut, kmOut, damOut;
};

// Runs one row on a window of its own. A failed ASSERT here leaves only this helper, so the
// remaining rows still run; the name in each message tells which row failed.
void CheckEntry(const Entry& e) {
    ASSERT_TRUE(sesmark::SetFormFrontEnd("script=" + e.script)) << e.name;
    TSaisieVINKMWindow window(nullptr, "Title", "Prompt", e.vin, e.km, e.dam, e.kind, e.mandatory);
    EXPECT_EQ(window.Execute(), e.key) << e.name;
    EXPECT_EQ(window.GetCodeVINChoisi(), e.vinOut) << e.name;
    EXPECT_EQ(window.GetCodeKMChoisi(), e.kmOut) << e.name;
    EXPECT_EQ(window.GetCodeDAMChoisi(), e.damOut) << e.name;
}

// The two differ only in the final E, so a script can type the short one, be refused or move away,
// and then complete it with a single E.
const char kVin17[] = "QZW234567890ABCDE";
const char kVin16[] = "QZW234567890ABCD";

// Covers how a value gets from the edit into the window. Characters a field does not accept are
// dropped and the length is capped: QZW2-34567890ABCDEFG loses its dash, then F and G beyond 17
// characters, leaving QZW234567890ABCDE, and 12a3 in the mileage becomes 123. A VIN counts only at
// 17 characters; a shorter one left by an arrow stays as a draft and is not returned as a value.
TEST_F(VinWindow, ScriptedEntries) {
    const auto A = SAISIE_VIN_KM_DAM;
    const auto B = SAISIE_VIN_KM;
    const std::string v17 = kVin17;
    // Given values come back without trailing blanks even after Escape: "1234  " returns as
    // "1234". Defaults passed in count as empty, except for the date of kind 1, which is not asked
    // and so is handed back as given.
    const Entry entries[] = {
        {"16-character VIN refused", "", "", "", A, 0, std::string(kVin16) + "{ENTER}{F1}", 112,
         "VF000000000000000", "000000", "0000000"},
        {"17-character VIN accepted", "", "", "", A, 0, v17 + "{ENTER}{F1}", 112, v17, "000000",
         "0000000"},
        {"F1 on a fresh window", kBlanks30, kBlanks30, kBlanks30, A, 0, "{F1}", 112,
         "VF000000000000000", "000000", "0000000"},
        {"F1 keeps typed-and-validated values", "", "", "", A, 1, v17 + "{ENTER}42{ENTER}{F1}", 112,
         v17, "42", "0000000"},
        {"full entry with Enter", "", "", "", A, 1, v17 + "{ENTER}123456{ENTER}AB12CD3{ENTER}", 13,
         v17, "123456", "AB12CD3"},
        {"mandatory: Enter with empty mileage does not end", "", "", "", A, 1,
         v17 + "{ENTER}{TAB}ABC1234{ENTER}", -1, v17, "", "ABC1234"},
        {"mandatory: mileage given afterwards ends with Enter", "", "", "", A, 1,
         v17 + "{ENTER}{TAB}ABC1234{ENTER}{UP}42{ENTER}{ENTER}", 13, v17, "42", "ABC1234"},
        {"not mandatory: Enter puts defaults in place", "", "", "", A, 0,
         v17 + "{ENTER}{TAB}ABC1234{ENTER}", 13, v17, "000000", "ABC1234"},
        {"not mandatory: short VIN replaced on Enter", kVin16, "77", "X1", A, 0,
         "{TAB}{TAB}{ENTER}", 13, "VF000000000000000", "77", "X1"},
        {"Escape changes nothing and ends at once", v17 + "   ", "1234  ", "ABCDEF1", A, 1,
         "{BACKSPACE}{BACKSPACE}ZZ{ESC}{F1}", 27, v17, "1234", "ABCDEF1"},
        {"script running out changes nothing", v17, "1234", "ABCDEF1", A, 1, "", 27, v17, "1234",
         "ABCDEF1"},
        {"Enter refused then script ends", "", "", "", A, 1, "{TAB}{TAB}{ENTER}", -1, "", "", ""},
        {"last key seen when the script ends", "", "", "", A, 0, "{F7}", 118, "", "", ""},
        {"defaults given are shown empty", "VF000000000000000", "000000", "0000000", A, 0, "", 27,
         "", "", ""},
        {"single zeros are defaults too", "VF000000000000000", "0", "0", A, 0, "", 27, "", "", ""},
        {"pre-filled VIN cleared and retyped", v17, "", "", A, 0,
         "{DEL}QZTZZZ1JZXW000001{ENTER}{F1}", 112, "QZTZZZ1JZXW000001", "000000", "0000000"},
        {"edit refuses what a field does not accept", "", "", "", A, 1,
         "QZW2-34567890ABCDEFG{ENTER}12a3{ENTER}d4{ENTER}", 13, "QZW234567890ABCDE", "123", "d4"},
        {"arrows stay within the fields", "", "", "", A, 0,
         "{UP}{DOWN}{DOWN}{DOWN}{RIGHT}99{ENTER}", 13, "VF000000000000000", "000000", "99"},
        // Leaving a field by an arrow or Tab keeps what was typed there: a
        // valid text is validated, any other is still there on return.
        {"typed VIN kept when left by an arrow", "", "", "", A, 1,
         v17 + "{DOWN}42{ENTER}AB1{ENTER}", 13, v17, "42", "AB1"},
        {"typed mileage kept when left by Tab and Up", "", "", "", A, 1,
         v17 + "{ENTER}42{TAB}AB1{UP}{UP}{DOWN}{DOWN}{ENTER}", 13, v17, "42", "AB1"},
        {"short VIN left by an arrow is there to complete", "", "", "", A, 1,
         std::string(kVin16) + "{DOWN}{UP}E{ENTER}42{ENTER}AB1{ENTER}", 13, v17, "42", "AB1"},
        {"short VIN left by an arrow is not a value", "", "", "", A, 0,
         std::string(kVin16) + "{DOWN}42{ENTER}AB1{ENTER}", 13, "VF000000000000000", "42", "AB1"},
        {"a draft gives way to the value validated after it", "", "", "", A, 1,
         std::string(kVin16) + "{DOWN}{UP}E{ENTER}{UP}Z{ENTER}42{ENTER}AB1{ENTER}", 13, v17, "42",
         "AB1"},
        {"mandatory: given values accepted as they stand", v17, "1", "D", A, 1,
         "{ENTER}{ENTER}{ENTER}", 13, v17, "1", "D"},
        // Kind 1 asks for VIN and mileage only and keeps the date passed in.
        {"kind 1: Enter on the mileage ends, date kept", "", "", "1234567", B, 1,
         v17 + "{ENTER}5000{ENTER}", 13, v17, "5000", "1234567"},
        {"kind 1: no way down to the date", "", "", "1234567", B, 0, "{DOWN}{DOWN}{DOWN}9{ENTER}",
         13, "VF000000000000000", "9", "1234567"},
        {"kind 1: F1 keeps the date", "", "", "AB12345  ", B, 0, "{F1}", 112, "VF000000000000000",
         "000000", "AB12345"},
        {"kind 1: default date kept as given", v17, "10", "0000000", B, 1, "{ENTER}{ENTER}", 13,
         v17, "10", "0000000"},
        {"kind 1: blank date stays empty", v17, "10", kBlanks30, B, 0, "{ENTER}{ENTER}", 13, v17,
         "10", ""},
        {"kind 1: Escape keeps the date", "", "", "1234567", B, 0, "{ESC}", 27, "", "", "1234567"},
    };
    for (const Entry& e : entries)
        CheckEntry(e);
}

// A refused Enter says which field stopped it and what it needs; the message
// lasts until the next key or typed character.
TEST_F(VinWindow, RefusedEnterSaysWhy) {
    const auto A = SAISIE_VIN_KM_DAM;
    const auto B = SAISIE_VIN_KM;
    const std::string v17 = kVin17;
    struct Case {
        const char* name;
        eTypeSaisieVINKM kind;
        int mandatory;
        std::string dam; // given to the window
        std::string script;
        const char* message; // in the view painted last
        int refusals;        // Refused calls (typed characters included)
    } cases[] = {
        {"16-character VIN", A, 1, "", std::string(kVin16) + "{ENTER}", "VIN short: 16 typed", 1},
        {"empty VIN", A, 0, "", "{ENTER}", "VIN short: 0 typed", 1},
        {"message gone with the next character", A, 1, "", std::string(kVin16) + "{ENTER}E", "", 1},
        {"empty mileage", A, 1, "", v17 + "{ENTER}{ENTER}", "KM refused", 1},
        {"empty date, mandatory", A, 1, "", v17 + "{ENTER}5{ENTER}{ENTER}", "DAM refused", 1},
        {"empty date, not mandatory: accepted", A, 0, "", v17 + "{ENTER}5{ENTER}{ENTER}", "", 0},
        {"date given, mileage never validated", A, 1, "", v17 + "{ENTER}{TAB}D1{ENTER}",
         "Incomplete KM", 1},
        {"date given, VIN skipped", A, 1, "", "{TAB}5{ENTER}D1{ENTER}", "Incomplete VIN", 1},
        {"kind 1: mileage is the last field", B, 1, "D1", "{TAB}5{ENTER}", "Incomplete VIN", 1},
        // A typed character the field does not take is said, not dropped unseen.
        {"a refused letter says so", A, 1, "", v17 + "{ENTER}x", "KM takes no x", 1},
        {"a separator typed in the date", A, 1, "", v17 + "{ENTER}5{ENTER}12/", "DAM takes no /",
         1},
        {"a VIN letter past 17", A, 1, "", v17 + "Z", "Full at 17", 1},
        {"a separator in a full date", A, 1, "", v17 + "{ENTER}5{ENTER}1203201.", "DAM takes no .",
         1},
        {"the refusal gone with the next character", A, 1, "", v17 + "{ENTER}x5", "", 1},
        {"accepted entry", A, 1, "", v17 + "{ENTER}5{ENTER}D1{ENTER}", "", 0},
    };
    for (const Case& c : cases) {
        auto record = UseRecordingFrontEnd(c.script);
        TSaisieVINKMWindow window(nullptr, "T", "S", "", "", c.dam, c.kind, c.mandatory);
        window.Execute();
        ASSERT_FALSE(record->painted.empty()) << c.name;
        EXPECT_EQ(record->painted.back().m_Message, c.message) << c.name;
        EXPECT_EQ(record->refused, c.refusals) << c.name;
        EXPECT_EQ(record->painted.back().m_Keys, "Key Enter   Key F1   Key Esc   Key arrows")
            << c.name;
    }
}

// Calls the final check directly on the values given to the constructor, with no keys and no
// Execute. It returns 1 when the entry is accepted, after putting defaults in place if not
// mandatory, and 0 when refused, leaving the values alone: the 16-character VIN is replaced with
// mandatory 0 but kept with mandatory 1.
TEST_F(VinWindow, ValidEventWithoutTheLoop) {
    struct Case {
        const char* name;
        std::string vin, km, dam;
        eTypeSaisieVINKM kind;
        int mandatory;
        int result;
        std::string vinOut, kmOut, damOut;
    };
    const Case cases[] = {
        {"not mandatory fills defaults", "", "", "", SAISIE_VIN_KM_DAM, 0, 1, "VF000000000000000",
         "000000", "0000000"},
        {"mandatory refuses empty mileage", kVin17, "", "D1", SAISIE_VIN_KM_DAM, 1, 0, kVin17, "",
         "D1"},
        {"mandatory refuses short VIN", kVin16, "5", "D1", SAISIE_VIN_KM_DAM, 1, 0, kVin16, "5",
         "D1"},
        {"mandatory refuses empty date", kVin17, "5", "", SAISIE_VIN_KM_DAM, 1, 0, kVin17, "5", ""},
        {"mandatory accepts a full entry", kVin17, "5", "D1", SAISIE_VIN_KM_DAM, 1, 1, kVin17, "5",
         "D1"},
        {"kind 1 mandatory does not ask the date", kVin17, "5", "", SAISIE_VIN_KM, 1, 1, kVin17,
         "5", ""},
        {"kind 1 does not replace a real date", kVin16, "", "1234567", SAISIE_VIN_KM, 0, 1,
         "VF000000000000000", "000000", "1234567"},
    };
    for (const Case& c : cases) {
        TSaisieVINKMWindow window(nullptr, "T", "P", c.vin, c.km, c.dam, c.kind, c.mandatory);
        // Has to run before the getters, because this call is what puts the defaults in place.
        EXPECT_EQ(window.ValidEvent(), c.result) << c.name;
        EXPECT_EQ(window.GetCodeVINChoisi(), c.vinOut) << c.name;
        EXPECT_EQ(window.GetCodeKMChoisi(), c.kmOut) << c.name;
        EXPECT_EQ(window.GetCodeDAMChoisi(), c.damOut) << c.name;
    }
}

// Without a front end the window acts as if Escape had been pressed: even a complete, mandatory
// entry returns 27 and keeps its values.
TEST_F(VinWindow, NoneFrontEndReturnsEscapeAtOnce) {
    for (const char* choice : {"none", ""}) { // "" falls back to SESMARK_FORMS=none of the suite
        ASSERT_TRUE(sesmark::SetFormFrontEnd(choice));
        TSaisieVINKMWindow window(nullptr, "T", "P", kVin17, "12", "D", SAISIE_VIN_KM_DAM, 1);
        EXPECT_EQ(window.Execute(), 27) << choice;
        EXPECT_EQ(window.GetCodeVINChoisi(), kVin17);
        EXPECT_EQ(window.GetCodeKMChoisi(), "12");
        EXPECT_EQ(window.GetCodeDAMChoisi(), "D");
    }
}

// Compares the first and last painted views, before and after the VIN is validated.
TEST_F(VinWindow, WhatTheFormShows) {
    auto record = UseRecordingFrontEnd(std::string(kVin17) + "{ENTER}");
    TSaisieVINKMWindow window(nullptr, "Tool title", "Enter data", "VF000000000000000", "12345 ",
                              "0000000", SAISIE_VIN_KM_DAM, 0);
    // The script stops after an Enter that only moved on to the mileage, hence -1 and not 13.
    EXPECT_EQ(window.Execute(), -1);
    ASSERT_EQ(record->opened, 1);
    EXPECT_EQ(record->closed, 1);
    // One view would make first and last the same object, and the comparison would say nothing.
    ASSERT_GE(record->painted.size(), 2u);

    const sesmark::FormView& first = record->painted.front();
    EXPECT_EQ(first.m_Title, "Tool title");
    EXPECT_EQ(first.m_SubTitle, "Enter data");
    EXPECT_EQ(first.m_Header, "VIN  KM");
    // The rows are indexed below, so a wrong count has to end the test here.
    ASSERT_EQ(first.m_Rows.size(), 3u);
    EXPECT_EQ(first.m_Rows[0].m_Label, "Label VIN");
    EXPECT_EQ(first.m_Rows[1].m_Label, "Label KM");
    EXPECT_EQ(first.m_Rows[2].m_Label, "Label DAM");
    EXPECT_EQ(first.m_Rows[0].m_Value, "") << "the default VIN is never shown";
    // The trailing blank passed in is gone from the display too.
    EXPECT_EQ(first.m_Rows[1].m_Value, "12345");
    EXPECT_EQ(first.m_Rows[2].m_Value, "");
    EXPECT_EQ(first.m_CurrentRow, 0);
    EXPECT_TRUE(first.m_HasEdit);
    EXPECT_EQ(first.m_EditText, "");
    // One mask character per position: 17 stars for the VIN, and further down six n for the
    // mileage, which takes digits only.
    EXPECT_EQ(first.m_EditMask, std::string(17, '*'));
    EXPECT_EQ(first.m_EditMaxLength, 17u);
    EXPECT_EQ(first.m_Prompt, "Label VIN");
    // Four lines: the question for the kind, the help of the current field, then Enter and F1.
    // Only the second changes when the edit moves to another field.
    EXPECT_EQ(first.m_Help, "Ask three\nHelp VIN\nHelp Enter\nHelp F1");

    // After the VIN was validated: shown in its row, the edit on the mileage.
    const sesmark::FormView& last = record->painted.back();
    EXPECT_EQ(last.m_Rows[0].m_Value, kVin17);
    EXPECT_EQ(last.m_CurrentRow, 1);
    // The edit opens on the value the field already has, not on an empty text.
    EXPECT_EQ(last.m_EditText, "12345");
    EXPECT_EQ(last.m_EditMask, "nnnnnn");
    EXPECT_EQ(last.m_Prompt, "Label KM");
    EXPECT_EQ(last.m_Help, "Ask three\nHelp KM\nHelp Enter\nHelp F1");
}

// Two steps down from the VIN reach the date in row 2 when it is asked; for kind 1 the second step
// has no effect and the edit stays on the mileage in row 1.
TEST_F(VinWindow, DateFieldOfEachKind) {
    struct Case {
        eTypeSaisieVINKM kind;
        std::string help;
        // Empty for kind 1: the date row is still there but shows nothing, although the window
        // keeps the date and hands it back.
        std::string dateShown;
    };
    const Case cases[] = {
        {SAISIE_VIN_KM_DAM, "Ask three\nHelp DAM\nHelp Enter\nHelp F1", "1234567"},
        {SAISIE_VIN_KM, "", ""},
    };
    for (const Case& c : cases) {
        auto record = UseRecordingFrontEnd("{DOWN}{DOWN}");
        TSaisieVINKMWindow window(nullptr, "T", "P", "", "", "1234567", c.kind, 0);
        window.Execute();
        const sesmark::FormView& last = record->painted.back();
        // Row 2 is read for both kinds, so the form must keep three rows even when the date is not
        // asked.
        EXPECT_EQ(last.m_Rows[2].m_Value, c.dateShown) << c.kind;
        if (c.kind == SAISIE_VIN_KM) {
            EXPECT_EQ(last.m_CurrentRow, 1) << "the date is never edited";
            EXPECT_EQ(last.m_Help, "Ask two\nHelp KM\nHelp Enter\nHelp F1");
        } else {
            EXPECT_EQ(last.m_CurrentRow, 2);
            EXPECT_EQ(last.m_EditMask, std::string(7, '*'));
            EXPECT_EQ(last.m_EditText, "1234567");
            EXPECT_EQ(last.m_Help, c.help);
        }
    }
}

TEST_F(VinWindow, ColumnOrderComesFromTheDictionary) {
    // A reference into the global dictionary, so assigning to it changes what the next window
    // reads; the old setting is put back at the end for later tests.
    bool& flag = PhraseDictionary::Global().m_ValueColumnFirst;
    const bool saved = flag;
    // Both orders are tried, so a window that ignored the flag would fail one of the rounds.
    for (bool valueFirst : {false, true}) {
        flag = valueFirst;
        // An empty script is enough, as the form is painted once before the lack of keys ends it.
        auto record = UseRecordingFrontEnd("");
        TSaisieVINKMWindow window(nullptr, "T", "P", "", "", "", SAISIE_VIN_KM_DAM, 0);
        flag = !valueFirst; // the order was fixed when the window was made
        window.Execute();
        ASSERT_FALSE(record->painted.empty());
        EXPECT_EQ(record->painted.front().m_ValueColumnFirst, valueFirst);
    }
    flag = saved;
}

// The script belongs to the front end, not to a window: the first window reads up to {F1}, and the
// second goes on with {ESC}. Setting the front end again in between would start a new script.
TEST_F(VinWindow, OneScriptServesSuccessiveWindows) {
    ASSERT_TRUE(sesmark::SetFormFrontEnd(std::string("script=") + kVin17 + "{F1}{ESC}"));
    TSaisieVINKMWindow first(nullptr, "T", "P", "", "", "", SAISIE_VIN_KM_DAM, 0);
    EXPECT_EQ(first.Execute(), 112);
    TSaisieVINKMWindow second(nullptr, "T", "P", "", "", "", SAISIE_VIN_KM_DAM, 0);
    EXPECT_EQ(second.Execute(), 27);
    // The second window starts from its own empty values and takes nothing over from the VIN typed
    // in the first.
    EXPECT_EQ(second.GetCodeVINChoisi(), "");
}

} // namespace
