// The parameter base: rows, attribute lines, sanitising and the line limit.
#include "TestSupport.h"
#include "TrManage/CTrElmt.h"
#include "TrManage/CTrParam.h"
#include "TrManage/CTrParamCatalogue.h"
#include "TrManage/XmlClean.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A base parameter with rows chosen by the test.
class Rows : public CTrParam {
public:
    // The tags are moved into m_Tags before the body takes c_str() from them, so the rows are
    // built from strings the object itself owns; m_Tags must not change afterwards. The loop stops
    // at the shorter list, so a surplus number or tag gets no row.
    Rows(std::vector<int> numbers, std::vector<std::string> tags) : m_Tags(std::move(tags)) {
        for (std::size_t i = 0; i < numbers.size() && i < m_Tags.size(); ++i)
            m_Rows.push_back({numbers[i], m_Tags[i].c_str()});
        SetRows(m_Rows);
    }

private:
    std::vector<std::string> m_Tags;
    std::vector<ParamRow> m_Rows;
};

TEST(ParamBase, WithoutRowsRendersNothing) {
    CTrParam param;
    EXPECT_EQ(param.GetNbAttr(), 0);
    EXPECT_EQ(RenderParam(param), "");
    std::string out = "untouched";
    EXPECT_EQ(param.GetAttribut(0, out), 0);
    EXPECT_EQ(out, "untouched");
    // A tag without a row is answered with the row count, which is 0 here, so this 0 means "not
    // found" and not "first row".
    EXPECT_EQ(param.IndexOfTag(""), 0);
}

TEST(ParamBase, AttributeLinesSanitiseValuesAndKeepTags) {
    std::string phrase = "<";
    CleanXMLValue(phrase); // the dictionary's text for "<", whatever the language
    // The cases below build their expected text from the phrase, so a phrase that still held "<"
    // would make the "x<y" case prove nothing.
    ASSERT_EQ(phrase.find('<'), std::string::npos);
    const struct {
        const char* tag;
        std::string value;
        std::string written;
    } cases[] = {
        {"KEY", "AB", "AB"},
        {"KEY", "A&B", "AANDB"},
        {"KEY", "&&", "ANDAND"},
        {"KEY", "x<y", "x" + phrase + "y"},
        {"KEY", "a\"b>c'", "a\"b>c'"},
        {"REF HARD", "", ""},
        {"KEY", std::string("\xe9t\xe9", 3), std::string("\xe9t\xe9", 3)},
    };
    // One parameter serves every case, as the tag and value are passed in and no row is needed.
    // Only "&" and "<" are replaced in these cases; quotes, ">" and the bytes 0xE9 come out as
    // they went in.
    CTrParam param;
    for (const auto& c : cases)
        EXPECT_EQ(param.XMLFormatAttribut(c.tag, c.value), AttributeLine(c.tag, c.written))
            << c.value;
}

TEST(ParamBase, RenderingCleansACopyNotTheStoredValue) {
    Rows param({7}, {"V"});
    param.SetAttribut(7, "A&B");
    EXPECT_EQ(RenderParam(param), AttributeLine("V", "AANDB"));
    std::string out;
    EXPECT_EQ(param.GetAttribut(7, out), 1);
    EXPECT_EQ(out, "A&B");
}

TEST(ParamBase, RowsSetAndReadByNumber) {
    // Number 3 has two rows, so setting it once fills both A and C. Number 4 has none and leaves
    // the rendering as it was.
    Rows param({3, 9, 3}, {"A", "B", "C"});
    param.SetAttribut(3, "three");
    param.SetAttribut(9, "nine");
    param.SetAttribut(9, "nine again");
    param.SetAttribut(4, "no row");
    EXPECT_EQ(RenderParam(param), AttributeLine("A", "three") + AttributeLine("B", "nine again") +
                                      AttributeLine("C", "three"));
    std::string out = "untouched";
    EXPECT_EQ(param.GetAttribut(4, out), 0);
    EXPECT_EQ(out, "untouched");
    EXPECT_EQ(param.GetAttribut(9, out), 1);
    EXPECT_EQ(out, "nine again");
    EXPECT_EQ(param.IndexOfTag("C"), 2);
    // Tags are compared with regard to case: "c" misses "C" and gives the row count, 3.
    EXPECT_EQ(param.IndexOfTag("c"), 3);
    EXPECT_EQ(param.IndexOfTag("D"), 3);
    EXPECT_EQ(param.NAttrAt(1), 9);
}

// Lines of 50000, 20000 and 5000 characters: the second would pass the limit
// and is skipped, the third still fits.
TEST(ParamBase, LineLimitSkipsWholeLinesOnly) {
    Rows param({1, 2, 3}, {"A", "B", "C"});
    // The three tags have the same length, so one overhead serves for all. A takes 50000
    // characters, B would bring the text to 70000 and is skipped, and C ends it at 55000.
    const std::size_t overhead = AttributeLine("A", "").size();
    const std::string a(50000 - overhead, 'a'), b(20000 - overhead, 'b'), c(5000 - overhead, 'c');
    param.SetAttribut(1, a);
    param.SetAttribut(2, b);
    param.SetAttribut(3, c);
    const std::string text = RenderParam(param);
    EXPECT_EQ(text.size(), 55000u);
    EXPECT_EQ(text, AttributeLine("A", a) + AttributeLine("C", c));
}

// A second line that brings the text to exactly 60000 characters is refused;
// one that brings it to 59999 is kept.
TEST(ParamBase, LineLimitIsStrictlyBelowSixtyThousand) {
    const std::size_t overhead = AttributeLine("A", "").size(); // an empty line
    // The second line is empty and adds just the overhead. In the first case the sum is 59999 and
    // both lines stay; in the second it would be 60000, so B is dropped and the first line remains
    // alone.
    const struct {
        std::size_t firstLine, total;
    } cases[] = {{60000 - overhead - 1, 59999}, {60000 - overhead, 60000 - overhead}};
    for (const auto& c : cases) {
        Rows param({1, 2}, {"A", "B"});
        param.SetAttribut(1, std::string(c.firstLine - overhead, 'a'));
        EXPECT_EQ(RenderParam(param).size(), c.total) << c.firstLine;
    }
}

TEST(ParamLists, EntriesAreWrittenInOrderAndReadBackJoined) {
    // Number 100 collects a list where the other numbers overwrite a row. The frames are written
    // after the table rows although they were set before the title, and reading joins them with
    // "#" after each entry, the last included.
    CTrPMenu menu;
    for (const char* frame : {"f1", "f2", "f3"})
        menu.SetAttribut(100, frame);
    menu.SetAttribut(3, "title");
    const std::string text = RenderParam(menu);
    EXPECT_EQ(text, AttributeLine("SGMLFILE", "") + AttributeLine("ITEMSELECT", "") +
                        AttributeLine("ITEMTITLE", "title") + AttributeLine("PHRASETHESAUR", "") +
                        AttributeLine("KEYPRESS", "") + AttributeLine("COMTRAME", "f1") +
                        AttributeLine("COMTRAME", "f2") + AttributeLine("COMTRAME", "f3"));
    std::string out;
    EXPECT_EQ(menu.GetAttribut(100, out), 1);
    EXPECT_EQ(out, "f1#f2#f3#");
    // A list box with no entries renders nothing, yet still answers 1 for its list and replaces
    // the text left in out by the menu.
    CTrPLBox empty;
    EXPECT_EQ(RenderParam(empty), "");
    EXPECT_EQ(empty.GetAttribut(37, out), 1);
    EXPECT_EQ(out, "");
}

} // namespace
