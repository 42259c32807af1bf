// Conversion between ISO-8859-1 bytes (the texts of traces and settings
// files) and UTF-8, written once for the library, the command-line host and
// the archive. Header only and free of any dependency, so that each of them
// compiles it in without reaching into the others' layers.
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
