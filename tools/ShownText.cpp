#include "ShownText.h"

#include "PathText.h"
#include "PlainRun.h"

#include "Latin1Utf8.h"

namespace cli {

namespace {

// One escaper for both kinds of text: they differ only in what a byte from
// 0x80 up is. A trace's byte is a character of its own, read as Windows-1252
// (0x80 to 0x9F are "€", "’", "œ", ..., but for the five bytes it leaves
// undefined, which stay C1 controls); in UTF-8 the C1 controls are 0xC2 0x80
// to 0xC2 0x9F and every other byte belongs to a character that is kept as it
// is.
template <bool kUtf8> void AppendShownAs(std::string& out, std::string_view text, bool html) {
    static const char kHex[] = "0123456789abcdef";
    const char* p = text.data();
    const char* end = p + text.size();
    const auto hex = [&out](unsigned char code) {
        out += "\\x";
        out += kHex[code >> 4];
        out += kHex[code & 15];
    };
    while (p < end) {
        // A run of printable ASCII goes over at once.
        static constexpr unsigned char kHtml[] = {'&', '<', '>', '"'};
        static constexpr unsigned char kNone[] = {0x7f}; // DEL: already not plain
        const char* run = p;
        p = html ? SkipPlain(p, end, kHtml) : SkipPlain(p, end, kNone);
        out.append(run, static_cast<std::size_t>(p - run)); // by length: no overlap check
        if (p == end)
            break;
        const unsigned char u = static_cast<unsigned char>(*p++);
        if (kUtf8 && u >= 0x80) {
            const unsigned char next = p < end ? static_cast<unsigned char>(*p) : 0;
            if (u == 0xC2 && next >= 0x80 && next < 0xA0) {
                hex(next);
                ++p;
            } else {
                out += static_cast<char>(u);
            }
        } else if (u < 0x20 || u == 0x7f ||
                   (u >= 0x80 && u < 0xa0 && !charset::IsWindows1252Only(u))) {
            hex(u);
        } else if (u == '&') {
            out += "&amp;";
        } else if (u == '<') {
            out += "&lt;";
        } else if (u == '>') {
            out += "&gt;";
        } else if (u == '"') {
            out += "&quot;";
        } else {
            charset::AppendTraceCharAsUtf8(out, u);
        }
    }
}

} // namespace

void AppendShown(std::string& out, std::string_view latin1, bool html) {
    AppendShownAs<false>(out, latin1, html);
}

void AppendShownUtf8(std::string& out, std::string_view utf8, bool html) {
    AppendShownAs<true>(out, utf8, html);
}

std::string ShownText(const std::string& latin1) {
    std::string out;
    out.reserve(latin1.size());
    AppendShown(out, latin1);
    return out;
}

void AppendShownPath(std::string& out, std::string_view path, bool html) {
    AppendShownUtf8(out, PathText(path), html);
}

std::string ShownPath(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    AppendShownPath(out, path);
    return out;
}

std::string ShownMessage(std::string_view message) {
    const std::string text = PathText(message);
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != '\n' && text[i] != '\t')
            continue;
        AppendShownUtf8(out, std::string_view(text).substr(from, i - from));
        if (i < text.size())
            out += text[i];
        from = i + 1;
    }
    return out;
}

} // namespace cli
