// The escapers' run finder (tools/PlainRun.h) and the JSON escaper built on
// it: every byte that is not plain is found at every position of a text, in
// the sixteen-byte blocks and in the last bytes, and nothing past the text's
// end is looked at.
#include "../tools/JsonWriter.h"
#include "../tools/PlainRun.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

constexpr unsigned char kJsonSpecials[] = {'"', '\\'};
constexpr unsigned char kHtmlSpecials[] = {'&', '<', '>', '"'};

// The first byte that is not printable ASCII or is one of the specials, byte
// by byte.
template <int N> std::size_t FirstStop(std::string_view text, const unsigned char (&specials)[N]) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c >= 0x7f)
            return i;
        for (const unsigned char s : specials)
            if (c == s)
                return i;
    }
    return text.size();
}

template <int N> void CheckEveryPlace(const unsigned char (&specials)[N]) {
    // Bytes at the edges of the plain range, above it, and the specials of
    // both escapers.
    const unsigned char probes[] = {0x00, 0x09, 0x1f, 0x20, 0x7e, 0x7f, 0x80, 0x9f,
                                    0xa0, 0xff, '"',  '\\', '&',  '<',  '>',  'a'};
    for (std::size_t length = 0; length <= 40; ++length)
        for (std::size_t at = 0; at < length; ++at)
            for (const unsigned char probe : probes) {
                // Bytes past the end that would stop the scan: they must not count.
                std::string buffer(length, 'x');
                buffer[at] = static_cast<char>(probe);
                buffer += std::string(16, '\x01');
                const std::string_view text(buffer.data(), length);
                const char* found =
                    cli::SkipPlain(text.data(), text.data() + text.size(), specials);
                EXPECT_EQ(static_cast<std::size_t>(found - text.data()), FirstStop(text, specials))
                    << "length " << length << ", byte 0x" << std::hex << int(probe) << " at "
                    << std::dec << at;
            }
}

TEST(PlainRun, FindsEveryStopInBlocksAndInTheLastBytes) {
    CheckEveryPlace(kJsonSpecials);
    CheckEveryPlace(kHtmlSpecials);
}

TEST(PlainRun, JsonEscapingAroundBlockEdges) {
    // A quote, a control byte, DEL, C1 and a Latin-1 letter placed where a
    // block of sixteen ends and where the last bytes begin.
    struct Case {
        std::string in, out;
    } cases[] = {
        {std::string(15, 'a') + "\"" + std::string(16, 'b'),
         std::string(15, 'a') + "\\\"" + std::string(16, 'b')},
        {std::string(16, 'a') + "\x1b" + "c", std::string(16, 'a') + "\\u001bc"},
        {std::string(31, 'a') + "\x7f", std::string(31, 'a') + "\\u007f"},
        {"\x81" + std::string(20, 'd') + "\\", "\\u0081" + std::string(20, 'd') + "\\\\"},
        // Windows-1252's character at 0x85, "…", where ISO-8859-1 has a C1 control.
        {std::string(15, 'f') + "\x85", std::string(15, 'f') + "\xe2\x80\xa6"},
        {std::string(17, 'e') + "\xe9\n", std::string(17, 'e') + "\xc3\xa9\\n"},
        {"", ""},
    };
    for (const Case& c : cases) {
        std::string out;
        cli::JsonWriter::AppendEscaped(out, c.in);
        EXPECT_EQ(out, c.out) << c.in;
    }
}

} // namespace

namespace {

// The indented form a person reads (list --json, pdv show --json): a member
// or element a line, empty containers closed at once, texts escaped as in the
// compact form.
TEST(JsonWriterIndent, NestedDocumentsByteForByte) {
    struct Case {
        const char* name;
        void (*write)(cli::JsonWriter&);
        const char* want;
    } cases[] = {
        {"empty array",
         [](cli::JsonWriter& w) {
             w.BeginArray();
             w.EndArray();
         },
         "[]"},
        {"object in array",
         [](cli::JsonWriter& w) {
             w.BeginArray();
             w.BeginObject();
             w.MemberNumber("slot", 1);
             w.Member("vin", "QZ\x92\x81");
             w.Key("memo");
             w.BeginObject();
             w.EndObject();
             w.Key("list");
             w.BeginArray();
             w.Bool(true);
             w.Null();
             w.EndArray();
             w.EndObject();
             w.EndArray();
         },
         "[\n  {\n    \"slot\": 1,\n    \"vin\": \"QZ\xe2\x80\x99\\u0081\",\n    \"memo\": {},\n"
         "    \"list\": [\n      true,\n      null\n    ]\n  }\n]"},
    };
    for (const Case& c : cases) {
        std::string out;
        cli::JsonWriter w(out);
        w.SetIndent(2);
        c.write(w);
        EXPECT_EQ(out, c.want) << c.name;
    }
}

} // namespace
