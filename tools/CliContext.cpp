#include "Commands.h"
#include "Common.h"
#include "ShownText.h"

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace cli {

namespace {

// Where the tool directory was taken from, for the messages about it.
std::string ToolDirSource(const std::string& option) {
    if (!option.empty())
        return "--tool-dir";
    const char* env = std::getenv("ZOLVANE_DIR");
    return env != nullptr && *env != '\0' ? "ZOLVANE_DIR" : "the default tool directory";
}

} // namespace

std::string CliContext::ToolDir() const {
    return ResolveToolDirectory(m_ToolDirOption);
}

bool CliContext::HasToolDir() const {
    std::error_code ec;
    // Any file of that name: one that cannot be read as a setup (a FIFO) is
    // the setup's problem, told by the command that reads it.
    return fs::exists(ToolDir() + "SETUP.CAD", ec);
}

void CliContext::NeedToolDir(const std::string& what) const {
    const std::string dir = ToolDir();
    const std::string source = ToolDirSource(m_ToolDirOption);
    const std::string command = m_Command.empty() ? std::string("this command") : m_Command;
    // The directory itself, without the "/" the resolution adds: "/etc/passwd/"
    // would read as missing where it is a file.
    const std::string bare = dir.size() > 1 ? dir.substr(0, dir.size() - 1) : dir;
    std::error_code ec;
    const fs::file_status status = fs::status(bare, ec);
    std::string why;
    if (fs::exists(status) && !fs::is_directory(status))
        why = ShownPath(bare) + " (" + source + ") is not a directory";
    else if (!fs::exists(status))
        why = "no tool directory " + ShownPath(dir) + " (" + source +
              "); create one with \"sesmark init " + ShownPath(dir) + "\"";
    else
        why = ShownPath(dir) + "SETUP.CAD: no such file (" + source +
              "); make the directory a tool directory with \"sesmark init " + ShownPath(dir) + "\"";
    throw CliError(kExitBadInput, command + " needs a tool directory" +
                                      (what.empty() ? std::string() : " for " + what) + ": " + why);
}

std::string CliContext::AttachedToolDir() const {
    if (!HasToolDir())
        NeedToolDir(std::string());
    const std::string dir = ToolDir();
    AttachLibrary(dir);
    return dir;
}

std::string CliContext::ReadingToolDir() const {
    if (HasToolDir()) {
        const std::string dir = ToolDir();
        AttachLibrary(dir);
        return dir;
    }
    AttachLibrary(ToolDir());
    return std::string();
}

} // namespace cli
