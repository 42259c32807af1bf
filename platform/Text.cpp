/*
 * Cuts a text into lines and reads decimal numbers digit by digit. ReadNumber takes the whole text
 * or refuses it, and NumberOr turns that refusal into a fallback; LeadingNumber takes the digits
 * it finds and clamps them. The views SplitLines returns point into the caller's text, which must
 * outlive them.
 */
#include "platform/Text.h"

#include <climits>

namespace text {

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t nl = text.find('\n', start);
        if (nl == std::string_view::npos)
            nl = text.size();
        std::string_view line = text.substr(start, nl - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        // Without a further line feed nl is the text's size, so start passes the end and the loop
        // stops.
        start = nl + 1;
    }
    return lines;
}

bool ReadNumber(std::string_view text, long& value) {
    const std::string_view t = Trim(text);
    std::size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        negative = t[i++] == '-';
    if (i == t.size())
        return false;
    long v = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9')
            return false;
        const int digit = t[i] - '0';
        // Tested before multiplying, since signed overflow is undefined: with a 64-bit long,
        // 922337203685477580 still takes a 7 but not an 8.
        if (v > (LONG_MAX - digit) / 10)
            return false;
        v = v * 10 + digit;
    }
    value = negative ? -v : v;
    return true;
}

long NumberOr(std::string_view text, long fallback) {
    long value = fallback;
    return ReadNumber(text, value) ? value : fallback;
}

int LeadingNumber(std::string_view text) {
    const std::string_view t = TrimLeft(text, " \t\n\v\f\r");
    std::size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        negative = t[i++] == '-';
    long long v = 0;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
        v = v * 10 + (t[i] - '0');
        // 2147483648 is let through because its negative is INT_MIN; stopping above it keeps v
        // from overflowing however many digits follow.
        if (v > static_cast<long long>(INT_MAX) + 1)
            break; // clamped below whatever follows
    }
    if (negative)
        v = -v;
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

std::string ControlsToBlanks(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    return out;
}

} // namespace text
