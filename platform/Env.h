// Everything the library asks of the operating system, behind one interface:
// files (open, positioned reads and writes, size, sync, replace by rename,
// temporary files, removal, directory listing), locks between processes, the
// clock and local time, process ids and the system debug output. The model
// (TrManage/, info/, IHMPart/, host/) reaches the system only through here,
// mostly by way of FileOps, FileLock and TraceStream.
//
// Env::Default() is the platform's own implementation, chosen when the
// library is built (PosixEnv.cpp or WindowsEnv.cpp). A wrapper (EnvWrapper)
// forwards every operation to another Env; tests install one that makes
// chosen operations fail, or that records writes and syncs, with
// Env::Install. Every file operation is whole: a write writes all its bytes
// or fails. A failure returns false (or kNoFile, or -1) with errno set; the
// Windows implementation maps its errors onto errno values, so that every
// caller tests one set of codes. Reporting failures is the callers' work.
//
// The deferral of trace writes within the host's thread needs nothing of the
// system: HiddenWindow is a queue of the library's own on every platform, so
// that no call of the library ever dispatches a message of the host's.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

// The errno values the library's callers use that Windows' C library does
// not define (given their Linux numbers, which no Windows code takes).
#ifndef ESTALE
#define ESTALE 116
#endif

// An open file: a descriptor on POSIX, a HANDLE on Windows.
using FileHandle = std::intptr_t;
inline constexpr FileHandle kNoFile = -1;

// Whether the platform's text mode ends a line with CR LF: a trace is written
// in text mode, so on Windows each line feed of its text goes to the file as
// CR LF (positions in the file count both bytes).
#ifdef _WIN32
inline constexpr bool kTextModeCrLf = true;
#else
inline constexpr bool kTextModeCrLf = false;
#endif

// Whether c separates the parts of a path on this platform.
constexpr bool IsPathSeparator(char c) {
#ifdef _WIN32
    return c == '/' || c == '\\';
#else
    return c == '/';
#endif
}

struct FileInfo {
    enum class Kind { kRegular, kDirectory, kLink, kOther };
    Kind kind = Kind::kOther;
    std::uint64_t size = 0;
    // Two paths name the same file when both numbers are equal.
    std::uint64_t device = 0;
    std::uint64_t id = 0;
    // When the file's content (modified) and the file itself (changed: its
    // content, name or attributes) last changed, in nanoseconds since 1970;
    // 0 where the system does not tell.
    std::int64_t modified = 0;
    std::int64_t changed = 0;
    // POSIX permission bits and owner (0 on Windows).
    unsigned mode = 0;
    unsigned owner = 0;
    unsigned group = 0;
};

class Env {
public:
    virtual ~Env() = default;

    // The platform's implementation (never destroyed).
    static Env& Default();
    // The one in use: Default() unless another was installed.
    static Env& Current();
    // Installs env (nullptr: the default again); returns the one it replaces.
    // The caller keeps env alive while it is installed.
    static Env* Install(Env* env);

    enum class OpenMode {
        kRead,            // an existing file, read only
        kReadWrite,       // read and write, created when missing; a link refused
        kCreateExclusive, // created, read and write; EEXIST when there; a link refused
    };
    // Only a regular file is opened: a FIFO, device or directory is refused
    // at once (EINVAL, EISDIR), never waited on. A file open for writing
    // may be read by others meanwhile; on Windows a second writer is refused.
    virtual FileHandle Open(const std::string& path, OpenMode mode) = 0;
    // A new file at path, created exclusively, readable by its owner only.
    virtual FileHandle CreateTemporary(const std::string& path) = 0;
    virtual bool Close(FileHandle file) = 0;
    // Up to size bytes at offset; the count read (0 at the end), -1 on failure.
    virtual long long ReadAt(FileHandle file, void* data, std::size_t size,
                             std::int64_t offset) = 0;
    // All bytes at the file's own position (a file being filled in order).
    virtual bool Write(FileHandle file, const void* data, std::size_t size) = 0;
    // All bytes at offset; the file's own position is not used.
    virtual bool WriteAt(FileHandle file, const void* data, std::size_t size,
                         std::int64_t offset) = 0;
    // Copies size bytes of in at inOffset to out at outOffset; ENODATA when
    // in ends before.
    virtual bool CopyRange(FileHandle in, std::int64_t inOffset, FileHandle out,
                           std::int64_t outOffset, std::size_t size) = 0;
    virtual bool Size(FileHandle file, std::int64_t& size) = 0;
    virtual bool Truncate(FileHandle file, std::int64_t size) = 0;
    // Room for the file from offset on, its size unchanged; false (nothing
    // reported) where the file system offers none.
    virtual bool Reserve(FileHandle file, std::int64_t offset, std::int64_t length) = 0;
    // What was written to the file reaches the disk before this returns.
    virtual bool Sync(FileHandle file) = 0;
    // The names a directory holds (created, renamed, removed) reach the disk.
    virtual bool SyncDirectory(const std::string& directory) = 0;

    // What path names; a link itself unless followLink.
    virtual bool Info(const std::string& path, FileInfo& info, bool followLink) = 0;
    virtual bool InfoOf(FileHandle file, FileInfo& info) = 0;
    // Gives a new file the owner (where the process may) and mode of info.
    virtual bool TakeOwnerAndMode(FileHandle file, const FileInfo& info) = 0;
    // Gives a new file the mode a file created plainly would have.
    virtual bool TakeNewFileMode(FileHandle file) = 0;
    // Puts from in to's place, replacing a file there.
    virtual bool Rename(const std::string& from, const std::string& to) = 0;
    // The same, but a file at to is kept and the call fails with EEXIST.
    virtual bool RenameNoReplace(const std::string& from, const std::string& to) = 0;
    virtual bool Remove(const std::string& path) = 0;
    virtual bool Exists(const std::string& path) = 0;
    // The names in directory, without "." and "..".
    virtual bool ListDirectory(const std::string& directory, std::vector<std::string>& names) = 0;
    // The path an open file has, for messages ("" when unknown).
    virtual std::string PathOf(FileHandle file) = 0;

    virtual long ProcessId() = 0;
    // Whether no process of that id runs (false when unsure).
    virtual bool ProcessGone(long id) = 0;
    // Bytes no one can guess; false when the system gives none.
    virtual bool Random(void* data, std::size_t size) = 0;

    enum class LockResult { kLocked, kBusy, kNoLocks };
    // The exclusive lock of an open file, not waiting; it goes with the
    // file's last close. It keeps other lockers out, never readers.
    virtual LockResult TryLock(FileHandle file) = 0;
    // Waits for the exclusive lock of a directory between processes; a
    // token for Unlock, or kNoFile with errno.
    virtual FileHandle LockDirectory(const std::string& directory) = 0;
    virtual void UnlockDirectory(FileHandle token) = 0;

    virtual std::time_t Now() = 0;
    // The local time of t; false when the system cannot tell it.
    virtual bool LocalTime(std::time_t t, std::tm& out) = 0;
    virtual void SleepMilliseconds(int milliseconds) = 0;

    // The system's debug output (a debugger's view on Windows); a no-op
    // where the system has none.
    virtual bool HasDebugOutput() = 0;
    virtual void DebugOutput(const std::string& text) = 0;

protected:
    // CopyRange by this Env's own ReadAt and WriteAt, a block at a time: the
    // way of a system (or file system) that copies nothing itself.
    bool CopyByReadAndWrite(FileHandle in, std::int64_t inOffset, FileHandle out,
                            std::int64_t outOffset, std::size_t size);
};

// Forwards every operation to a target Env, for wrappers that change a few.
class EnvWrapper : public Env {
public:
    explicit EnvWrapper(Env& target) : m_Target(target) {}
    Env& Target() const { return m_Target; }

    FileHandle Open(const std::string& path, OpenMode mode) override {
        return m_Target.Open(path, mode);
    }
    FileHandle CreateTemporary(const std::string& path) override {
        return m_Target.CreateTemporary(path);
    }
    bool Close(FileHandle file) override { return m_Target.Close(file); }
    long long ReadAt(FileHandle file, void* data, std::size_t size, std::int64_t offset) override {
        return m_Target.ReadAt(file, data, size, offset);
    }
    bool Write(FileHandle file, const void* data, std::size_t size) override {
        return m_Target.Write(file, data, size);
    }
    bool WriteAt(FileHandle file, const void* data, std::size_t size,
                 std::int64_t offset) override {
        return m_Target.WriteAt(file, data, size, offset);
    }
    bool CopyRange(FileHandle in, std::int64_t inOffset, FileHandle out, std::int64_t outOffset,
                   std::size_t size) override {
        return m_Target.CopyRange(in, inOffset, out, outOffset, size);
    }
    bool Size(FileHandle file, std::int64_t& size) override { return m_Target.Size(file, size); }
    bool Truncate(FileHandle file, std::int64_t size) override {
        return m_Target.Truncate(file, size);
    }
    bool Reserve(FileHandle file, std::int64_t offset, std::int64_t length) override {
        return m_Target.Reserve(file, offset, length);
    }
    bool Sync(FileHandle file) override { return m_Target.Sync(file); }
    bool SyncDirectory(const std::string& directory) override {
        return m_Target.SyncDirectory(directory);
    }
    bool Info(const std::string& path, FileInfo& info, bool followLink) override {
        return m_Target.Info(path, info, followLink);
    }
    bool InfoOf(FileHandle file, FileInfo& info) override { return m_Target.InfoOf(file, info); }
    bool TakeOwnerAndMode(FileHandle file, const FileInfo& info) override {
        return m_Target.TakeOwnerAndMode(file, info);
    }
    bool TakeNewFileMode(FileHandle file) override { return m_Target.TakeNewFileMode(file); }
    bool Rename(const std::string& from, const std::string& to) override {
        return m_Target.Rename(from, to);
    }
    bool RenameNoReplace(const std::string& from, const std::string& to) override {
        return m_Target.RenameNoReplace(from, to);
    }
    bool Remove(const std::string& path) override { return m_Target.Remove(path); }
    bool Exists(const std::string& path) override { return m_Target.Exists(path); }
    bool ListDirectory(const std::string& directory, std::vector<std::string>& names) override {
        return m_Target.ListDirectory(directory, names);
    }
    std::string PathOf(FileHandle file) override { return m_Target.PathOf(file); }
    long ProcessId() override { return m_Target.ProcessId(); }
    bool ProcessGone(long id) override { return m_Target.ProcessGone(id); }
    bool Random(void* data, std::size_t size) override { return m_Target.Random(data, size); }
    LockResult TryLock(FileHandle file) override { return m_Target.TryLock(file); }
    FileHandle LockDirectory(const std::string& directory) override {
        return m_Target.LockDirectory(directory);
    }
    void UnlockDirectory(FileHandle token) override { m_Target.UnlockDirectory(token); }
    std::time_t Now() override { return m_Target.Now(); }
    bool LocalTime(std::time_t t, std::tm& out) override { return m_Target.LocalTime(t, out); }
    void SleepMilliseconds(int milliseconds) override { m_Target.SleepMilliseconds(milliseconds); }
    bool HasDebugOutput() override { return m_Target.HasDebugOutput(); }
    void DebugOutput(const std::string& text) override { m_Target.DebugOutput(text); }

private:
    Env& m_Target;
};
