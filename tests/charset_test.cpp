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

} // namespace
