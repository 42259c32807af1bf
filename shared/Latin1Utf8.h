// Conversion between the 8-bit texts of traces and settings files and UTF-8,
// written once for the library, the command-line host and the archive. Header
// only and free of any dependency, so that each of them compiles it in
// without reaching into the others' layers.
//
// Two readings of the same bytes:
// - ISO-8859-1, byte for byte (Latin1ToUtf8, Utf8ToLatin1): for files
//   rewritten in another encoding, where every byte must come back.
// - Windows-1252 (TraceTextToUtf8, Utf8ToTraceText): for every text shown to
//   a person or handed to another program. Windows hosts write their texts
//   (’ – œ €) into traces labelled ISO-8859-1, as bytes 0x80 to 0x9F, where
//   ISO-8859-1 has only invisible C1 controls; browsers and the WHATWG
//   Encoding standard read that label as Windows-1252 too. The five bytes
//   Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stay the C1
//   controls of the same number, as WHATWG decodes them, so that every
//   output shows them as escapes. The trace's bytes are never changed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace charset {

// One ISO-8859-1 byte appended as UTF-8: every byte is one code point.
inline void AppendAsUtf8(std::string& out, unsigned char byte) {
    if (byte < 0x80) {
        out += static_cast<char>(byte);
    } else {
        out += static_cast<char>(0xC0 | (byte >> 6));
        out += static_cast<char>(0x80 | (byte & 0x3F));
    }
}

// The code point of a trace byte read as Windows-1252 (WHATWG's table): 0x80
// to 0x9F by the table below, every other byte as in ISO-8859-1.
inline constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98-9F
};
inline constexpr unsigned long TraceCodePoint(unsigned char byte) {
    return byte >= 0x80 && byte < 0xA0 ? kWindows1252High[byte - 0x80] : byte;
}
// Whether a byte is one of the 27 characters Windows-1252 puts where
// ISO-8859-1 has C1 controls (0x80 to 0x9F less the five it leaves undefined).
inline constexpr bool IsWindows1252Only(unsigned char byte) {
    return byte >= 0x80 && byte < 0xA0 && TraceCodePoint(byte) != byte;
}

// A code point appended as UTF-8 (below U+10000: all a trace byte gives).
inline void AppendCodePointAsUtf8(std::string& out, unsigned long code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// One trace byte appended as UTF-8, read as Windows-1252.
inline void AppendTraceCharAsUtf8(std::string& out, unsigned char byte) {
    AppendCodePointAsUtf8(out, TraceCodePoint(byte));
}

// Trace bytes as UTF-8 text, read as Windows-1252. A caller that shows the
// text still escapes the control characters (C0, DEL, and the five C1 left).
inline std::string TraceTextToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes)
        AppendTraceCharAsUtf8(out, static_cast<unsigned char>(c));
    return out;
}

inline std::string Latin1ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes)
        AppendAsUtf8(out, static_cast<unsigned char>(c));
    return out;
}

// The length of the UTF-8 sequence that starts at text[i] (1 to 4), with its
// code point in `code`; 0 when no well-formed sequence starts there: a stray
// continuation byte, a lead byte 0xC0, 0xC1 or above 0xF4, a cut sequence, an
// overlong form (E0 80..9F, F0 80..8F), an encoded surrogate (ED A0..BF) or a
// code point above U+10FFFF (F4 90..BF). An overlong form must never pass:
// "\xE0\x80\xBC" would otherwise read as "<".
inline std::size_t DecodeUtf8At(std::string_view text, std::size_t i, unsigned long& code) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (lead < 0x80) {
        code = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    }
    if (length == 0 || text.size() - i < length)
        return 0;
    const auto second = static_cast<unsigned char>(text[i + 1]);
    if (second < low || second > high)
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (next & 0x3Fu);
    }
    return length;
}

// UTF-8 text (as typed on the command line) to ISO-8859-1 bytes; false when the
// text is not valid UTF-8 or holds a character beyond U+00FF. Only U+0080 to
// U+00FF fit beyond ASCII: a two-byte sequence led by 0xC2 or 0xC3; every
// other sequence (longer ones, overlong forms, stray continuation bytes) is
// refused.
inline bool Utf8ToLatin1(std::string_view text, std::string& bytes) {
    bytes.clear();
    for (std::size_t i = 0; i < text.size();) {
        unsigned long code = 0;
        const std::size_t length = DecodeUtf8At(text, i, code);
        if (length == 0 || length > 2 || code > 0xFF)
            return false;
        bytes += static_cast<char>(code);
        i += length;
    }
    return true;
}

// The trace byte of a code point, as Windows-1252 writes it; false for a
// character it cannot hold. U+0080 to U+009F are taken only where
// Windows-1252 leaves the byte undefined (U+0081, U+008D, U+008F, U+0090,
// U+009D): the others are bytes of characters of their own (0x80 is "€").
inline bool TraceByteOf(unsigned long code, unsigned char& byte) {
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
        byte = static_cast<unsigned char>(code);
        return true;
    }
    for (unsigned i = 0; i < 32; ++i) {
        if (kWindows1252High[i] == code) {
            byte = static_cast<unsigned char>(0x80 + i);
            return true;
        }
    }
    return false;
}

// UTF-8 text (typed on the command line, a script) to trace bytes, written as
// Windows-1252 writes them: ISO-8859-1's characters and the 27 of
// Windows-1252 ("’", "–", "œ", "€", ...). False when the text is not valid
// UTF-8 or holds another character.
inline bool Utf8ToTraceText(std::string_view text, std::string& bytes) {
    bytes.clear();
    for (std::size_t i = 0; i < text.size();) {
        unsigned long code = 0;
        const std::size_t length = DecodeUtf8At(text, i, code);
        unsigned char byte = 0;
        if (length == 0 || !TraceByteOf(code, byte))
            return false;
        bytes += static_cast<char>(byte);
        i += length;
    }
    return true;
}

// UTF-8 to ISO-8859-1 where nothing may be refused: a character beyond
// U+00FF, and any byte that starts no well-formed sequence, becomes
// `replacement`.
inline std::string Utf8ToLatin1Or(std::string_view text, char replacement) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        unsigned long code = 0;
        const std::size_t length = DecodeUtf8At(text, i, code);
        if (length == 0) {
            out += replacement;
            ++i;
            continue;
        }
        out += code <= 0xFF ? static_cast<char>(code) : replacement;
        i += length;
    }
    return out;
}

} // namespace charset
