#include "host/SetupFile.h"

#include "host/ToolDir.h"
#include "platform/FileOps.h"

#include <algorithm>

namespace {

// The value of "key=" on a line of its own, or false when no line holds it.
bool FindKey(const std::string& path, const std::string& key, std::string& value) {
    std::string content;
    if (key.empty() || !FileOps::ReadAll(path, content))
        return false;
    std::size_t start = 0;
    while (start <= content.size()) {
        std::size_t nl = content.find('\n', start);
        if (nl == std::string::npos)
            nl = content.size();
        std::string line = content.substr(start, nl - start);
        start = nl + 1;
        const std::size_t b = line.find_first_not_of(" \t");
        if (b == std::string::npos)
            continue;
        if (line.compare(b, key.size(), key) != 0 || line.size() <= b + key.size() ||
            line[b + key.size()] != '=')
            continue;
        value = line.substr(b + key.size() + 1);
        const std::size_t e = value.find_last_not_of(" \t\r");
        value.resize(e == std::string::npos ? 0 : e + 1);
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
