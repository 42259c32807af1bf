// The phrase dictionary and the phrase builder.
#include "TestSupport.h"
#include "host/Phrase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// A tool directory whose setup names a language; the dictionary is read anew
// on each reattach.
class PhraseTest : public ::testing::Test {
protected:
    void UseLanguage(const std::string& language) {
        m_Tool.Write("SETUP.CAD", "Language=" + language + "\r\n");
        m_Tool.Reattach();
    }
    void UseDictionary(const std::string& language, const std::string& content) {
        m_Tool.Write("phrases/" + language + ".txt", content);
        UseLanguage(language);
    }
    static std::string Built(const std::string& text, const char* fill = nullptr) {
        PhraseBuilder b;
        b.Add(text);
        if (fill)
            b.FillWildcard(fill);
        std::string out;
        b.TakeText(out);
        EXPECT_EQ(out, b.Text());
        return out;
    }
    TempToolDir m_Tool;
};

TEST_F(PhraseTest, BuiltInEnglishServesWithoutDictionaryFiles) {
    UseLanguage("en");
    EXPECT_EQ(PhraseByCode(21323), "less than");
    EXPECT_EQ(PhraseByCode(144926), "Customer code");
    // A language without a file falls back to the built-in texts too.
    UseLanguage("xx");
    EXPECT_EQ(PhraseByCode(82524), "VIN");
    EXPECT_EQ(PhraseByCode(1), "[phrase 1]");
}

TEST_F(PhraseTest, SecondLanguageFromTheToolDirectory) {
    m_Tool.Write("phrases/fr.txt", ReadFile(std::string(SESMARK_SOURCE_DATA) + "/phrases/fr.txt"));
    UseLanguage("FR"); // the setup's spelling does not matter
    EXPECT_EQ(PhraseByCode(21323), "inf\xe9rieur \xe0");
    EXPECT_EQ(PhraseByCode(144926), "Code client");
    EXPECT_EQ(Built("@P54122-THESAU : 12"), "Kilom\xe9trage : 12");
    EXPECT_EQ(PhraseByCode(2), "[phrase 2]");
    // Back to English once the setup says so.
    UseLanguage("en");
    EXPECT_EQ(PhraseByCode(144926), "Customer code");
}

TEST_F(PhraseTest, DictionaryFileLinesAndFallback) {
    UseDictionary("de", "# comment\r\n"
                        "21323\tkleiner als\r\n"
                        "5\t*Kunden* nummer\r\n"
                        "6\t\xe9t\xe9\n"
                        "7x\tnot a number\n"
                        "no tab here\n");
    EXPECT_EQ(PhraseByCode(21323), "kleiner als");
    EXPECT_EQ(PhraseByCode(6), "\xe9t\xe9");
    EXPECT_EQ(PhraseByCode(7), "[phrase 7]");
    EXPECT_EQ(PhraseByCode(82524), "VIN"); // missing here: the built-in text
    EXPECT_EQ(PhraseCapitalized(5), "Kunden nummer");
    EXPECT_EQ(PhraseCapitalized(6), "\xc9t\xe9");
}

TEST_F(PhraseTest, LanguageCannotLeaveTheDictionaryFolder) {
    m_Tool.Write("evil.txt", "21323\tescaped\n");
    UseLanguage("../evil");
    EXPECT_EQ(PhraseByCode(21323), "less than");
}

TEST_F(PhraseTest, BuilderExpandsReferences) {
    UseDictionary("en", "21323\tless than\n6\t\xe9t\xe9\n8\tvalue * here\n");
    struct Case {
        const char* text;
        const char* fill; // null: FillWildcard is not called
        const char* expected;
    } cases[] = {
        {"@P21323-THESAU", nullptr, "less than"},
        {"@P21323-THESAU@T", nullptr, "Less than"},
        {"@P6-THESAU@T", nullptr, "\xc9t\xe9"},
        {"a @P21323-THESAU b @P6-THESAU", nullptr, "a less than b \xe9t\xe9"},
        {"@P21323-THESAU@T*", nullptr, "Less than*"},
        {"@P21323-THESAU@T*", "", "Less than"},
        {"@P21323-THESAU@T*", " 5", "Less than 5"},
        {"@P21323-THESAU", "", "less than"}, // nothing to fill
        // "@*" is a literal star that the wildcard leaves alone.
        {"@P21323-THESAU@*x*", "!", "less than*x!"},
        // The phrase's own star is the wildcard.
        {"@P8-THESAU", "42", "value 42 here"},
        {"@P999-THESAU", nullptr, "[phrase 999]"},
        // Not references: copied as they stand.
        {"@P-THESAU @P12 @P12-THES @T", nullptr, "@P-THESAU @P12 @P12-THES @T"},
        {"", nullptr, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Built(c.text, c.fill), c.expected) << c.text;
}

TEST_F(PhraseTest, BuilderComposesLinesAndKeyCaptions) {
    UseDictionary("en", "1\tENTER: validate\n2\tF1: default values\n3\tlimit *\n");
    PhraseBuilder b;
    b.Add("first");
    b.SelectLine(2);
    b.AddCodeWithSymbol(1, '>', "!");
    b.SelectLine(0);
    b.Add(" line");
    EXPECT_EQ(b.Text(), "first line\n\n> ENTER: validate!");
    b.Reset();
    EXPECT_EQ(b.Text(), "");
    b.SetFormat("[%s]");
    b.AddCodeWithSymbol(2, '#', "");
    b.AddCodeWithStarAndSymbol(3, "17", '-', " km");
    EXPECT_EQ(b.Text(), "[# F1: default values][- limit 17 km]");
    b.Reset(); // also forgets the format and the line
    b.AddCodeWithSymbol(2, '#', "");
    EXPECT_EQ(b.Text(), "# F1: default values");
}

} // namespace
