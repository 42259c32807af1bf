// The ini reader and writer on any bytes. Every section and key the file holds
// (as Entries sees them, taken from the section names of its bracket lines) is
// read back through Read, which must find the first value of each key; then one
// key is written and must read back, with every other entry of the section
// kept.
#include "FuzzSupport.h"

#include "host/IniFile.h"

#include <string_view>
#include <strings.h>
#include <utility>
#include <vector>

namespace {
// The names of the bracket lines, as the reader takes them: the text between
// "[" and the last "]" of the line, blanks around it removed (a line without
// "]" is no header).
std::vector<std::string> SectionNames(std::string_view content) {
    std::vector<std::string> names;
    size_t start = 0;
    while (start < content.size() && names.size() < 8) {
        size_t nl = content.find('\n', start);
        if (nl == std::string_view::npos)
            nl = content.size();
        std::string_view line = content.substr(start, nl - start);
        start = nl + 1;
        const size_t b = line.find_first_not_of(" \t\r\n");
        if (b == std::string_view::npos || line[b] != '[')
            continue;
        std::string_view name = line.substr(b + 1);
        if (name.rfind(']') == std::string_view::npos)
            continue;
        name = name.substr(0, name.rfind(']'));
        const size_t nb = name.find_first_not_of(" \t\r\n");
        if (nb == std::string_view::npos)
            continue;
        name = name.substr(nb, name.find_last_not_of(" \t\r\n") - nb + 1);
        names.emplace_back(name);
    }
    names.emplace_back("InfoTrace");
    return names;
}

bool Same(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    const std::string& path = fuzz::InputFile::Get().Write(data, size);
    static const std::string kMissing("\x01missing");

    for (const std::string& section : SectionNames(content)) {
        const auto entries = IniFile::Entries(path, section);
        for (size_t i = 0; i < entries.size() && i < 16; ++i) {
            // Read returns the first entry of that key.
            size_t first = 0;
            while (!Same(entries[first].first, entries[i].first))
                ++first;
            fuzz::Require(IniFile::Read(path, section, entries[i].first, kMissing) ==
                              entries[first].second,
                          "Read finds the first entry of a key that Entries lists");
        }
        GetProfileInt(path, section, "Version", 0);
        GetProfileString(path, section, "Version", "", 4);
    }

    // Writing one key of the last-named section.
    const std::vector<std::string> sections = SectionNames(content);
    const std::string& section = sections[size % sections.size()];
    const auto before = IniFile::Entries(path, section);
    const std::string key = before.empty() ? std::string("Version") : before[0].first;
    // Names that could not be read back are refused by the writer.
    if (key.empty() || key.find_first_of("=\r\n") != std::string::npos ||
        key.find_first_of(";#[") == 0 || section.find_first_of("\r\n") != std::string::npos) {
        fuzz::Require(!IniFile::Write(path, section, key, "written value"),
                      "a name that cannot be read back is refused");
        return 0;
    }
    fuzz::Require(IniFile::Write(path, section, key, "written value"), "the write succeeds");
    fuzz::Require(IniFile::Read(path, section, key, kMissing) == "written value",
                  "a written key reads back");
    const auto after = IniFile::Entries(path, section);
    for (const auto& [name, value] : before)
        if (!Same(name, key)) {
            bool kept = false;
            for (const auto& entry : after)
                kept = kept || (Same(entry.first, name) && entry.second == value);
            fuzz::Require(kept, "the other entries of the section are kept");
        }
    return 0;
}
