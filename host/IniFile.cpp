#include "host/IniFile.h"

#include "host/ToolDir.h"
#include "platform/FileOps.h"
#include "platform/Text.h"

#include <climits>
#include <cstdlib>
#include <strings.h>
#include <vector>

namespace {

std::string Trim(const std::string& s) {
    return std::string(text::Trim(s));
}

bool SameText(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// One line of an ini file as the reader sees it.
struct Line {
    enum Kind { kOther, kSection, kEntry } kind = kOther;
    std::string name;  // section name or key, trimmed
    std::string value; // entry value, trimmed
};

Line Classify(const std::string& raw) {
    Line line;
    const std::string t = Trim(raw);
    if (t.empty() || t[0] == ';' || t[0] == '#')
        return line;
    if (t[0] == '[') {
        const std::size_t close = t.find(']');
        line.kind = Line::kSection;
        line.name = Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
        return line;
    }
    const std::size_t eq = t.find('=');
    if (eq == std::string::npos)
        return line;
    line.kind = Line::kEntry;
    line.name = Trim(t.substr(0, eq));
    line.value = Trim(t.substr(eq + 1));
    return line;
}

// Splits into lines, each without its "\n"; a final line without one counts too.
std::vector<std::string> SplitLines(const std::string& content) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t nl = content.find('\n', start);
        if (nl == std::string::npos) {
            lines.push_back(content.substr(start));
            break;
        }
        lines.push_back(content.substr(start, nl - start));
        start = nl + 1;
    }
    return lines;
}

} // namespace

std::string IniFile::Read(const std::string& path, const std::string& section,
                          const std::string& key, const std::string& def) {
    std::string content;
    if (!FileOps::ReadAll(path, content))
        return def;
    bool inSection = false;
    for (const std::string& raw : SplitLines(content)) {
        const Line line = Classify(raw);
        if (line.kind == Line::kSection)
            inSection = SameText(line.name, section);
        else if (inSection && line.kind == Line::kEntry && SameText(line.name, key))
            return line.value;
    }
    return def;
}

std::vector<std::pair<std::string, std::string>> IniFile::Entries(const std::string& path,
                                                                  const std::string& section) {
    std::vector<std::pair<std::string, std::string>> entries;
    std::string content;
    if (!FileOps::ReadAll(path, content))
        return entries;
    bool inSection = false;
    for (const std::string& raw : SplitLines(content)) {
        const Line line = Classify(raw);
        if (line.kind == Line::kSection)
            inSection = SameText(line.name, section);
        else if (inSection && line.kind == Line::kEntry)
            entries.emplace_back(line.name, line.value);
    }
    return entries;
}

bool IniFile::Write(const std::string& path, const std::string& section, const std::string& key,
                    const std::string& value) {
    std::string content;
    // A missing file is created; a file that exists but cannot be read is left
    // alone, since writing it from empty would lose every other entry.
    if (!FileOps::ReadAll(path, content) && FileOps::Exists(path))
        return false;
    std::vector<std::string> lines = SplitLines(content);
    // Keep the file's own line ends: a file written on Windows stays CRLF.
    const bool crlf = content.find("\r\n") != std::string::npos;
    const std::string cr = crlf ? "\r" : "";
    const std::string entry = key + "=" + value + cr;

    int sectionAt = -1;     // the section's header line
    int lastInSection = -1; // its last entry or header
    bool done = false;
    for (int i = 0; i < static_cast<int>(lines.size()) && !done; ++i) {
        const Line line = Classify(lines[static_cast<std::size_t>(i)]);
        if (line.kind == Line::kSection) {
            if (sectionAt >= 0)
                break; // the next section begins
            if (SameText(line.name, section))
                sectionAt = lastInSection = i;
        } else if (sectionAt >= 0 && line.kind == Line::kEntry) {
            if (SameText(line.name, key)) {
                // The key keeps its spelling in the file; only the value changes.
                std::string& raw = lines[static_cast<std::size_t>(i)];
                raw = raw.substr(0, raw.find('=') + 1) + value + cr;
                done = true;
            } else {
                lastInSection = i;
            }
        }
    }
    if (!done) {
        if (sectionAt >= 0) {
            lines.insert(lines.begin() + lastInSection + 1, entry);
        } else {
            if (!lines.empty() && !Trim(lines.back()).empty())
                lines.push_back(cr);
            lines.push_back("[" + section + "]" + cr);
            lines.push_back(entry);
        }
    }
    std::string out;
    for (const std::string& l : lines) {
        out += l;
        out += '\n';
    }
    return FileOps::WriteAtomically(path, out);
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
    static const std::string kMissing("\x01missing");
    const std::string value = IniFile::Read(path, section, key, kMissing);
    if (value == kMissing)
        return def;
    // Numbers beyond the range of int are clamped to its limits.
    return text::LeadingNumber(value);
}
