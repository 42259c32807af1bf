// The ISO-8859-1 / UTF-8 codec shared by the library, the command and the
// archive: the strict form refuses what the command line must not pass on,
// the lenient form (UTF-8 settings files) never loses the rest of a line.
#include "Latin1Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Charset, Latin1ToUtf8TakesEveryByteAsOneCodePoint) {
    EXPECT_EQ(charset::Latin1ToUtf8(std::string("a\x00\x7F\x80\xE9\xFF", 6)),
              std::string("a\x00\x7F\xC2\x80\xC3\xA9\xC3\xBF", 9));
}

TEST(Charset, Utf8ToLatin1AcceptsOnlyWhatFitsInOneByte) {
    const struct {
        const char* utf8;
        bool ok;
        const char* latin1;
    } cases[] = {
        {"plain", true, "plain"},
        {"H\xC3\xA9l\xC3\xA8ne \xC2\xB0", true, "H\xE9l\xE8ne \xB0"},
        {"\xC4\x80", false, ""},         // U+0100
        {"\xE2\x82\xAC", false, ""},     // the euro sign, three bytes
        {"\xC1\xA9", false, ""},         // overlong form of "i"
        {"\xE0\x80\x80", false, ""},     // overlong three-byte NUL
        {"a\xA9", false, ""},            // stray continuation byte
        {"\xC3", false, ""},             // cut sequence
        {"\xC3(", false, ""},            // lead without continuation
        {"\xF0\x9F\x98\x80", false, ""}, // beyond the plane
    };
    for (const auto& c : cases) {
        std::string bytes = "left over";
        EXPECT_EQ(charset::Utf8ToLatin1(c.utf8, bytes), c.ok) << c.utf8;
        if (c.ok) {
            EXPECT_EQ(bytes, c.latin1) << c.utf8;
        }
    }
}

TEST(Charset, Utf8ToLatin1OrReplacesWhatItCannotTake) {
    const struct {
        const char* utf8;
        const char* latin1;
    } cases[] = {
        {"Lef\xC3\xA8vre", "Lef\xE8vre"},
        {"5 \xE2\x82\xAC", "5 ?"},    // one replacement for the whole sequence
        {"a\xA9z", "a?z"},            // stray continuation byte
        {"\xC3", "?"},                // cut at the end
        {"\xC3(x", "?(x"},            // the next byte is read again
        {"\xF0\x9F\x98\x80!", "?!"},  // four bytes, one replacement
        {"\xF5\x80", "??"},           // no lead byte at all
        {"\xE0\x80\xBC", "???"},      // overlong "<": no sequence, each byte replaced
        {"\xF0\x80\x80\xBC", "????"}, // overlong four-byte "<"
        {"\xED\xA0\x80", "???"},      // an encoded surrogate
        {"\xF4\x90\x80\x80", "????"}, // beyond U+10FFFF
        {"\xE0\xA0\x80\xED\x9F\xBF\xF4\x8F\xBF\xBF", "???"}, // the edges that are allowed
    };
    for (const auto& c : cases)
        EXPECT_EQ(charset::Utf8ToLatin1Or(c.utf8, '?'), c.latin1) << c.utf8;
}

// Windows-1252's bytes 0x80 to 0x9F, as WHATWG's table gives them (the five
// it leaves undefined keep the code point of the byte), through the decoder
// and back through the encoder: every other byte reads as ISO-8859-1.
TEST(Charset, TraceTextsReadAndWriteAsWindows1252) {
    const struct {
        unsigned char byte;
        const char* utf8;
        bool windows1252;
    } cases[] = {
        {0x80, "\xE2\x82\xAC", true},                           // €
        {0x81, "\xC2\x81", false},                              // undefined: the C1 control
        {0x82, "\xE2\x80\x9A", true},                           // ‚
        {0x83, "\xC6\x92", true},                               // ƒ
        {0x84, "\xE2\x80\x9E", true},                           // „
        {0x85, "\xE2\x80\xA6", true},                           // …
        {0x86, "\xE2\x80\xA0", true},                           // †
        {0x87, "\xE2\x80\xA1", true},                           // ‡
        {0x88, "\xCB\x86", true},                               // ˆ
        {0x89, "\xE2\x80\xB0", true},                           // ‰
        {0x8A, "\xC5\xA0", true},                               // Š
        {0x8B, "\xE2\x80\xB9", true},                           // ‹
        {0x8C, "\xC5\x92", true},                               // Œ
        {0x8D, "\xC2\x8D", false},    {0x8E, "\xC5\xBD", true}, // Ž
        {0x8F, "\xC2\x8F", false},    {0x90, "\xC2\x90", false}, {0x91, "\xE2\x80\x98", true}, // ‘
        {0x92, "\xE2\x80\x99", true},                           // ’
        {0x93, "\xE2\x80\x9C", true},                           // “
        {0x94, "\xE2\x80\x9D", true},                           // ”
        {0x95, "\xE2\x80\xA2", true},                           // •
        {0x96, "\xE2\x80\x93", true},                           // –
        {0x97, "\xE2\x80\x94", true},                           // —
        {0x98, "\xCB\x9C", true},                               // ˜
        {0x99, "\xE2\x84\xA2", true},                           // ™
        {0x9A, "\xC5\xA1", true},                               // š
        {0x9B, "\xE2\x80\xBA", true},                           // ›
        {0x9C, "\xC5\x93", true},                               // œ
        {0x9D, "\xC2\x9D", false},    {0x9E, "\xC5\xBE", true}, // ž
        {0x9F, "\xC5\xB8", true},                               // Ÿ
        {0x41, "A", false},           {0x7F, "\x7F", false},     {0xA0, "\xC2\xA0", false},
        {0xE9, "\xC3\xA9", false}, // é
        {0xFF, "\xC3\xBF", false},
    };
    for (const auto& c : cases) {
        const std::string byte(1, static_cast<char>(c.byte));
        EXPECT_EQ(charset::TraceTextToUtf8(byte), c.utf8) << int(c.byte);
        EXPECT_EQ(charset::IsWindows1252Only(c.byte), c.windows1252) << int(c.byte);
        std::string back = "left over";
        EXPECT_TRUE(charset::Utf8ToTraceText(c.utf8, back)) << int(c.byte);
        EXPECT_EQ(back, byte) << int(c.byte);
        // The byte-for-byte reading is left as it was.
        EXPECT_EQ(charset::Latin1ToUtf8(byte).size(), c.byte < 0x80 ? 1u : 2u);
    }
}

TEST(Charset, Utf8ToTraceTextRefusesWhatNeitherCharacterSetHolds) {
    const char* const refused[] = {
        "\xC2\x80",         // U+0080: 0x80 is the euro sign
        "\xC2\x9F",         // U+009F: 0x9F is Ÿ
        "\xC5\x81",         // Ł
        "\xE2\x80\x9B",     // U+201B, beside the quotes Windows-1252 has
        "\xF0\x9F\x98\x80", // beyond the plane
        "\xE2\x82",         // a cut euro sign
    };
    for (const char* text : refused) {
        std::string bytes;
        EXPECT_FALSE(charset::Utf8ToTraceText(text, bytes)) << text;
    }
    std::string bytes;
    ASSERT_TRUE(charset::Utf8ToTraceText("d\xE2\x80\x99"
                                         "allumage \xE2\x80\x93 5 \xE2\x82\xAC",
                                         bytes));
    EXPECT_EQ(bytes, "d\x92"
                     "allumage \x96 5 \x80");
}

} // namespace
