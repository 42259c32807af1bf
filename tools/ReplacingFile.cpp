#include "ReplacingFile.h"

#include "Common.h"
#include "SignalCleanup.h"

#include <cerrno>
#include <csignal>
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

// The process that made a temporary file of ours for `name`: the digits of
// ".NAME.PID-XXXXXX"; 0 when `entry` is no such file.
pid_t TemporaryOwner(const std::string& entry, const std::string& name) {
    const std::string prefix = "." + name + ".";
    if (entry.rfind(prefix, 0) != 0 || entry.size() < prefix.size() + 8)
        return 0;
    const std::string rest = entry.substr(prefix.size()); // "PID-XXXXXX"
    const std::size_t dash = rest.size() - 7;
    if (rest[dash] != '-' || dash == 0 || dash > 9)
        return 0;
    pid_t pid = 0;
    for (std::size_t i = 0; i < dash; ++i) {
        if (rest[i] < '0' || rest[i] > '9')
            return 0;
        pid = pid * 10 + (rest[i] - '0');
    }
    return pid;
}

// Removes the temporary files that a run killed before it could remove them
// left beside `target`: those whose process is gone. A live one (or one of
// another user, EPERM) may still be writing its file.
void RemoveStaleTemporaries(const fs::path& target) {
    std::error_code ec;
    const fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    const std::string name = target.filename().string();
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        const pid_t owner = TemporaryOwner(entry.path().filename().string(), name);
        if (owner > 0 && owner != ::getpid() && ::kill(owner, 0) != 0 && errno == ESRCH &&
            entry.is_regular_file(ec))
            ::unlink(entry.path().c_str());
    }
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
    // ".NAME.PID-XXXXXX": the process id tells a later run whether the file
    // is still being written or was left by a run that was killed.
    const fs::path target(m_Target);
    RemoveStaleTemporaries(target);
    std::string name(".");
    name.append(target.filename().string())
        .append(".")
        .append(std::to_string(::getpid()))
        .append("-XXXXXX");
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
