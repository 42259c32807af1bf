#include "host/IniFile.h"

#include "host/ToolDir.h"
#include "platform/FileLock.h"
#include "platform/FileOps.h"
#include "platform/Text.h"

#include "Latin1Utf8.h"

#include <climits>
#include <memory>
#include <strings.h>
#include <vector>

namespace {

const std::string kByteOrderMark = "\xEF\xBB\xBF";

std::string Trim(const std::string& s) {
    return std::string(text::Trim(s));
}

bool SameText(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// The text of a file that starts with a byte-order mark, as ISO-8859-1: a
// character beyond U+00FF, and any byte that starts no well-formed sequence,
// becomes "?".
std::string FromUtf8(const std::string& text) {
    return charset::Utf8ToLatin1Or(text, '?');
}

bool Quoted(const std::string& value) {
    return value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0];
}

// A value read from a line: one pair of surrounding quotes removed.
std::string Unquote(const std::string& value) {
    return Quoted(value) ? value.substr(1, value.size() - 2) : value;
}

// One line of an ini file as the reader sees it.
struct Line {
    // kOther: blank, comment; kBare: a name without "=".
    enum Kind { kOther, kSection, kEntry, kBare } kind = kOther;
    std::string name;  // section name or key, trimmed
    std::string value; // entry value, trimmed and unquoted
};

Line Classify(const std::string& text) {
    Line line;
    const std::string t = Trim(text);
    if (t.empty() || t[0] == ';' || t[0] == '#')
        return line;
    if (t[0] == '[') {
        const std::size_t close = t.rfind(']');
        if (close != std::string::npos) {
            line.kind = Line::kSection;
            line.name = Trim(t.substr(1, close - 1));
            return line;
        }
        // No "]": an ordinary line of the section before it.
    }
    const std::size_t eq = t.find('=');
    if (eq == std::string::npos) {
        line.kind = Line::kBare;
        line.name = t;
        return line;
    }
    line.kind = Line::kEntry;
    line.name = Trim(t.substr(0, eq));
    line.value = Unquote(Trim(t.substr(eq + 1)));
    return line;
}

// The lines of a file and how they end. The byte-order mark is kept apart so
// that no line carries it.
struct IniText {
    std::vector<std::string> lines; // each without its "\n" (a CRLF line keeps its "\r")
    bool utf8 = false;              // the file starts with a byte-order mark
    bool crlf = false;              // the file uses CRLF line ends

    explicit IniText(const std::string& content) {
        std::size_t start = 0;
        if (content.compare(0, kByteOrderMark.size(), kByteOrderMark) == 0) {
            utf8 = true;
            start = kByteOrderMark.size();
        }
        crlf = content.find("\r\n") != std::string::npos;
        while (start < content.size()) {
            const std::size_t nl = content.find('\n', start);
            if (nl == std::string::npos) {
                // A last line without a line end: given the file's own line
                // end, should anything be written after it.
                lines.push_back(content.substr(start));
                if (crlf && lines.back().back() != '\r')
                    lines.back() += '\r';
                break;
            }
            lines.push_back(content.substr(start, nl - start));
            start = nl + 1;
        }
    }

    // The line as the reader sees it; the reference holds until the next call.
    const Line& At(std::size_t i) const {
        if (i < classified.size() && classified[i])
            return *classified[i];
        scratch = Classify(utf8 ? FromUtf8(lines[i]) : lines[i]);
        return scratch;
    }

    // Classifies every line once, for many changes in one write; Set and
    // Insert keep the classification in step.
    void ClassifyAll() {
        classified.clear();
        for (std::size_t i = 0; i < lines.size(); ++i)
            classified.push_back(
                std::make_unique<Line>(Classify(utf8 ? FromUtf8(lines[i]) : lines[i])));
    }
    void Set(std::size_t i, std::string text) {
        lines[i] = std::move(text);
        if (i < classified.size())
            classified[i] = std::make_unique<Line>(Classify(utf8 ? FromUtf8(lines[i]) : lines[i]));
    }
    void Insert(std::size_t i, std::string text) {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i), std::move(text));
        if (!classified.empty())
            classified.insert(
                classified.begin() + static_cast<std::ptrdiff_t>(i),
                std::make_unique<Line>(Classify(utf8 ? FromUtf8(lines[i]) : lines[i])));
    }
    std::vector<std::unique_ptr<Line>> classified; // empty: classified on each look
    mutable Line scratch;

    // Text as the file holds it.
    std::string Encode(const std::string& text) const {
        return utf8 ? charset::Latin1ToUtf8(text) : text;
    }

    // The lines of the first copy of section: [first, end) after its header;
    // false when the file has no such section.
    bool FindSection(const std::string& section, std::size_t& first, std::size_t& end) const {
        bool found = false;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const Line& line = At(i);
            if (line.kind != Line::kSection)
                continue;
            if (found) {
                end = i;
                return true;
            }
            if (SameText(line.name, section)) {
                found = true;
                first = i + 1;
            }
        }
        end = lines.size();
        return found;
    }

    std::string Join() const {
        std::string out = utf8 ? kByteOrderMark : std::string();
        for (const std::string& l : lines) {
            out += l;
            out += '\n';
        }
        return out;
    }
};

bool ReadText(const std::string& path, std::string& content) {
    // A missing file is an ordinary case (every key reads as missing).
    return FileOps::ReadAll(path, content, FileOps::Missing::kQuiet);
}

// A name that reads back as itself once written.
bool WritableName(const std::string& name, bool key) {
    if (name != Trim(name) || name.find_first_of("\r\n") != std::string::npos)
        return false;
    if (!key)
        return true;
    return !name.empty() && name.find('=') == std::string::npos && name.find_first_of(";#[") != 0;
}

// The value as written after "=": a value in a pair of quotes of its own goes
// inside one more pair, since reading removes one. Blanks around a value are
// written as they are and lost on reading, as the Windows writer does.
std::string WrittenValue(const std::string& value) {
    if (Quoted(value))
        return "\"" + value + "\"";
    return value;
}

} // namespace

std::string IniFile::Read(const std::string& path, const std::string& section,
                          const std::string& key, const std::string& def) {
    std::string content;
    if (!ReadText(path, content))
        return def;
    return ReadFrom(content, section, key, def);
}

bool IniFile::Load(const std::string& path, std::string& content) {
    content.clear();
    if (FileOps::ReadAll(path, content, FileOps::Missing::kQuiet))
        return true;
    const int error = errno;
    content.clear();
    if (!FileOps::Exists(path))
        return true;
    errno = error;
    return false;
}

std::string IniFile::ReadFrom(const std::string& content, const std::string& section,
                              const std::string& key, const std::string& def) {
    const IniText text(content);
    std::size_t first = 0, end = 0;
    if (!text.FindSection(section, first, end))
        return def;
    for (std::size_t i = first; i < end; ++i) {
        const Line& line = text.At(i);
        if (line.kind == Line::kEntry && SameText(line.name, key))
            return line.value;
    }
    return def;
}

std::vector<std::pair<std::string, std::string>> IniFile::Entries(const std::string& path,
                                                                  const std::string& section) {
    std::string content;
    if (!ReadText(path, content))
        return {};
    return EntriesFrom(content, section);
}

std::vector<std::pair<std::string, std::string>> IniFile::EntriesFrom(const std::string& content,
                                                                      const std::string& section) {
    std::vector<std::pair<std::string, std::string>> entries;
    const IniText text(content);
    std::size_t first = 0, end = 0;
    if (!text.FindSection(section, first, end))
        return entries;
    for (std::size_t i = first; i < end; ++i) {
        Line line = text.At(i);
        if (line.kind == Line::kEntry)
            entries.emplace_back(std::move(line.name), std::move(line.value));
    }
    return entries;
}

namespace {

// Sets key in section of the text, as IniFile::Write describes; false when
// the names or the value cannot be written.
bool Apply(IniText& text, const std::string& section, const std::string& key,
           const std::string& value) {
    if (!WritableName(section, false) || !WritableName(key, true) ||
        value.find_first_of("\r\n") != std::string::npos)
        return false;
    // Keep the file's own line ends: a file written on Windows stays CRLF.
    const std::string cr = text.crlf ? "\r" : "";
    const std::string written = text.Encode(WrittenValue(value)) + cr;
    std::vector<std::string>& lines = text.lines;

    std::size_t first = 0, end = 0;
    if (text.FindSection(section, first, end)) {
        std::size_t entryAt = end, bareAt = end;
        std::size_t insertAt = first; // after the section's last entry
        for (std::size_t i = first; i < end && entryAt == end; ++i) {
            const Line& line = text.At(i);
            if (line.kind == Line::kEntry) {
                if (SameText(line.name, key))
                    entryAt = i;
                else
                    insertAt = i + 1;
            } else if (line.kind == Line::kBare && bareAt == end && SameText(line.name, key)) {
                bareAt = i;
            }
        }
        if (entryAt != end) {
            // The key keeps its spelling in the file; only the value changes.
            const std::string& raw = lines[entryAt];
            text.Set(entryAt, raw.substr(0, raw.find('=') + 1) + written);
        } else if (bareAt != end) {
            const std::string& raw = lines[bareAt];
            text.Set(bareAt, std::string(text::TrimRight(raw)) + "=" + written);
        } else {
            text.Insert(insertAt, text.Encode(key) + "=" + written);
        }
    } else {
        if (!lines.empty() && !Trim(lines.back()).empty())
            text.Insert(lines.size(), cr);
        text.Insert(lines.size(), text.Encode("[" + section + "]") + cr);
        text.Insert(lines.size(), text.Encode(key) + "=" + written);
    }
    return true;
}

} // namespace

bool IniFile::Write(const std::string& path, const std::string& section, const std::string& key,
                    const std::string& value) {
    return Write(path, {{section, key, value}});
}

std::string IniFile::LockPath(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

bool IniFile::Write(const std::string& path, const std::vector<Change>& changes) {
    // Read, change and replace under the file's lock, so that a write of
    // another process between the read and the replacement is never lost.
    FileLock lock(LockPath(path));
    std::string content;
    // A missing file is created; a file that exists but cannot be read is left
    // alone, since writing it from empty would lose every other entry.
    if (!Load(path, content))
        return false;
    IniText text(content);
    if (changes.size() > 1)
        text.ClassifyAll();
    for (const Change& c : changes)
        if (!Apply(text, c.section, c.key, c.value))
            return false; // nothing written
    return FileOps::WriteAtomically(path, text.Join());
}

std::string& ReadIniValue(const std::string& file, const std::string& section,
                          const std::string& key, std::string& out) {
    out = IniFile::Read(ResolveToolFile(file), section, key, kNotFound);
    return out;
}

void WriteIniValue(const std::string& section, const std::string& key, const std::string& value) {
    IniFile::Write(ResolveToolFile("\\Kelvamo.ini"), section, key, value);
}

std::string GetProfileString(const std::string& path, const std::string& section,
                             const std::string& key, const std::string& def,
                             std::size_t maxLength) {
    std::string value = IniFile::Read(path, section, key, def);
    if (maxLength != 0 && value.size() > maxLength)
        value.resize(maxLength);
    return value;
}

int GetProfileInt(const std::string& path, const std::string& section, const std::string& key,
                  int def) {
    const std::string value = IniFile::Read(path, section, key, std::string());
    if (value.empty())
        return def; // missing, or empty
    std::size_t i = 0;
    while (i < value.size() && static_cast<unsigned char>(value[i]) <= ' ')
        ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == '+' || value[i] == '-'))
        negative = value[i++] == '-';
    unsigned base = 10;
    if (i + 1 < value.size() && value[i] == '0') {
        const char prefix = value[i + 1];
        base = prefix == 'x' || prefix == 'X' ? 16 : prefix == 'o' ? 8 : prefix == 'b' ? 2 : 10;
        if (base != 10)
            i += 2;
    }
    // Beyond the range of int the number is clamped to its limits.
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    long long n = 0;
    for (; i < value.size(); ++i) {
        const char c = value[i];
        unsigned digit = base;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'z')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'Z')
            digit = static_cast<unsigned>(c - 'A' + 10);
        if (digit >= base)
            break;
        n = n * base + digit;
        if (n > limit)
            n = limit; // stays clamped: further digits only grow it
    }
    return static_cast<int>(negative ? -n : n);
}
