#include "host/IniFile.h"

#include "host/ToolDir.h"
#include "platform/FileLock.h"
#include "platform/FileOps.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <map>
#include <strings.h>
#include <vector>

namespace {

const char* const kBlanks = " \t\r\n";

std::string Trim(const std::string& s) {
    const std::size_t b = s.find_first_not_of(kBlanks);
    if (b == std::string::npos)
        return std::string();
    const std::size_t e = s.find_last_not_of(kBlanks);
    return s.substr(b, e - b + 1);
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
    if (!FileOps::ReadAll(path, content, FileOps::Missing::kQuiet) && FileOps::Exists(path))
        return false;
    std::vector<std::string> lines = SplitLines(content);
    // Keep the file's own line ends: a file written on Windows stays CRLF.
    const bool crlf = content.find("\r\n") != std::string::npos;
    const std::string cr = crlf ? "\r" : "";

    // The changes by section and key, compared without regard to case; a
    // later change of the same key wins.
    auto fold = [](std::string text) {
        for (char& c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    std::map<std::string, std::map<std::string, std::size_t>> wanted;
    for (std::size_t i = 0; i < changes.size(); ++i)
        wanted[fold(changes[i].section)][fold(changes[i].key)] = i;
    std::vector<bool> done(changes.size(), false);

    // One pass: each section's first occurrence takes its changes; a key
    // keeps its spelling in the file and only its value changes.
    std::map<std::string, std::size_t> lastLineOf; // section -> its last entry or header
    std::map<std::string, std::size_t>* current = nullptr;
    std::string currentName;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line line = Classify(lines[i]);
        if (line.kind == Line::kSection) {
            currentName = fold(line.name);
            const bool first = lastLineOf.find(currentName) == lastLineOf.end();
            current = nullptr;
            if (first) {
                lastLineOf[currentName] = i;
                auto it = wanted.find(currentName);
                current = it == wanted.end() ? nullptr : &it->second;
            } else {
                currentName.clear(); // a later occurrence: left as it is
            }
        } else if (!currentName.empty() && line.kind == Line::kEntry) {
            if (current != nullptr) {
                auto it = current->find(fold(line.name));
                if (it != current->end() && !done[it->second]) {
                    std::string& raw = lines[i];
                    raw = raw.substr(0, raw.find('=') + 1) + changes[it->second].value + cr;
                    done[it->second] = true;
                    continue;
                }
            }
            lastLineOf[currentName] = i;
        }
    }

    // The keys not found: after the last entry of their section, or in a new
    // section at the end, in the order given.
    std::map<std::size_t, std::vector<std::string>> insertAfter;
    std::vector<std::string> appended;
    std::map<std::string, bool> newSection;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const Change& c = changes[i];
        const std::string sectionName = fold(c.section);
        auto winner = wanted[sectionName].find(fold(c.key));
        if (done[i] || winner->second != i)
            continue; // changed in place, or a later change of that key wins
        const std::string entry = c.key + "=" + c.value + cr;
        if (auto at = lastLineOf.find(sectionName); at != lastLineOf.end()) {
            insertAfter[at->second].push_back(entry);
        } else if (!newSection[sectionName]) {
            newSection[sectionName] = true;
            // A blank line before the new section, unless there is one.
            const std::string* before = !appended.empty() ? &appended.back()
                                        : !lines.empty()  ? &lines.back()
                                                          : nullptr;
            if (before != nullptr && !Trim(*before).empty())
                appended.push_back(cr);
            appended.push_back("[" + c.section + "]" + cr);
            appended.push_back(entry);
            // The other new keys of that section follow at once.
            for (std::size_t j = i + 1; j < changes.size(); ++j) {
                if (fold(changes[j].section) != sectionName)
                    continue;
                auto w = wanted[sectionName].find(fold(changes[j].key));
                if (w->second == j) {
                    appended.push_back(changes[j].key + "=" + changes[j].value + cr);
                    done[j] = true;
                }
            }
        }
    }

    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        out += lines[i];
        out += '\n';
        if (auto it = insertAfter.find(i); it != insertAfter.end())
            for (const std::string& entry : it->second) {
                out += entry;
                out += '\n';
            }
    }
    for (const std::string& l : appended) {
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
    const long long n = std::strtoll(value.c_str(), nullptr, 10);
    if (n > INT_MAX)
        return INT_MAX;
    if (n < INT_MIN)
        return INT_MIN;
    return static_cast<int>(n);
}
