/*
 * Turns phrase numbers into texts and builds prompts from them. Dictionaries load on first use,
 * and again at the first use after ResetPhraseDictionary; the language's own one is asked before
 * the built-in English. In PhraseBuilder, added text is expanded or formatted first and then
 * placed on the selected line by Append. A star asked for with "@*" stays a kLiteralStar byte
 * until the text is taken out, so FillWildcard passes over it.
 */
#include "host/Phrase.h"

#include "host/SetupFile.h"
#include "host/ToolDir.h"
#include "platform/FileOps.h"

#include "BuiltinPhrases.h"
#include "platform/Text.h"

#include <cstdlib>
#include <map>
#include <vector>

namespace {

using Dictionary = std::map<long, std::string>;

void ParseDictionary(const std::string& content, Dictionary& into) {
    for (std::string_view line : text::SplitLines(content)) {
        if (line.empty() || line[0] == '#')
            continue;
        const std::size_t tab = line.find('\t');
        long code;
        if (tab == std::string_view::npos || !text::ReadNumber(line.substr(0, tab), code))
            continue;
        // A number given twice keeps its last text; tabs after the first one belong to the text.
        into[code] = line.substr(tab + 1);
    }
}

std::string Language() {
    std::string lang;
    ReadSetupValue("\\SETUP.CAD", "Language", "en", lang);
    for (char& c : lang)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    // The value becomes a file name, "FR" giving "fr.txt". A bare "Language=" line arrives here
    // empty, not as the default, and a "/" or ".." could lead out of the phrases directory.
    if (lang.empty() || lang.find('/') != std::string::npos || lang.find("..") != std::string::npos)
        lang = "en";
    return lang;
}

struct Dictionaries {
    bool loaded = false;
    Dictionary current; // the tool's language, from the first file found
    Dictionary builtin; // English texts compiled into the library

    void Load() {
        loaded = true;
        current.clear();
        builtin.clear();
        ParseDictionary(
            std::string(reinterpret_cast<const char*>(kBuiltinPhrases), kBuiltinPhrasesSize),
            builtin);
        const std::string lang = Language();
        std::vector<std::string> dirs{ToolDirectory() + "phrases/"};
        if (const char* env = std::getenv("SESMARK_DATA_DIR"); env != nullptr && *env != '\0')
            dirs.push_back(std::string(env) + "/phrases/");
        dirs.push_back(std::string(SESMARK_DATADIR) + "/phrases/");
        // The first file read ends the search and files are not merged: a number it lacks comes
        // from builtin, even when a later directory has it.
        for (const std::string& dir : dirs) {
            std::string content;
            if (FileOps::ReadAll(dir + lang + ".txt", content, FileOps::Missing::kQuiet)) {
                ParseDictionary(content, current);
                return;
            }
        }
    }
};

// Function-local so that it exists whenever the library's load step runs.
Dictionaries& TheDictionaries() {
    static Dictionaries d;
    if (!d.loaded)
        d.Load();
    return d;
}

char UpperLatin1(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    // Where char is signed, 0xE9 (é) would compare as negative, hence the unsigned copy. It
    // becomes 0xC9; 0xF7 is the division sign and 0xFF has no capital in ISO-8859-1, so both stay.
    if ((u >= 'a' && u <= 'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7))
        return static_cast<char>(u - 0x20);
    return c;
}

// A "*" that FillWildcard must leave alone ("@*" in a reference) is held as this
// byte while the text is built.
constexpr char kLiteralStar = '\x1a';

std::string Visible(std::string text) {
    for (char& c : text)
        if (c == kLiteralStar)
            c = '*';
    return text;
}

// Expands every "@P<number>-THESAU" reference of text, with its modifiers:
// "@T" capitalises the phrase, "@*" adds a literal star. Everything else is
// copied as it stands; a plain "*" stays as the wildcard.
std::string Expand(const std::string& text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text.compare(i, 2, "@P") == 0) {
            std::size_t j = i + 2;
            while (j < text.size() && text[j] >= '0' && text[j] <= '9')
                ++j;
            // Without a digit or the full suffix, the "@" is copied and the scan moves on one
            // character. With phrase 12 "door", "@P12-THESAU@T" gives "Door"; references inside
            // the phrase itself are not expanded.
            if (j > i + 2 && text.compare(j, 7, "-THESAU") == 0) {
                std::string phrase = PhraseByCode(
                    text::NumberOr(std::string_view(text).substr(i + 2, j - i - 2), 0));
                j += 7;
                for (;;) {
                    if (text.compare(j, 2, "@T") == 0) {
                        if (!phrase.empty())
                            phrase[0] = UpperLatin1(phrase[0]);
                        j += 2;
                    } else if (text.compare(j, 2, "@*") == 0) {
                        phrase.push_back(kLiteralStar);
                        j += 2;
                    } else {
                        break;
                    }
                }
                out += phrase;
                i = j;
                continue;
            }
        }
        out.push_back(text[i++]);
    }
    return out;
}

} // namespace

std::string PhraseByCode(long code) {
    Dictionaries& d = TheDictionaries();
    if (auto it = d.current.find(code); it != d.current.end())
        return it->second;
    if (auto it = d.builtin.find(code); it != d.builtin.end())
        return it->second;
    return "[phrase " + std::to_string(code) + "]";
}

std::string PhraseCapitalized(long code) {
    std::string text = PhraseByCode(code);
    // Stars go first: in "*door" the star would otherwise be the character capitalised, leaving
    // "door" small.
    StripStars(text);
    if (!text.empty())
        text[0] = UpperLatin1(text[0]);
    return text;
}

void ResetPhraseDictionary() {
    TheDictionaries().loaded = false;
}

void PhraseBuilder::Reset() {
    m_Text.clear();
    m_Line = 0;
    m_Format.clear();
}

void PhraseBuilder::Append(const std::string& expanded) {
    // Lines are separated by "\n"; select the current one and append to it.
    std::size_t start = 0;
    // With m_Text "a" and m_Line 2, the first pass finds no line end, adds the two missing ones
    // and sets start behind them. On an earlier line the insert goes before its line end, so later
    // lines keep their text.
    for (int line = 0; line < m_Line; ++line) {
        std::size_t nl = m_Text.find('\n', start);
        if (nl == std::string::npos) {
            m_Text.append(static_cast<std::size_t>(m_Line - line), '\n');
            start = m_Text.size();
            break;
        }
        start = nl + 1;
    }
    std::size_t end = m_Text.find('\n', start);
    if (end == std::string::npos)
        end = m_Text.size();
    m_Text.insert(end, expanded);
}

void PhraseBuilder::Add(const std::string& text) {
    Append(Expand(text));
}

void PhraseBuilder::FillWildcard(const std::string& text) {
    // The search covers all lines, not just the selected one. A "*" within the inserted text
    // becomes a wildcard for the next call.
    const std::size_t star = m_Text.find('*');
    if (star != std::string::npos)
        m_Text.replace(star, 1, text);
}

void PhraseBuilder::TakeText(std::string& out) const {
    out = Visible(m_Text);
}

std::string PhraseBuilder::Text() const {
    return Visible(m_Text);
}

void PhraseBuilder::SelectLine(int line) {
    m_Line = line < 0 ? 0 : line;
}

void PhraseBuilder::SetFormat(const std::string& format) {
    m_Format = format;
}

void PhraseBuilder::AddCodeWithSymbol(long code, char symbol, const std::string& text) {
    // Passing "*" as the star leaves the phrase's own wildcard in place for a later FillWildcard.
    AddCodeWithStarAndSymbol(code, "*", symbol, text);
}

void PhraseBuilder::AddCodeWithStarAndSymbol(long code, const std::string& star, char symbol,
                                             const std::string& text) {
    std::string phrase = PhraseByCode(code);
    if (const std::size_t s = phrase.find('*'); s != std::string::npos)
        phrase.replace(s, 1, star);
    // Phrase "Open *" with star "door", symbol '1' and text "?" gives "1 Open door?". The text is
    // not run through Expand, so references in it stay as written.
    std::string piece = std::string(1, symbol) + " " + phrase + text;
    if (!m_Format.empty()) {
        std::string formatted = m_Format;
        // A plain replacement, not printf: a "%" in the piece has no effect, and a format without
        // "%s" is appended alone.
        if (const std::size_t p = formatted.find("%s"); p != std::string::npos)
            formatted.replace(p, 2, piece);
        piece = formatted;
    }
    Append(piece);
}

PhraseDictionary& PhraseDictionary::Global() {
    static PhraseDictionary dictionary;
    return dictionary;
}

DisplayServer& DisplayServer::Global() {
    static DisplayServer server;
    return server;
}
