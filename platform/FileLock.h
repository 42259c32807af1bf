// Locks between processes (Env: flock on POSIX, a named mutex per
// directory and LockFileEx on Windows). A FileLock holds the lock of the
// directory that holds the file it guards: the directory is never replaced,
// so work that replaces the file (the settings, by a rename) stays under one
// lock from start to end, and no lock file is left beside it. Nested
// FileLocks of one directory in one process share the one lock. A file
// system that offers no lock is reported on the debug output and the work
// goes on without one.
#pragma once

#include "platform/Env.h"

#include <string>

class FileLock {
public:
    // Waits until the lock of the directory is held ("" is the working
    // directory).
    explicit FileLock(const std::string& directory);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // False when no lock could be taken (the work runs unguarded).
    bool Held() const { return m_Held; }

    enum class Try { kLocked, kBusy, kNoLocks };
    // Takes the exclusive lock of an open file without waiting (the file
    // named path, for the failure line): kBusy when another open file holds
    // it (not reported: the caller decides), kNoLocks when the file system
    // offers none (reported). The lock
    // goes with the descriptor's last close.
    static Try TryLock(FileHandle file, const std::string& path);
    // Whether path still names the open file (a rename may have put
    // another file in its place).
    static bool StillNames(FileHandle file, const std::string& path);

private:
    std::string m_Path;
    bool m_Held = false;
};
