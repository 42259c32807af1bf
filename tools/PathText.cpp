#include "PathText.h"

#include "Latin1Utf8.h"

#include <cstddef>

namespace cli {

std::string PathText(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    for (std::size_t i = 0; i < path.size();) {
        // Only well-formed UTF-8 is kept: an overlong form, an encoded
        // surrogate, a code point above U+10FFFF, a stray continuation byte
        // and a cut sequence are no sequence.
        unsigned long code = 0;
        const std::size_t length = charset::DecodeUtf8At(path, i, code);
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
