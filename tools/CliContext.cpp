/*
 * Resolves the tool directory from the stored option and, for callers that need it attached,
 * throws before AttachLibrary when SETUP.CAD is absent.
 */
#include "Commands.h"
#include "Common.h"

#include <filesystem>

namespace cli {

std::string CliContext::ToolDir() const {
    return ResolveToolDirectory(m_ToolDirOption);
}

std::string CliContext::AttachedToolDir() const {
    const std::string dir = ToolDir();
    // With an error code, a failed lookup counts as absent instead of throwing a filesystem error.
    std::error_code ec;
    if (!std::filesystem::exists(dir + "SETUP.CAD", ec))
        throw CliError(kExitRefused, dir +
                                         "SETUP.CAD: no such file (create the tool directory "
                                         "with \"sesmark init " +
                                         dir + "\")");
    AttachLibrary(dir);
    return dir;
}

} // namespace cli
