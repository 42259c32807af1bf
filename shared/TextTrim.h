// Trimming blanks around a text, written once for the library (platform/Text),
// the command-line host and the archive. Header only and free of any
// dependency, like the codec beside it.
#pragma once

#include <cstddef>
#include <string_view>

namespace text {

// Blanks, tabs, carriage returns and line feeds.
inline constexpr std::string_view kBlanks = " \t\r\n";

// The text without the given characters before it, after it or around it.
inline std::string_view TrimLeft(std::string_view text, std::string_view blanks = kBlanks) {
    const std::size_t b = text.find_first_not_of(blanks);
    return b == std::string_view::npos ? std::string_view() : text.substr(b);
}

inline std::string_view TrimRight(std::string_view text, std::string_view blanks = kBlanks) {
    const std::size_t e = text.find_last_not_of(blanks);
    return e == std::string_view::npos ? std::string_view() : text.substr(0, e + 1);
}

inline std::string_view Trim(std::string_view text, std::string_view blanks = kBlanks) {
    return TrimRight(TrimLeft(text, blanks), blanks);
}

} // namespace text
