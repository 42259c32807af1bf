/*
 * Looks up "key=value" lines in plain text files. The public readers share FindKey, which reads
 * the file anew on each call, so edits show at the next look-up; they differ in how the path is
 * found and what a missing key gives.
 */
#include "host/SetupFile.h"

#include "host/ToolDir.h"
#include "platform/FileOps.h"
#include "platform/Text.h"

#include <algorithm>

namespace {

// The value of "key=" on a line of its own, or false when no line holds it.
bool FindKey(const std::string& path, const std::string& key, std::string& value) {
    std::string content;
    if (key.empty() || !FileOps::ReadAll(path, content))
        return false;
    for (std::string_view line : text::SplitLines(content)) {
        line = text::TrimLeft(line, " \t");
        // The length test keeps line[key.size()] inside the line. For key "Language",
        // "LanguageX=fr" and "Language =fr" do not match.
        if (line.size() <= key.size() || line.substr(0, key.size()) != key ||
            line[key.size()] != '=')
            continue;
        value = text::TrimRight(line.substr(key.size() + 1), " \t\r");
        // The first match wins, even with an empty value, so def is not used then.
        return true;
    }
    return false;
}

} // namespace

void ReadSetupValue(const std::string& file, const std::string& key, const std::string& def,
                    std::string& out) {
    std::string value;
    out = FindKey(ResolveToolFile(file), key, value) ? value : def;
}

void ResolveSetupPath(const std::string& keyWithEquals, const std::string& def, std::string& out) {
    std::string key = keyWithEquals;
    if (!key.empty() && key.back() == '=')
        key.pop_back();
    ReadSetupValue("\\SETUP.CAD", key, def, out);
}

std::string FindStringInFile(const std::string& path, const std::string& key) {
    std::string value;
    return FindKey(path, key, value) ? value : std::string();
}

void StripStars(std::string& text) {
    text.erase(std::remove(text.begin(), text.end(), '*'), text.end());
}
