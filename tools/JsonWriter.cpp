#include "JsonWriter.h"

#include "PlainRun.h"

#include "Latin1Utf8.h"

#include <charconv>

namespace cli {

namespace {
constexpr char kHex[] = "0123456789abcdef";

// One escaper for both kinds of text: they differ only in what a byte from
// 0x80 up is. A trace's byte is a character of its own, read as Windows-1252
// (0x80 to 0x9F are "€", "’", "œ", ..., but for the five bytes it leaves
// undefined, which stay C1 controls and are escaped); in UTF-8 the C1 controls
// are 0xC2 0x80 to 0xC2 0x9F (escaped the same) and every other byte belongs
// to a character that is kept as it is.
template <bool kUtf8> void AppendEscapedAs(std::string& out, std::string_view text) {
    const char* p = text.data();
    const char* end = p + text.size();
    const auto unicode = [&out](unsigned char code) {
        out += "\\u00";
        out += kHex[code >> 4];
        out += kHex[code & 15];
    };
    while (p < end) {
        static constexpr unsigned char kSpecials[] = {'"', '\\'};
        const char* run = p;
        p = SkipPlain(p, end, kSpecials);
        out.append(run, static_cast<std::size_t>(p - run)); // by length: no overlap check
        if (p == end)
            break;
        const unsigned char c = static_cast<unsigned char>(*p++);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (kUtf8 && c >= 0x80) {
                const unsigned char next = p < end ? static_cast<unsigned char>(*p) : 0;
                if (c == 0xC2 && next >= 0x80 && next < 0xA0) {
                    unicode(next);
                    ++p;
                } else {
                    out += static_cast<char>(c);
                }
            } else if (c < 0xa0 && !charset::IsWindows1252Only(c)) {
                unicode(c); // C0, DEL and the C1 left: what the cases above leave below 0xa0
            } else {
                charset::AppendTraceCharAsUtf8(out, c);
            }
        }
    }
}

} // namespace

void JsonWriter::AppendEscaped(std::string& out, std::string_view latin1) {
    AppendEscapedAs<false>(out, latin1);
}

void JsonWriter::AppendEscapedUtf8(std::string& out, std::string_view utf8) {
    AppendEscapedAs<true>(out, utf8);
}

void JsonWriter::BeforeValue() {
    if (m_AfterKey) {
        m_AfterKey = false;
        return;
    }
    if (!m_First.empty()) {
        if (!m_First.back())
            m_Out += ',';
        m_First.back() = false;
        if (m_Indent != 0) {
            m_Out += '\n';
            m_Out.append(m_First.size() * static_cast<std::size_t>(m_Indent), ' ');
        }
    }
}

// Indented, a container that holds anything closes on a line of its own.
void JsonWriter::Close(char bracket) {
    if (m_Indent != 0 && !m_First.back()) {
        m_Out += '\n';
        m_Out.append((m_First.size() - 1) * static_cast<std::size_t>(m_Indent), ' ');
    }
    m_Out += bracket;
    m_First.pop_back();
}

void JsonWriter::BeginObject() {
    BeforeValue();
    m_Out += '{';
    m_First.push_back(true);
}

void JsonWriter::EndObject() {
    Close('}');
}

void JsonWriter::BeginArray() {
    BeforeValue();
    m_Out += '[';
    m_First.push_back(true);
}

void JsonWriter::EndArray() {
    Close(']');
}

void JsonWriter::Key(std::string_view name) {
    BeforeValue();
    m_Out += '"';
    AppendEscaped(m_Out, name);
    m_Out += m_Indent != 0 ? "\": " : "\":";
    m_AfterKey = true;
}

void JsonWriter::String(std::string_view latin1) {
    BeforeValue();
    m_Out += '"';
    AppendEscaped(m_Out, latin1);
    m_Out += '"';
}

void JsonWriter::Utf8String(std::string_view utf8) {
    BeforeValue();
    m_Out += '"';
    AppendEscapedUtf8(m_Out, utf8);
    m_Out += '"';
}

void JsonWriter::EscapedString(std::string_view escaped) {
    BeforeValue();
    m_Out += '"';
    m_Out += escaped;
    m_Out += '"';
}

void JsonWriter::Members(std::string_view json) {
    BeforeValue();
    m_Out += json;
}

void JsonWriter::StringOrNull(std::string_view latin1) {
    if (latin1.empty())
        Null();
    else
        String(latin1);
}

void JsonWriter::Number(std::int64_t value) {
    BeforeValue();
    char text[24];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    (void)ec;
    m_Out.append(text, static_cast<std::size_t>(end - text));
}

void JsonWriter::Unsigned(std::uint64_t value) {
    BeforeValue();
    char text[24];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    (void)ec;
    m_Out.append(text, static_cast<std::size_t>(end - text));
}

void JsonWriter::Bool(bool value) {
    BeforeValue();
    m_Out += value ? "true" : "false";
}

void JsonWriter::Null() {
    BeforeValue();
    m_Out += "null";
}

} // namespace cli
