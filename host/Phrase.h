// The phrase dictionary: texts in the tool's language, by number. Dictionaries
// are files "phrases/<lang>.txt" ("number<TAB>text" lines, ISO-8859-1), looked up
// in the tool directory and then in the installed data directory; the language
// is SETUP.CAD "Language=" (default "en"). Without any file the built-in English
// texts serve. An unknown number gives "[phrase N]", never a null.
#pragma once

#include <string>

std::string PhraseByCode(long code);

// The phrase with its "*" markers removed and its first letter capitalised.
std::string PhraseCapitalized(long code);

// Forgets loaded dictionaries, so the next look-up reads them again (after the
// tool directory or its language changed).
void ResetPhraseDictionary();

// Expands phrase references inside texts: "@P" + number + "-THESAU", optionally
// followed by modifiers: "@T" capitalises the phrase's first letter, "@*" adds a
// literal "*" after it. Any other text is copied as it stands; a plain "*" in it
// is the wildcard that FillWildcard replaces. AddCodeWithSymbol appends the
// symbol, a blank, the phrase and the text (through the format when one is set,
// its "%s" receiving that piece); the star variant first replaces the phrase's
// own "*" by the given text.
class PhraseBuilder {
public:
    void Reset();
    void Add(const std::string& text);
    // Replaces the first "*" of the expanded text; the empty text removes it.
    void FillWildcard(const std::string& text);
    void TakeText(std::string& out) const;
    std::string Text() const;

    // Multi-line prompts: SelectLine chooses the line later additions go to
    // (lines are joined with "\n"); SetFormat gives a printf-like format whose
    // "%s" receives each added code's text.
    void SelectLine(int line);
    void SetFormat(const std::string& format);
    void AddCodeWithSymbol(long code, char symbol, const std::string& text);
    void AddCodeWithStarAndSymbol(long code, const std::string& star, char symbol,
                                  const std::string& text);

private:
    void Append(const std::string& expanded);
    std::string m_Text;
    int m_Line = 0;
    std::string m_Format;
};

// The host's global dictionary object: its flag chooses the order of the label
// and value columns of the forms (false: label first).
struct PhraseDictionary {
    bool m_ValueColumnFirst = false;
    static PhraseDictionary& Global();
};

// The host's display server: whether it has a current target, and the tool
// title it shows.
struct DisplayServer {
    bool m_HasTarget = false;
    std::string m_ToolTitle;
    static DisplayServer& Global();
};
