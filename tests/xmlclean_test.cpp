// Sanitising of written values: "&" becomes "AND", "<" the text of phrase 21323,
// in the string form and in the fixed-size buffer form with its cut.
#include "TestSupport.h"

#include "TrManage/XmlClean.h"
#include "host/Phrase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class XmlCleanTest : public ::testing::Test {
protected:
    // The dictionary of the tool directory, with the given text for 21323.
    void UsePhrase(const std::string& text) {
        m_Tool.Write("phrases/en.txt", "21323\t" + text + "\n21324\tother\n");
        ResetPhraseDictionary();
    }
    void SetUp() override { UsePhrase("less than"); }
    void TearDown() override { ResetPhraseDictionary(); }
    TempToolDir m_Tool;
};

TEST_F(XmlCleanTest, CleanTestOnBothForms) {
    const std::pair<std::string, bool> cases[] = {
        {"", true},   {"plain text", true}, {"a>b \"q\" 'q'", true}, {"a<b", false}, {"a&b", false},
        {"&", false}, {"<", false},         {"\xff\xe9", true},
    };
    for (const auto& [text, clean] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(IsXMLClean(text.c_str()), clean);
        EXPECT_EQ(IsXMLClean(text), clean);
    }
    EXPECT_TRUE(IsXMLClean(static_cast<const char*>(nullptr)));
    // A default view has no data at all: an empty value of a list row.
    EXPECT_TRUE(IsXMLClean(std::string_view()));
}

// The copy that checks as it goes works in blocks of 32 bytes with a last
// block over bytes already taken: every length around those edges, with a
// "<" or "&" at the first, a middle and the last byte, or none.
TEST_F(XmlCleanTest, CopyIfCleanCopiesEveryByteAndFindsMarkupAnywhere) {
    for (const std::size_t n : {0u, 1u, 31u, 32u, 33u, 63u, 64u, 65u, 95u, 600u}) {
        std::string text(n, 'A');
        for (std::size_t i = 0; i < n; ++i)
            text[i] = static_cast<char>('0' + i % 10);
        std::vector<std::ptrdiff_t> places = {-1};
        if (n > 0)
            places.insert(places.end(), {0, static_cast<std::ptrdiff_t>(n / 2),
                                         static_cast<std::ptrdiff_t>(n - 1)});
        for (const std::ptrdiff_t at : places) {
            for (const char markup : {'<', '&'}) {
                std::string value = text;
                if (at >= 0)
                    value[static_cast<std::size_t>(at)] = markup;
                SCOPED_TRACE(std::to_string(n) + " bytes, markup at " + std::to_string(at));
                std::string copy(n, '\0');
                EXPECT_EQ(CopyIfXMLClean(copy.data(), value), at < 0);
                EXPECT_EQ(copy, value);
                EXPECT_EQ(IsXMLClean(value), at < 0);
            }
        }
    }
}

TEST_F(XmlCleanTest, CleanValueReplacesAmpersandsAndLessThanSigns) {
    const std::pair<std::string, std::string> cases[] = {
        {"A & B", "A AND B"},
        {"&&", "ANDAND"},
        {"&", "AND"},
        {"x<y", "xless thany"},
        {"a&<b", "aANDless thanb"},
        {"<<", "less thanless than"},
        {"end<", "endless than"},
        {"say \"hi\" > 'x'", "say \"hi\" > 'x'"},
        {"", ""},
    };
    for (const auto& [in, out] : cases) {
        SCOPED_TRACE(in);
        std::string value = in;
        CleanXMLValue(value);
        EXPECT_EQ(value, out);
        // Cleaning a cleaned text changes nothing more.
        CleanXMLValue(value);
        EXPECT_EQ(value, out);
    }
}

TEST_F(XmlCleanTest, PhraseTextIsNotScannedAgain) {
    struct Case {
        const char* phrase;
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"&<", "a<b<c", "a&<b&<c"}, // inserted "&" and "<" survive
        {"", "x<y<", "xy"},         // an empty phrase removes each "<"
        {"", "&<&", "ANDAND"},
        {"*lt*", "a<b", "alt*b"}, // the first star is filled with nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        UsePhrase(c.phrase);
        std::string value = c.in;
        CleanXMLValue(value);
        EXPECT_EQ(value, c.out);
    }
}

TEST_F(XmlCleanTest, CleanBufferCutsToItsCapacity) {
    struct Case {
        const char* what;
        std::string in;
        std::string out; // the whole buffer after the call, terminator and padding included
        bool fitted;
    };
    const std::string thirty = "ABCDEFGHIJKLMN&PQRSTUVWXYZ1234"; // 30 characters, one "&"
    const Case cases[] = {
        {"grows to 32, cut to 30", thirty, std::string("ABCDEFGHIJKLMNANDPQRSTUVWXYZ12") + '\0',
         false},
        {"fits; the rest is zeroed", "a<b", std::string("aless thanb") + std::string(20, '\0'),
         true},
        {"exactly full", std::string(28, 'x') + "&", std::string(28, 'x') + "AN" + '\0', false},
        {"exactly 30 after cleaning", std::string(27, 'x') + "&",
         std::string(27, 'x') + "AND" + '\0', true},
        {"clean text stays", "plain", std::string("plain") + std::string(26, '\0'), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        char buffer[31];
        std::memset(buffer, '#', sizeof buffer);
        std::memcpy(buffer, c.in.c_str(), c.in.size() + 1);
        EXPECT_EQ(CleanXMLBuffer(buffer, sizeof buffer), c.fitted);
        EXPECT_EQ(std::string(buffer, sizeof buffer), c.out);
    }

    // An empty text is left alone, bytes after its terminator included.
    char empty[4] = {'\0', 'x', 'y', 'z'};
    EXPECT_TRUE(CleanXMLBuffer(empty, sizeof empty));
    EXPECT_EQ(std::string(empty, sizeof empty), std::string("\0xyz", 4));
}

} // namespace
