#include "platform/FileLock.h"

#include "platform/FileOps.h"

#include <cerrno>
#include <map>
#include <mutex>

namespace {

// The locks this process holds, by directory: a nested FileLock of the
// same path counts up instead of waiting on the process's own lock.
struct HeldLock {
    FileHandle token = kNoFile;
    int depth = 0;
};
std::mutex g_Mutex;
std::map<std::string, HeldLock>& Registry() {
    static std::map<std::string, HeldLock> held;
    return held;
}

} // namespace

FileLock::FileLock(const std::string& directory) : m_Path(directory.empty() ? "." : directory) {
    std::lock_guard<std::mutex> guard(g_Mutex);
    HeldLock& held = Registry()[m_Path];
    if (held.depth > 0) {
        ++held.depth;
        m_Held = held.token != kNoFile;
        return;
    }
    held.token = Env::Current().LockDirectory(m_Path);
    if (held.token == kNoFile)
        FileOps::ReportFailure("lock", m_Path, errno);
    m_Held = held.token != kNoFile;
    held.depth = 1;
}

FileLock::~FileLock() {
    std::lock_guard<std::mutex> guard(g_Mutex);
    auto it = Registry().find(m_Path);
    if (it == Registry().end() || --it->second.depth > 0)
        return;
    if (it->second.token != kNoFile)
        Env::Current().UnlockDirectory(it->second.token);
    Registry().erase(it);
}

FileLock::Try FileLock::TryLock(FileHandle file, const std::string& path) {
    switch (Env::Current().TryLock(file)) {
    case Env::LockResult::kLocked:
        return Try::kLocked;
    case Env::LockResult::kBusy:
        // Held by another: the caller says what it gives up. Any other
        // failure is reported.
        if (errno != EWOULDBLOCK && errno != EAGAIN)
            FileOps::ReportFailure("lock", path, errno);
        return Try::kBusy;
    case Env::LockResult::kNoLocks:
        FileOps::ReportFailure("lock", path, errno);
        return Try::kNoLocks;
    }
    return Try::kBusy;
}

bool FileLock::StillNames(FileHandle file, const std::string& path) {
    FileInfo open, named;
    return Env::Current().InfoOf(file, open) && Env::Current().Info(path, named, true) &&
           open.device == named.device && open.id == named.id;
}
