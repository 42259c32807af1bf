#include "Latin1Text.h"

namespace cli {

std::string Latin1ToUtf8(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | (b >> 6));
            out += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return out;
}

bool Utf8ToLatin1(const std::string& text, std::string& bytes) {
    bytes.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            bytes += text[i];
            continue;
        }
        // Only U+0080 to U+00FF fit: a two-byte sequence led by 0xC2 or 0xC3.
        // Every other sequence (longer ones, overlong forms, stray
        // continuation bytes) is refused.
        if ((b != 0xC2 && b != 0xC3) || i + 1 >= text.size())
            return false;
        const auto next = static_cast<unsigned char>(text[i + 1]);
        if ((next & 0xC0) != 0x80)
            return false;
        bytes += static_cast<char>(((b & 0x1F) << 6) | (next & 0x3F));
        ++i;
    }
    return true;
}

} // namespace cli
