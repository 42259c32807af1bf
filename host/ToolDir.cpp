/*
 * Chooses the tool directory and places tool file names in it. The choice is made again at each
 * call, so a new override or changed environment variable counts at once; an empty one is passed
 * over.
 */
#include "host/ToolDir.h"

#include <cstdlib>

namespace {
// Function-local so that it exists whenever the library's load step runs.
std::string& Override() {
    static std::string value;
    return value;
}

std::string WithSlash(std::string dir) {
    // An empty dir would become "/", the root; the callers here pass none.
    if (dir.empty() || dir.back() != '/')
        dir.push_back('/');
    return dir;
}
} // namespace

void SetToolDirectoryOverride(const std::string& directory) {
    Override() = directory;
}

std::string ToolDirectory() {
    if (!Override().empty())
        return WithSlash(Override());
    if (const char* env = std::getenv("ZOLVANE_DIR"); env != nullptr && *env != '\0')
        return WithSlash(env);
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0')
        return WithSlash(std::string(xdg) + "/sesmark/tool");
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return WithSlash(std::string(home) + "/.local/share/sesmark/tool");
    return "./zolvane/";
}

std::string ResolveToolFile(const std::string& name) {
    // With tool directory "/opt/t/", "\SETUP.CAD" becomes "/opt/t/SETUP.CAD".
    if (!name.empty() && name[0] == '\\')
        return ToolDirectory() + name.substr(1);
    return name;
}
