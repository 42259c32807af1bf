#include "ValueChecks.h"

#include "Common.h"

namespace cli {

namespace {

bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

bool IsLetterOrDigit(unsigned char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// True for an empty text, so callers check the length themselves.
bool AllOf(const std::string& bytes, bool (*accepted)(unsigned char)) {
    for (const char c : bytes)
        if (!accepted(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// The high and low four bits each pick a digit: 0x9F gives 9 and 15, hence "0x9F".
std::string Hex(unsigned char c) {
    const char digits[] = "0123456789ABCDEF";
    return std::string("0x") + digits[c >> 4] + digits[c & 15];
}

} // namespace

std::string ArgumentToLatin1(const std::string& what, const std::string& text) {
    std::string bytes;
    if (!Utf8ToTraceText(text, bytes))
        throw CliError(kExitBadInput, what + ": \"" + text +
                                          "\" cannot be written in ISO-8859-1 or Windows-1252 (a "
                                          "character neither holds, or not UTF-8)");
    return bytes;
}

// Markup characters are looked for in the whole text first, so they are reported ahead of an
// earlier control character.
std::string TraceTextProblem(const std::string& bytes) {
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '<' || c == '&')
            return std::string("holds '") + ch + "', which would leave the trace no longer " +
                   "well-formed XML";
    }
    return ControlCharacterProblem(bytes);
}

std::string ControlCharacterProblem(const std::string& bytes) {
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0 && !charset::IsWindows1252Only(c)))
            return "holds the control character " + Hex(c);
    }
    return std::string();
}

// Only length and character class are tested, and letters are ASCII ones, so an accented letter is
// refused.
std::string VehicleWindowProblem(VehicleField field, const std::string& bytes) {
    switch (field) {
    case VehicleField::Vin:
        if (bytes.size() != 17 || !AllOf(bytes, IsLetterOrDigit))
            return "a VIN is exactly 17 letters and digits";
        break;
    case VehicleField::Km:
        if (bytes.empty() || bytes.size() > 6 || !AllOf(bytes, IsDigit))
            return "a mileage is 1 to 6 digits";
        break;
    case VehicleField::Dam:
        if (bytes.empty() || bytes.size() > 7 || !AllOf(bytes, IsLetterOrDigit))
            return "a first-registration date is 1 to 7 letters and digits, as the vehicle "
                   "entry window takes it (120319 for 12/03/2019)";
        break;
    }
    return std::string();
}

} // namespace cli
