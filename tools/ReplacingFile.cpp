/*
 * Writes to a temporary file in the target's own directory and swaps it in with a rename. The
 * constructor settles the target and opens the stream, and Commit closes, checks and renames;
 * without a completed Commit the destructor deletes the temporary file. An empty m_Temporary marks
 * a target written directly, for which there is nothing to rename or remove.
 */
#include "ReplacingFile.h"

#include "Common.h"
#include "SignalCleanup.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace cli {

namespace {

// The mode a new file gets from the process's file mode mask.
mode_t NewFileMode() {
    // umask can only be read by setting it, so it is set to 0 and put back at once. A mask of 022
    // gives 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

ReplacingFile::ReplacingFile(const std::string& path) : m_Path(path), m_Target(path) {
    std::error_code ec;
    if (fs::is_symlink(path, ec) && fs::exists(path, ec)) {
        const fs::path target = fs::canonical(path, ec);
        if (!ec)
            m_Target = target.string();
    }
    struct stat old {};
    const bool exists = ::stat(m_Target.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) {
        if (S_ISDIR(old.st_mode))
            throw CliError(kExitRefused, m_Path + ": " + std::strerror(EISDIR));
        m_Out.open(m_Target, std::ios::binary | std::ios::trunc);
        if (!m_Out)
            throw CliError(kExitRefused, m_Path + ": " + std::strerror(errno));
        return;
    }
    // A file that may not be written is not replaced either.
    if (exists && ::access(m_Target.c_str(), W_OK) != 0)
        throw CliError(kExitRefused, m_Path + ": " + std::strerror(errno));
    const fs::path target(m_Target);
    std::string name(".");
    // mkostemp needs the six X's at the end and overwrites them in place, so m_Temporary then
    // holds the real name.
    name.append(target.filename().string()).append(".XXXXXX");
    m_Temporary = (target.parent_path() / name).string();
    const int fd = ::mkostemp(m_Temporary.data(), O_CLOEXEC);
    if (fd < 0)
        throw CliError(kExitRefused, m_Path + ": " + std::strerror(errno));
    SignalCleanup::Add(m_Temporary);
    // The mode the file has, or the one a new file gets.
    ::fchmod(fd, exists ? old.st_mode & 07777 : NewFileMode());
    ::close(fd);
    m_Out.open(m_Temporary, std::ios::binary | std::ios::trunc);
    if (!m_Out) {
        // Kept first, since unlink may change errno before the message is built.
        const int error = errno;
        ::unlink(m_Temporary.c_str());
        SignalCleanup::Remove(m_Temporary);
        throw CliError(kExitRefused, m_Path + ": " + std::strerror(error));
    }
}

ReplacingFile::~ReplacingFile() {
    if (m_Committed || m_Temporary.empty())
        return;
    m_Out.close();
    ::unlink(m_Temporary.c_str());
    SignalCleanup::Remove(m_Temporary);
}

void ReplacingFile::Commit() {
    // Closing flushes the last buffered text, and an earlier write error stays in the stream's
    // state, so one check covers both.
    m_Out.close();
    if (!m_Out)
        throw CliError(kExitRefused, m_Path + ": write error");
    if (m_Temporary.empty())
        return;
    if (std::rename(m_Temporary.c_str(), m_Target.c_str()) != 0)
        throw CliError(kExitRefused, m_Path + ": " + std::strerror(errno));
    // Set only after the rename, so that after a failure above the destructor still removes the
    // temporary file.
    m_Committed = true;
    SignalCleanup::Remove(m_Temporary);
}

} // namespace cli
