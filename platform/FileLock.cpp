/*
 * Counts nested directory locks in a registry shared by the whole process and guarded by g_Mutex.
 * The first FileLock of a path opens the directory and waits in flock, later ones raise the depth,
 * and the destructor that brings it to 0 closes the descriptor. TryLock and StillNames work on the
 * caller's descriptor and leave the registry alone.
 */
#include "platform/FileLock.h"

#include "platform/FileOps.h"

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The locks this process holds, by directory: a nested FileLock of the
// same path counts up instead of waiting on the process's own lock.
struct HeldLock {
    int fd = -1;
    int depth = 0;
};
std::mutex g_Mutex;
std::map<std::string, HeldLock>& Registry() {
    static std::map<std::string, HeldLock> held;
    return held;
}

bool NoLocksHere(int error) {
    return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL;
}

} // namespace

FileLock::FileLock(const std::string& directory) : m_Path(directory.empty() ? "." : directory) {
    std::lock_guard<std::mutex> guard(g_Mutex);
    HeldLock& held = Registry()[m_Path];
    if (held.depth > 0) {
        ++held.depth;
        // Nested locks share the first one's outcome, a failure included.
        m_Held = held.fd >= 0;
        return;
    }
    const int fd = ::open(m_Path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        FileOps::ReportFailure("lock", m_Path, errno);
    } else {
        int r;
        do {
            r = ::flock(fd, LOCK_EX);
        } while (r != 0 && errno == EINTR);
        if (r != 0) {
            FileOps::ReportFailure("lock", m_Path, errno);
            ::close(fd);
        } else {
            held.fd = fd;
            m_Held = true;
        }
    }
    // Set even without a lock, so that nested ones do not try again.
    held.depth = 1;
}

FileLock::~FileLock() {
    std::lock_guard<std::mutex> guard(g_Mutex);
    auto it = Registry().find(m_Path);
    if (it == Registry().end() || --it->second.depth > 0)
        return;
    if (it->second.fd >= 0)
        ::close(it->second.fd); // releases the lock
    Registry().erase(it);
}

FileLock::Try FileLock::TryLock(int fd, const std::string& path) {
    int r;
    do {
        r = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (r != 0 && errno == EINTR);
    if (r == 0)
        return Try::kLocked;
    // Copied because reporting may change errno. Errors outside NoLocksHere count as busy.
    const int error = errno;
    if (error == EWOULDBLOCK)
        return Try::kBusy; // the caller says what it gives up
    FileOps::ReportFailure("lock", path, error);
    return NoLocksHere(error) ? Try::kNoLocks : Try::kBusy;
}

// Compares device and inode; a path that no longer exists gives false.
bool FileLock::StillNames(int fd, const std::string& path) {
    struct stat open, named;
    return ::fstat(fd, &open) == 0 && ::stat(path.c_str(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}
