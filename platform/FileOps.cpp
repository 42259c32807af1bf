#include "platform/FileOps.h"

#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileOps {
namespace {

// Atomic: readers in several threads at once (a host's, a command's) all
// count their calls here.
struct Fault {
    std::atomic<int> failAt{0}; // 0: none
    std::atomic<int> calls{0};
};
std::array<Fault, static_cast<std::size_t>(Op::Count)> g_Faults;
// Calls are counted from the first FailNth or ClearFaults on: a process that
// never arms a fault (every host) pays a plain load at each operation, not an
// atomic increment at every element it writes.
std::atomic<bool> g_Counting{false};
FailureSink g_Sink = nullptr;

// Counts the call, once counting has started, and tells whether it is the
// one to fail.
bool Injected(Op op) {
    if (!g_Counting.load(std::memory_order_relaxed))
        return false;
    Fault& f = g_Faults[static_cast<std::size_t>(op)];
    const int call = f.calls.fetch_add(1, std::memory_order_relaxed) + 1;
    int at = f.failAt.load(std::memory_order_relaxed);
    if (at != 0 && call == at && f.failAt.compare_exchange_strong(at, 0)) {
        errno = EIO;
        return true;
    }
    return false;
}

// The path an open descriptor names, for the failure line of a write.
std::string PathOf(int fd) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t n = ::readlink(link, target, sizeof target);
    if (n <= 0)
        return "descriptor " + std::to_string(fd);
    return std::string(target, static_cast<std::size_t>(n));
}

// Reports the failure of an operation on a descriptor, keeping errno.
bool FailedOn(const char* operation, int fd) {
    const int error = errno;
    ReportFailure(operation, PathOf(fd), error);
    errno = error;
    return false;
}

std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

constexpr const char* kTemporaryPrefix = "sesmark-";
constexpr const char* kTemporarySuffix = ".tmp";

// The process id a temporary file's name carries, or 0 when the name is not
// one of ours.
pid_t TemporaryOwner(const std::string& name) {
    const std::size_t prefix = std::strlen(kTemporaryPrefix);
    const std::size_t suffix = std::strlen(kTemporarySuffix);
    if (name.size() <= prefix + suffix || name.compare(0, prefix, kTemporaryPrefix) != 0 ||
        name.compare(name.size() - suffix, suffix, kTemporarySuffix) != 0)
        return 0;
    const std::string middle = name.substr(prefix, name.size() - prefix - suffix);
    const std::size_t dash = middle.find('-');
    if (dash == 0 || dash == std::string::npos || dash > 9 || dash + 1 == middle.size())
        return 0;
    long pid = 0;
    for (std::size_t i = 0; i < dash; ++i) {
        if (middle[i] < '0' || middle[i] > '9')
            return 0;
        pid = pid * 10 + (middle[i] - '0');
    }
    for (std::size_t i = dash + 1; i < middle.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(middle[i])))
            return 0;
    return static_cast<pid_t>(pid);
}

// The process id of a temporary file left by the library's earlier
// replacements, "Kelvamo.ini.tmp<pid>" and "trjdd<n>.jdd.tmp<pid>" (settings
// and data-set copies written before the one way above), or 0.
pid_t LegacyTemporaryOwner(const std::string& name) {
    const std::size_t at = name.rfind(".tmp");
    if (at == std::string::npos || at + 4 == name.size() || name.size() - at - 4 > 9)
        return 0;
    const std::string before = name.substr(0, at);
    const bool settings = before == "Kelvamo.ini";
    const bool dataSet = before.size() > 9 && before.compare(0, 5, "trjdd") == 0 &&
                         before.compare(before.size() - 4, 4, ".jdd") == 0;
    if (!settings && !dataSet)
        return 0;
    long pid = 0;
    for (std::size_t i = at + 4; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9')
            return 0;
        pid = pid * 10 + (name[i] - '0');
    }
    return static_cast<pid_t>(pid);
}

// A new temporary file in dir, created exclusively under a name nobody can
// guess, readable by its owner only until Replace gives it its final mode.
int CreateTemporary(const std::string& dir, std::string& path) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        unsigned char random[8];
        if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
            const unsigned long fallback = static_cast<unsigned long>(::clock()) ^
                                           reinterpret_cast<std::uintptr_t>(&path) ^
                                           (static_cast<unsigned long>(attempt) << 24);
            std::memcpy(random, &fallback,
                        sizeof random < sizeof fallback ? sizeof random : sizeof fallback);
        }
        char hex[2 * sizeof random + 1];
        for (std::size_t i = 0; i < sizeof random; ++i)
            std::snprintf(hex + 2 * i, 3, "%02x", random[i]);
        path = dir + kTemporaryPrefix + std::to_string(::getpid()) + "-" + hex + kTemporarySuffix;
        if (Injected(Op::Open)) {
            ReportFailure("create", path, errno);
            return -1;
        }
        int fd;
        do {
            fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0)
            return fd;
        if (errno != EEXIST)
            break;
    }
    const int error = errno;
    ReportFailure("create", path, error);
    errno = error;
    return -1;
}

// The process's umask, read without changing it.
mode_t CurrentUmask() {
    if (FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, status))
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(status);
        if (found)
            return static_cast<mode_t>(mask);
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

bool PutInPlace(const std::string& from, const std::string& to, Existing existing) {
    if (Injected(Op::Rename)) {
        ReportFailure("rename", from + "' to '" + to, errno);
        return false;
    }
    if (existing == Existing::kReplace) {
        if (::rename(from.c_str(), to.c_str()) == 0)
            return true;
    } else {
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
            return true;
        // File systems without that rename: a hard link never replaces either.
        if ((errno == EINVAL || errno == ENOSYS) && ::link(from.c_str(), to.c_str()) == 0) {
            ::unlink(from.c_str());
            return true;
        }
    }
    ReportFailure("rename", from + "' to '" + to, errno);
    return false;
}

} // namespace

void FailNth(Op op, int n) {
    Fault& f = g_Faults[static_cast<std::size_t>(op)];
    f.calls = 0;
    f.failAt = n;
    g_Counting = true;
}

void ClearFaults() {
    for (Fault& f : g_Faults) {
        f.failAt = 0;
        f.calls = 0;
    }
    g_Counting = true;
}

int Calls(Op op) {
    return g_Faults[static_cast<std::size_t>(op)].calls;
}

FailureSink SetFailureSink(FailureSink sink) {
    const FailureSink previous = g_Sink;
    g_Sink = sink;
    return previous;
}

void ReportFailure(const char* operation, const std::string& path, int error) {
    ReportFailure(operation, path, std::strerror(error));
}

void ReportFailure(const char* operation, const std::string& path, const char* text) {
    if (g_Sink != nullptr)
        g_Sink(std::string(operation) + " '" + path + "': " + text + "\n");
}

int Open(const std::string& path, int flags, mode_t mode, Missing missing) {
    if (Injected(Op::Open)) {
        ReportFailure("open", path, errno);
        return -1;
    }
    // Opened without waiting (a FIFO would wait for its other end), then
    // checked to be a regular file.
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int error = errno;
        if (error != ENOENT || missing == Missing::kReport)
            ReportFailure("open", path, error);
        errno = error;
        return -1;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const bool directory = S_ISDIR(st.st_mode);
        ::close(fd);
        ReportFailure("open", path, "not a regular file");
        errno = directory ? EISDIR : EINVAL;
        return -1;
    }
    if ((flags & O_NONBLOCK) == 0)
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool WriteAll(int fd, const void* data, std::size_t size) {
    if (Injected(Op::Write))
        return FailedOn("write", fd);
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return FailedOn("write", fd);
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteAllAt(int fd, const void* data, std::size_t size, off_t offset) {
    if (Injected(Op::Write))
        return FailedOn("write", fd);
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::pwrite(fd, p, size, offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return FailedOn("write", fd);
        }
        p += n;
        offset += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool CopyRangeAt(int in, off_t inOffset, int out, off_t outOffset, std::size_t size) {
    if (Injected(Op::Write))
        return FailedOn("copy", out);
    while (size > 0) {
        loff_t from = inOffset, to = outOffset;
        ssize_t n = ::copy_file_range(in, &from, out, &to, size, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 &&
            (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
            char buf[65536];
            n = ::pread(in, buf, size < sizeof buf ? size : sizeof buf, inOffset);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return FailedOn("read", in);
            if (n > 0) {
                const char* p = buf;
                for (ssize_t left = n; left > 0;) {
                    ssize_t w = ::pwrite(out, p, static_cast<std::size_t>(left), to);
                    if (w < 0 && errno == EINTR)
                        continue;
                    if (w <= 0)
                        return FailedOn("write", out);
                    p += w;
                    to += w;
                    left -= w;
                }
            }
        }
        if (n < 0)
            return FailedOn("copy", out);
        if (n == 0) { // the source ended early
            ReportFailure("copy", PathOf(in), "ended before the expected size");
            return false;
        }
        inOffset += n;
        outOffset += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool Rename(const std::string& from, const std::string& to, Missing missing) {
    if (Injected(Op::Rename) || ::rename(from.c_str(), to.c_str()) != 0) {
        const int error = errno;
        if (error != ENOENT || missing == Missing::kReport)
            ReportFailure("rename", from + "' to '" + to, error);
        errno = error;
        return false;
    }
    return true;
}

bool Remove(const std::string& path, Missing missing) {
    if (Injected(Op::Remove) || ::unlink(path.c_str()) != 0) {
        const int error = errno;
        if (error != ENOENT || missing == Missing::kReport)
            ReportFailure("remove", path, error);
        errno = error;
        return false;
    }
    return true;
}

bool Exists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

bool ReadAll(const std::string& path, std::string& out, Missing missing) {
    int fd = Open(path, O_RDONLY, 0, missing);
    if (fd < 0)
        return false;
    out.clear();
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            FailedOn("read", fd);
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return true;
}

bool Replace(const std::string& path, const Writer& write, Existing existing) {
    struct stat old;
    const bool replacing = ::lstat(path.c_str(), &old) == 0;
    if (replacing && !S_ISREG(old.st_mode) && !S_ISLNK(old.st_mode)) {
        ReportFailure("replace", path, "not a regular file");
        errno = S_ISDIR(old.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    std::string temporary;
    const int fd = CreateTemporary(DirectoryOf(path), temporary);
    if (fd < 0)
        return false;
    // The mode (and owner) is set before any byte is written, so that the
    // data of a private file is never readable by others, not even briefly.
    bool ok = true;
    if (replacing && S_ISREG(old.st_mode)) {
        if (::geteuid() == 0 && ::fchown(fd, old.st_uid, old.st_gid) != 0)
            ok = FailedOn("chown", fd);
        if (ok && ::fchmod(fd, old.st_mode & 07777) != 0)
            ok = FailedOn("chmod", fd);
    } else if (::fchmod(fd, 0666 & ~CurrentUmask()) != 0) {
        ok = FailedOn("chmod", fd);
    }
    ok = ok && write(fd);
    // Not synced: the one decision on syncing for every replacement. A crash
    // of the process leaves the old file or the new one, which the rename
    // makes all or nothing; the trace being recorded is protected the same
    // way (each write goes out at once, none is synced). After a power cut the
    // file systems this runs on (ext4 in its default mode, XFS, btrfs) write a
    // file renamed over another before the rename itself, so an existing file
    // is still old or new. A sync would make every memo copy and settings
    // write wait for the disk (a 50 MB memo copy about four times as long)
    // and commit whatever else waits to be written with it.
    if (::close(fd) != 0 && ok) {
        ReportFailure("close", temporary, errno);
        ok = false;
    }
    if (!ok || !PutInPlace(temporary, path, existing)) {
        const int error = errno;
        ::unlink(temporary.c_str());
        errno = error;
        return false;
    }
    return true;
}

bool WriteAtomically(const std::string& path, const std::string& content) {
    return Replace(path, [&](int fd) { return WriteAll(fd, content.data(), content.size()); });
}

bool Copy(const std::string& from, const std::string& to) {
    const int in = Open(from, O_RDONLY);
    if (in < 0)
        return false;
    const bool ok = Replace(to, [&](int out) {
        char buf[65536];
        for (;;) {
            ssize_t n = ::read(in, buf, sizeof buf);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return FailedOn("read", in);
            if (n == 0)
                return true;
            if (!WriteAll(out, buf, static_cast<std::size_t>(n)))
                return false;
        }
    });
    ::close(in);
    return ok;
}

bool IsTemporaryName(const std::string& name) {
    return TemporaryOwner(name) != 0;
}

void RemoveStaleTemporariesBeside(const std::string& path) {
    const std::string slashed = DirectoryOf(path);
    DIR* d = ::opendir(slashed.empty() ? "." : slashed.c_str());
    if (d == nullptr)
        return;
    while (const dirent* entry = ::readdir(d)) {
        pid_t owner = TemporaryOwner(entry->d_name);
        if (owner == 0)
            owner = LegacyTemporaryOwner(entry->d_name);
        // Only a process that is gone: a live one (or one of another user,
        // EPERM) may still be writing its file.
        if (owner > 0 && owner != ::getpid() && ::kill(owner, 0) != 0 && errno == ESRCH)
            Remove(slashed + entry->d_name);
    }
    ::closedir(d);
}

bool SameFile(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty())
        return false;
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec) || a == b;
}

} // namespace FileOps
