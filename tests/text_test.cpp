// The shared text operations: trimming, appending pieces, lines and decimal
// numbers.
#include "platform/Text.h"
#include "platform/TextBuffer.h"
#include "platform/TextList.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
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
    TextBuffer out;
    out.Append("<");
    // A default view has no data at all: nothing is copied from it.
    text::AppendPieces(out, "a"sv, std::string_view(), ""sv, std::string_view("bc"), "\n"sv);
    EXPECT_EQ(out.View(), "<abc\n");
    text::AppendPieces(out, std::string_view());
    EXPECT_EQ(out.View(), "<abc\n");
}

// The writer's buffer against a std::string doing the same: pieces of every
// length around its growth steps, taken back and cleared in between. What was
// written survives each growth; what was taken back never shows again.
TEST(Text, TextBufferHoldsWhatWasWrittenAcrossEveryGrowth) {
    TextBuffer buffer;
    std::string expected;
    const std::size_t lengths[] = {0, 1, 255, 1, 256, 511, 3000, 7, 70000, 2};
    char fill = 'a';
    for (int round = 0; round < 2; ++round) {
        for (const std::size_t n : lengths) {
            const std::string piece(n, fill++);
            if (n % 2 == 0) {
                buffer.Append(piece);
            } else if (n != 0) {
                std::memcpy(buffer.Extend(n), piece.data(), n);
            }
            expected += piece;
            ASSERT_EQ(buffer.View(), expected) << "after a piece of " << n;
            ASSERT_GE(buffer.capacity(), buffer.size());
        }
        buffer.Truncate(expected.size() + 5); // longer than it is: unchanged
        EXPECT_EQ(buffer.View(), expected);
        buffer.Truncate(300);
        expected.resize(300);
        EXPECT_EQ(buffer.View(), expected);
        EXPECT_EQ(buffer.ViewFrom(298), expected.substr(298));
        const std::size_t room = buffer.capacity();
        buffer.clear();
        expected.clear();
        EXPECT_TRUE(buffer.empty());
        EXPECT_EQ(buffer.capacity(), room); // cleared, the room stays
    }
    buffer.Release();
    EXPECT_EQ(buffer.capacity(), 0u);
    buffer.Append("again");
    EXPECT_EQ(buffer.View(), "again");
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
    // The largest long and one past it, in the width long has here (64
    // bits on Linux, 32 on Windows).
    const std::string largest = std::to_string(LONG_MAX);
    const std::string tooLarge = std::to_string(static_cast<unsigned long>(LONG_MAX) + 1);
    const struct {
        std::string in;
        bool ok;
        long value;
    } cases[] = {
        {"7", true, 7},    {" -12 \r\n", true, -12},  {"+3", true, 3},         {"", false, 0},
        {"-", false, 0},   {"12ab", false, 0},        {"Not found", false, 0}, {"../x", false, 0},
        {"1 2", false, 0}, {largest, true, LONG_MAX}, {tooLarge, false, 0},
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
