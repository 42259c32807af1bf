/*
 * Holds a text that changes only at its end, so its length is also the mask position the next
 * character is checked against. Reset opens the field and Deactivate closes it; in between,
 * InsertChar asks Accepts before it appends. The text given to Reset is taken as it is, without
 * those checks.
 */
#include "platform/ToolEdit.h"

namespace {

bool IsLetter(unsigned char c) {
    // ASCII letters and the letters of ISO-8859-1 (0xC0 to 0xFF but the
    // multiplication and division signs).
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           (c >= 0xC0 && c != 0xD7 && c != 0xF7);
}

bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

} // namespace

void ToolEdit::Reset(const std::string& text, std::size_t maxLength, const std::string& accepted,
                     const std::string& mask) {
    m_Active = true;
    m_Text = text;
    m_Mask = mask;
    m_Accepted = accepted;
    m_MaxLength = maxLength != 0 ? maxLength : mask.size();
}

void ToolEdit::Deactivate() {
    m_Active = false;
    m_Text.clear();
    m_Mask.clear();
    m_Accepted.clear();
    m_MaxLength = 0;
}

bool ToolEdit::Accepts(char c) const {
    if (!m_Active)
        return false;
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F)
        return false;
    // The starting text may already be longer than the limit, hence not a test for equality.
    if (m_MaxLength != 0 && m_Text.size() >= m_MaxLength)
        return false;
    if (!m_Accepted.empty() && m_Accepted.find(c) == std::string::npos)
        return false;
    // With the mask "nna" and the text "12", position 2 asks for a letter; past the mask's end the
    // position sets no condition.
    if (m_Text.size() < m_Mask.size()) {
        switch (m_Mask[m_Text.size()]) {
        case 'a':
        case 'A':
            return IsLetter(u);
        case 'n':
        case 'N':
            return IsDigit(u);
        default:
            break;
        }
    }
    return true;
}

bool ToolEdit::InsertChar(char c) {
    if (!Accepts(c))
        return false;
    m_Text.push_back(c);
    return true;
}

void ToolEdit::Backspace() {
    if (!m_Text.empty())
        m_Text.pop_back();
}

void ToolEdit::Clear() {
    m_Text.clear();
}
