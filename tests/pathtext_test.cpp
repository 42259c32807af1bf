// How the command turns a file-system path into text (tools/PathText.h) and
// how each writer shows that text (tools/ShownText.h, tools/JsonWriter.h): a
// path's UTF-8 stays as it is, a byte that is no part of well-formed UTF-8 is
// its ISO-8859-1 character, and the writers escape the result as UTF-8 text,
// never converting it a second time.
#include "../tools/JsonWriter.h"
#include "../tools/PathText.h"
#include "../tools/ShownText.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

TEST(PathText, KeepsUtf8AndReadsEveryOtherByteAsIsoLatin1) {
    const struct {
        const char* name;
        std::string path;
        std::string text;
    } cases[] = {
        {"empty", "", ""},
        {"ASCII", "/tmp/a b/hist/trace1.xml", "/tmp/a b/hist/trace1.xml"},
        {"two-byte UTF-8", "/tmp/dossier \xC3\xA9/t.xml", "/tmp/dossier \xC3\xA9/t.xml"},
        {"three-byte UTF-8", "prix \xE2\x82\xAC", "prix \xE2\x82\xAC"},
        {"four-byte UTF-8", "car \xF0\x9F\x9A\x97", "car \xF0\x9F\x9A\x97"},
        {"last code points before and after the surrogates", "\xED\x9F\xBF\xEE\x80\x80",
         "\xED\x9F\xBF\xEE\x80\x80"},
        {"highest code point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        {"lone ISO-8859-1 byte", "caf\xE9/t.xml", "caf\xC3\xA9/t.xml"},
        {"UTF-8 beside a lone byte", "\xC3\xA9\xE9", "\xC3\xA9\xC3\xA9"},
        {"stray continuation byte", "a\x80", "a\xC2\x80"},
        {"two-byte sequence cut at the end", "d\xC3", "d\xC3\x83"},
        {"three-byte sequence cut at the end", "d\xE2\x82", "d\xC3\xA2\xC2\x82"},
        {"sequence cut by ASCII", "\xE2\x82/x", "\xC3\xA2\xC2\x82/x"},
        {"overlong two-byte form", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
        {"overlong three-byte form", "\xE0\x80\xAF", "\xC3\xA0\xC2\x80\xC2\xAF"},
        {"overlong four-byte form", "\xF0\x82\x82\xAC", "\xC3\xB0\xC2\x82\xC2\x82\xC2\xAC"},
        {"encoded surrogate", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xC2\x80\xC2\x80"},
        {"lead byte no sequence has", "\xFF", "\xC3\xBF"},
    };
    for (const auto& c : cases) {
        const std::string text = cli::PathText(c.path);
        EXPECT_EQ(text, c.text) << c.name;
        // What PathText gives is well-formed UTF-8: shown again, it stays.
        EXPECT_EQ(cli::PathText(text), text) << c.name;
    }
    // A sequence cut by the end of the view, the rest of it beyond: not read.
    EXPECT_EQ(cli::PathText(std::string_view("d\xC3\xA9", 2)), "d\xC3\x83");
}

TEST(PathText, ShownForATerminalAPageAndJsonWithoutASecondConversion) {
    const struct {
        const char* name;
        std::string path;
        std::string terminal; // ShownPath
        std::string html;     // AppendShownPath(..., true)
        std::string json;     // JsonWriter::Utf8String(PathText(path))
    } cases[] = {
        {"UTF-8 letter", "dossier \xC3\xA9", "dossier \xC3\xA9", "dossier \xC3\xA9",
         "\"dossier \xC3\xA9\""},
        {"ISO-8859-1 letter", "caf\xE9", "caf\xC3\xA9", "caf\xC3\xA9", "\"caf\xC3\xA9\""},
        {"C0 control", "a\x1b[31m\n", "a\\x1b[31m\\x0a", "a\\x1b[31m\\x0a", "\"a\\u001b[31m\\n\""},
        {"DEL", "a\x7f", "a\\x7f", "a\\x7f", "\"a\\u007f\""},
        {"C1 control in UTF-8", "a\xC2\x9B-", "a\\x9b-", "a\\x9b-", "\"a\\u009b-\""},
        {"C1 control as a lone byte", "a\x85", "a\\x85", "a\\x85", "\"a\\u0085\""},
        {"markup and quotes", "<a&b \"\xC3\xA9\">\\", "<a&b \"\xC3\xA9\">\\",
         "&lt;a&amp;b &quot;\xC3\xA9&quot;&gt;\\", "\"<a&b \\\"\xC3\xA9\\\">\\\\\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cli::ShownPath(c.path), c.terminal) << c.name;
        std::string html;
        cli::AppendShownPath(html, c.path, true);
        EXPECT_EQ(html, c.html) << c.name;
        std::string json;
        cli::JsonWriter(json).Utf8String(cli::PathText(c.path));
        EXPECT_EQ(json, c.json) << c.name;
    }
    // A text of the trace is ISO-8859-1: the same bytes are two characters there.
    EXPECT_EQ(cli::ShownText("\xC3\xA9"), "\xC3\x83\xC2\xA9");
    std::string latin1;
    cli::JsonWriter(latin1).String("\xC3\xA9");
    EXPECT_EQ(latin1, "\"\xC3\x83\xC2\xA9\"");
}

// A message as standard error shows it: its own line ends and tabs kept,
// every other control character shown, raw bytes of a path made characters,
// and text already shown left as it is.
TEST(PathText, MessagesShowControlsButTheirOwnLayout) {
    const struct {
        std::string message;
        std::string shown;
    } cases[] = {
        {"plain: no such file", "plain: no such file"},
        {"a\tb\nc", "a\tb\nc"},
        {"x\x1b]0;t\x07y", "x\\x1b]0;t\\x07y"},
        {"old\xe9/t.xml: cut", "old\xc3\xa9/t.xml: cut"},
        {"dossier \xc3\xa9 \xc2\x9b", "dossier \xc3\xa9 \\x9b"},
        {"x\\x1b shown already", "x\\x1b shown already"},
        {"cr\rlf", "cr\\x0dlf"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cli::ShownMessage(c.message), c.shown) << c.message;
        EXPECT_EQ(cli::ShownMessage(cli::ShownMessage(c.message)), c.shown) << c.message;
    }
}

} // namespace
