// The Env of Linux and other POSIX systems.
#ifndef _WIN32

#include "platform/Env.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

int Fd(FileHandle file) {
    return static_cast<int>(file);
}

FileInfo InfoFrom(const struct stat& st) {
    FileInfo info;
    if (S_ISREG(st.st_mode))
        info.kind = FileInfo::Kind::kRegular;
    else if (S_ISDIR(st.st_mode))
        info.kind = FileInfo::Kind::kDirectory;
    else if (S_ISLNK(st.st_mode))
        info.kind = FileInfo::Kind::kLink;
    info.size = static_cast<std::uint64_t>(st.st_size);
    info.device = static_cast<std::uint64_t>(st.st_dev);
    info.id = static_cast<std::uint64_t>(st.st_ino);
    const auto Nanoseconds = [](const timespec& t) {
        return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
    };
    info.modified = Nanoseconds(st.st_mtim);
    info.changed = Nanoseconds(st.st_ctim);
    info.mode = static_cast<unsigned>(st.st_mode);
    info.owner = static_cast<unsigned>(st.st_uid);
    info.group = static_cast<unsigned>(st.st_gid);
    return info;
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

bool NoLocksHere(int error) {
    return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL;
}

class PosixEnv final : public Env {
public:
    FileHandle Open(const std::string& path, OpenMode mode) override {
        int flags = O_RDONLY;
        if (mode == OpenMode::kReadWrite)
            flags = O_RDWR | O_CREAT | O_NOFOLLOW;
        else if (mode == OpenMode::kCreateExclusive)
            flags = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW;
        // Opened without waiting (a FIFO would wait for its other end); a
        // regular file then blocks as usual.
        int fd;
        do {
            fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0)
            return kNoFile;
        struct stat st;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        return fd;
    }

    FileHandle CreateTemporary(const std::string& path) override {
        int fd;
        do {
            fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        } while (fd < 0 && errno == EINTR);
        return fd < 0 ? kNoFile : fd;
    }

    bool Close(FileHandle file) override { return ::close(Fd(file)) == 0; }

    long long ReadAt(FileHandle file, void* data, std::size_t size, std::int64_t offset) override {
        ssize_t n;
        do {
            n = ::pread(Fd(file), data, size, static_cast<off_t>(offset));
        } while (n < 0 && errno == EINTR);
        return n;
    }

    bool Write(FileHandle file, const void* data, std::size_t size) override {
        const char* p = static_cast<const char*>(data);
        while (size > 0) {
            const ssize_t n = ::write(Fd(file), p, size);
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

    bool WriteAt(FileHandle file, const void* data, std::size_t size,
                 std::int64_t offset) override {
        const char* p = static_cast<const char*>(data);
        while (size > 0) {
            const ssize_t n = ::pwrite(Fd(file), p, size, static_cast<off_t>(offset));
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

    // Inside the kernel (copy_file_range), by reads and writes where the
    // file systems do not allow it.
    bool CopyRange(FileHandle in, std::int64_t inOffset, FileHandle out, std::int64_t outOffset,
                   std::size_t size) override {
        while (size > 0) {
            loff_t from = inOffset, to = outOffset;
            const ssize_t n = ::copy_file_range(Fd(in), &from, Fd(out), &to, size, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 &&
                (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP))
                return CopyByReadAndWrite(in, inOffset, out, outOffset, size);
            if (n < 0)
                return false;
            if (n == 0) { // the source ended early
                errno = ENODATA;
                return false;
            }
            inOffset += n;
            outOffset += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    }

    bool Size(FileHandle file, std::int64_t& size) override {
        struct stat st;
        if (::fstat(Fd(file), &st) != 0)
            return false;
        size = st.st_size;
        return true;
    }

    bool Truncate(FileHandle file, std::int64_t size) override {
        return ::ftruncate(Fd(file), static_cast<off_t>(size)) == 0;
    }

    bool Reserve(FileHandle file, std::int64_t offset, std::int64_t length) override {
        return ::fallocate(Fd(file), FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset),
                           static_cast<off_t>(length)) == 0;
    }

    bool Sync(FileHandle file) override { return ::fsync(Fd(file)) == 0; }

    bool SyncDirectory(const std::string& directory) override {
        const int fd =
            ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return false;
        const bool synced = ::fsync(fd) == 0;
        const int error = errno;
        ::close(fd);
        errno = error;
        return synced;
    }

    bool Info(const std::string& path, FileInfo& info, bool followLink) override {
        struct stat st;
        if ((followLink ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0)
            return false;
        info = InfoFrom(st);
        return true;
    }

    bool InfoOf(FileHandle file, FileInfo& info) override {
        struct stat st;
        if (::fstat(Fd(file), &st) != 0)
            return false;
        info = InfoFrom(st);
        return true;
    }

    bool TakeOwnerAndMode(FileHandle file, const FileInfo& info) override {
        // The owner only for root: anyone else cannot give a file away.
        if (::geteuid() == 0 && ::fchown(Fd(file), info.owner, info.group) != 0)
            return false;
        return ::fchmod(Fd(file), info.mode & 07777) == 0;
    }

    bool TakeNewFileMode(FileHandle file) override {
        return ::fchmod(Fd(file), 0666 & ~CurrentUmask()) == 0;
    }

    bool Rename(const std::string& from, const std::string& to) override {
        return ::rename(from.c_str(), to.c_str()) == 0;
    }

    bool RenameNoReplace(const std::string& from, const std::string& to) override {
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
            return true;
        // File systems without that rename: a hard link never replaces either.
        if ((errno == EINVAL || errno == ENOSYS) && ::link(from.c_str(), to.c_str()) == 0) {
            ::unlink(from.c_str());
            return true;
        }
        return false;
    }

    bool Remove(const std::string& path) override { return ::unlink(path.c_str()) == 0; }

    bool Exists(const std::string& path) override { return ::access(path.c_str(), F_OK) == 0; }

    bool ListDirectory(const std::string& directory, std::vector<std::string>& names) override {
        DIR* d = ::opendir(directory.empty() ? "." : directory.c_str());
        if (d == nullptr)
            return false;
        names.clear();
        while (const dirent* entry = ::readdir(d)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(d);
        return true;
    }

    std::string PathOf(FileHandle file) override {
        char link[64];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", Fd(file));
        char target[4096];
        const ssize_t n = ::readlink(link, target, sizeof target);
        return n <= 0 ? std::string() : std::string(target, static_cast<std::size_t>(n));
    }

    long ProcessId() override { return static_cast<long>(::getpid()); }

    // A process of another user (EPERM) is alive.
    bool ProcessGone(long id) override {
        return ::kill(static_cast<pid_t>(id), 0) != 0 && errno == ESRCH;
    }

    bool Random(void* data, std::size_t size) override {
        return ::getrandom(data, size, 0) == static_cast<ssize_t>(size);
    }

    LockResult TryLock(FileHandle file) override {
        int r;
        do {
            r = ::flock(Fd(file), LOCK_EX | LOCK_NB);
        } while (r != 0 && errno == EINTR);
        if (r == 0)
            return LockResult::kLocked;
        return NoLocksHere(errno) ? LockResult::kNoLocks : LockResult::kBusy;
    }

    FileHandle LockDirectory(const std::string& directory) override {
        const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return kNoFile;
        int r;
        do {
            r = ::flock(fd, LOCK_EX);
        } while (r != 0 && errno == EINTR);
        if (r != 0) {
            const int error = errno;
            ::close(fd);
            errno = error;
            return kNoFile;
        }
        return fd;
    }

    void UnlockDirectory(FileHandle token) override {
        ::close(Fd(token)); // releases the lock
    }

    std::time_t Now() override { return std::time(nullptr); }

    bool LocalTime(std::time_t t, std::tm& out) override {
        return ::localtime_r(&t, &out) != nullptr;
    }

    void SleepMilliseconds(int milliseconds) override {
        ::usleep(static_cast<useconds_t>(milliseconds) * 1000);
    }

    bool HasDebugOutput() override { return false; }
    void DebugOutput(const std::string&) override {}
};

} // namespace

Env& Env::Default() {
    // Never destroyed: file operations may run during the library's unload.
    static PosixEnv* env = new PosixEnv;
    return *env;
}

#endif
