// The shared text operations: trimming, appending pieces, lines and decimal
// numbers.
#include "platform/Text.h"
#include "platform/TextList.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

TEST(Text, TrimTakesOnlyTheGivenCharactersAround) {
    EXPECT_EQ(text::Trim(" \t a b \r\n"), "a b");
    EXPECT_EQ(text::Trim(" \t\r\n"), "");
    EXPECT_EQ(text::TrimRight("ab\t  ", " "), "ab\t");
    EXPECT_EQ(text::TrimLeft("  ab  "), "ab  ");
    EXPECT_EQ(text::TrimRight("", " "), "");
}

// Entries of one buffer: empty ones keep their place, a cleared list starts
// over, an exchange moves every entry.
TEST(Text, TextListKeepsEachEntryWhole) {
    const std::vector<std::string> entries = {"12 34", "", "AB CD EF", "", std::string(700, '7')};
    TextList list, other;
    for (const std::string& entry : entries)
        list.push_back(entry);
    ASSERT_EQ(list.size(), entries.size());
    std::vector<std::string> read;
    for (const std::string_view entry : list)
        read.emplace_back(entry);
    EXPECT_EQ(read, entries);
    EXPECT_EQ(list.TotalLength(), 5u + 8u + 700u);

    other.push_back("left over");
    list.swap(other);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], "left over");
    EXPECT_EQ(other[4], std::string(700, '7'));

    other.clear();
    EXPECT_TRUE(other.empty());
    EXPECT_EQ(other.TotalLength(), 0u);
    other.push_back("again");
    ASSERT_EQ(other.size(), 1u);
    EXPECT_EQ(other[0], "again");
    other.Release();
    EXPECT_TRUE(other.empty());
}

TEST(Text, AppendPiecesAddsEveryPieceInOrderEmptyViewsIncluded) {
    using namespace std::string_view_literals;
    std::string out = "<";
    // A default view has no data at all: nothing is copied from it.
    text::AppendPieces(out, "a"sv, std::string_view(), ""sv, std::string_view("bc"), "\n"sv);
    EXPECT_EQ(out, "<abc\n");
    text::AppendPieces(out, std::string_view());
    EXPECT_EQ(out, "<abc\n");
}

TEST(Text, SplitLinesDropsTheLineEnds) {
    const struct {
        const char* in;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\r\nb\n\nc", {"a", "b", "", "c"}},
        {"a\r\r\n", {"a\r"}}, // only the one carriage return before the line feed
    };
    for (const auto& c : cases) {
        const std::vector<std::string_view> got = text::SplitLines(c.in);
        EXPECT_EQ(std::vector<std::string>(got.begin(), got.end()), c.lines) << c.in;
    }
}

TEST(Text, ReadNumberWantsTheWholeText) {
    const struct {
        const char* in;
        bool ok;
        long value;
    } cases[] = {
        {"7", true, 7},
        {" -12 \r\n", true, -12},
        {"+3", true, 3},
        {"", false, 0},
        {"-", false, 0},
        {"12ab", false, 0},
        {"Not found", false, 0},
        {"../x", false, 0},
        {"1 2", false, 0},
        {"9223372036854775807", true, LONG_MAX},
        {"9223372036854775808", false, 0},
    };
    for (const auto& c : cases) {
        long value = 0;
        EXPECT_EQ(text::ReadNumber(c.in, value), c.ok) << c.in;
        EXPECT_EQ(value, c.value) << c.in;
    }
    EXPECT_EQ(text::NumberOr("abc", 5), 5);
}

TEST(Text, LeadingNumberReadsAsTheCLibraryAndClamps) {
    const struct {
        const char* in;
        int value;
    } cases[] = {
        {"42abc", 42},
        {"  -7", -7},
        {"abc", 0},
        {"", 0},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"-2147483649", INT_MIN},
        {"99999999999999999999999", INT_MAX},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text::LeadingNumber(c.in), c.value) << c.in;
}

} // namespace
