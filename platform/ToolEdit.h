// The edit field of a form: the text typed into the current row, with a
// maximum length, an edit mask and a set of accepted characters. Characters are
// typed at the end of the text and removed from its end.
#pragma once

#include <cstddef>
#include <string>

class ToolEdit {
public:
    // Re-initialises the field. maxLength 0 takes the mask's length (no limit
    // when the mask is empty too). accepted empty: every character the mask
    // allows. The mask gives, position by position, what may be typed there: "a"
    // or "A" a letter, "n" or "N" a digit, anything else any character; it is
    // what a front end shows while the text is empty.
    void Reset(const std::string& text, std::size_t maxLength, const std::string& accepted,
               const std::string& mask);
    // Closes the field: nothing can be typed until the next Reset.
    void Deactivate();
    bool IsActive() const { return m_Active; }

    // Whether c may be typed next.
    bool Accepts(char c) const;
    // Types c; false, and nothing changed, when it is not accepted.
    bool InsertChar(char c);
    void Backspace();
    void Clear();

    const std::string& Text() const { return m_Text; }
    const std::string& Mask() const { return m_Mask; }
    std::size_t MaxLength() const { return m_MaxLength; }

private:
    bool m_Active = false;
    std::string m_Text;
    std::string m_Mask;
    std::string m_Accepted;
    std::size_t m_MaxLength = 0;
};
