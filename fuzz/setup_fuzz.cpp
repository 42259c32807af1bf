// The setup-file reader on any bytes. For the key of every line (the text
// before its first "=", blanks and tabs in front left out), the reader must
// give the rest of the first line with that key, without trailing blanks, tabs
// or carriage return; the tool's own keys are looked up as well.
#include "FuzzSupport.h"

#include "host/SetupFile.h"

#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    const std::string& path = fuzz::InputFile::Get().Write(data, size);

    std::vector<std::string> seen;
    size_t start = 0;
    while (start <= content.size() && seen.size() < 16) {
        size_t nl = content.find('\n', start);
        if (nl == std::string_view::npos)
            nl = content.size();
        const std::string_view line = content.substr(start, nl - start);
        start = nl + 1;
        const size_t b = line.find_first_not_of(" \t");
        const size_t eq = line.find('=');
        if (b == std::string_view::npos || eq == std::string_view::npos || eq <= b)
            continue;
        const std::string key(line.substr(b, eq - b));
        bool earlier = false;
        for (const std::string& k : seen)
            earlier = earlier || k == key;
        if (earlier)
            continue;
        seen.push_back(key);
        std::string_view expected = line.substr(eq + 1);
        const size_t e = expected.find_last_not_of(" \t\r");
        expected = e == std::string_view::npos ? std::string_view() : expected.substr(0, e + 1);
        fuzz::Require(FindStringInFile(path, key) == expected,
                      "the value of a key is the rest of its first line");
    }
    for (const char* key :
         {"PathTraceHistorise", "PathTraceMemorise", "PathPreservedFiles", "VSOFTVISU", ""}) {
        const std::string value = FindStringInFile(path, key);
        fuzz::Require(value.find('\n') == std::string::npos, "a value is one line");
        fuzz::Require(value.empty() || value.find_last_of(" \t\r") != value.size() - 1,
                      "a value has no trailing blank");
    }
    return 0;
}
