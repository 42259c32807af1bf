#include "PathText.h"

#include "Latin1Utf8.h"

#include <cstddef>

namespace cli {

namespace {

// The length of the well-formed UTF-8 sequence at path[i] (1 to 4), else 0:
// the forms of the Unicode standard, so that an overlong form, an encoded
// surrogate (U+D800 to U+DFFF), a code point above U+10FFFF, a stray
// continuation byte and a sequence cut short are no sequence.
std::size_t SequenceAt(std::string_view path, std::size_t i) {
    const auto byte = [&path](std::size_t at) { return static_cast<unsigned char>(path[at]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // below: an overlong form
        else if (lead == 0xED)
            high = 0x9F; // above: a surrogate
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90; // below: an overlong form
        else if (lead == 0xF4)
            high = 0x8F; // above: beyond U+10FFFF
    } else {
        return 0;
    }
    if (path.size() - i < length || byte(i + 1) < low || byte(i + 1) > high)
        return 0;
    for (std::size_t k = 2; k < length; ++k)
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
    return length;
}

} // namespace

std::string PathText(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    for (std::size_t i = 0; i < path.size();) {
        const std::size_t length = SequenceAt(path, i);
        if (length == 0) {
            charset::AppendAsUtf8(out, static_cast<unsigned char>(path[i]));
            ++i;
        } else {
            out.append(path, i, length);
            i += length;
        }
    }
    return out;
}

} // namespace cli
