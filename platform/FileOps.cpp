#include "platform/FileOps.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace FileOps {
namespace {

struct Fault {
    int failAt = 0; // 0: none
    int calls = 0;
};
std::array<Fault, static_cast<std::size_t>(Op::Count)> g_Faults;

// Counts the call and tells whether it is the one to fail.
bool Injected(Op op) {
    Fault& f = g_Faults[static_cast<std::size_t>(op)];
    ++f.calls;
    if (f.failAt != 0 && f.calls == f.failAt) {
        f.failAt = 0;
        errno = EIO;
        return true;
    }
    return false;
}

} // namespace

void FailNth(Op op, int n) {
    Fault& f = g_Faults[static_cast<std::size_t>(op)];
    f.calls = 0;
    f.failAt = n;
}

void ClearFaults() {
    for (Fault& f : g_Faults)
        f = Fault{};
}

int Calls(Op op) {
    return g_Faults[static_cast<std::size_t>(op)].calls;
}

int Open(const std::string& path, int flags, mode_t mode) {
    if (Injected(Op::Open))
        return -1;
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool WriteAll(int fd, const void* data, std::size_t size) {
    if (Injected(Op::Write))
        return false;
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteAllAt(int fd, const void* data, std::size_t size, off_t offset) {
    if (Injected(Op::Write))
        return false;
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::pwrite(fd, p, size, offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        offset += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool CopyRangeAt(int in, off_t inOffset, int out, off_t outOffset, std::size_t size) {
    if (Injected(Op::Write))
        return false;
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
            if (n > 0) {
                const char* p = buf;
                for (ssize_t left = n; left > 0;) {
                    ssize_t w = ::pwrite(out, p, static_cast<std::size_t>(left), to);
                    if (w < 0 && errno == EINTR)
                        continue;
                    if (w <= 0)
                        return false;
                    p += w;
                    to += w;
                    left -= w;
                }
            }
        }
        if (n < 0)
            return false;
        if (n == 0) // the source ended early
            return false;
        inOffset += n;
        outOffset += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool Rename(const std::string& from, const std::string& to) {
    if (Injected(Op::Rename))
        return false;
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool Remove(const std::string& path) {
    if (Injected(Op::Remove))
        return false;
    return ::unlink(path.c_str()) == 0;
}

bool Exists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

bool ReadAll(const std::string& path, std::string& out) {
    int fd = Open(path, O_RDONLY);
    if (fd < 0)
        return false;
    out.clear();
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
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

bool WriteAtomically(const std::string& path, const std::string& content) {
    const std::string tmp = path + ".tmp" + std::to_string(::getpid());
    int fd = Open(tmp, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    // Not synced to disk: like every trace write, the replacement is safe
    // against a crash of the process, which the rename makes all or nothing.
    // A sync here would also commit whatever else is waiting to be written
    // (a trace just copied into a memo slot) and make every settings write
    // wait for the disk.
    bool ok = WriteAll(fd, content.data(), content.size());
    ok = (::close(fd) == 0) && ok;
    if (!ok || !Rename(tmp, path)) {
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

bool Copy(const std::string& from, const std::string& to) {
    int in = Open(from, O_RDONLY);
    if (in < 0)
        return false;
    const std::string tmp = to + ".tmp" + std::to_string(::getpid());
    int out = Open(tmp, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool ok = true;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        if (!WriteAll(out, buf, static_cast<std::size_t>(n))) {
            ok = false;
            break;
        }
    }
    ::close(in);
    ok = (::close(out) == 0) && ok;
    if (!ok || !Rename(tmp, to)) {
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

} // namespace FileOps
