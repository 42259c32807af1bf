#include "platform/FileOps.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace FileOps {
namespace {

// Set once at load time and read by reader threads: atomic.
std::atomic<FileErrorSink*> g_Sink{nullptr};

Env& Sys() {
    return Env::Current();
}

// The path an open file names, for the failure line of a write.
std::string PathOf(FileHandle file) {
    std::string path = Sys().PathOf(file);
    return path.empty() ? "descriptor " + std::to_string(file) : path;
}

// Reports the failure of an operation on an open file, keeping errno.
bool FailedOn(const char* operation, FileHandle file) {
    const int error = errno;
    ReportFailure(operation, PathOf(file), error);
    errno = error;
    return false;
}

constexpr const char* kTemporaryPrefix = "sesmark-";
constexpr const char* kTemporarySuffix = ".tmp";

// The process id a temporary file's name carries, or 0 when the name is not
// one of ours.
long TemporaryOwner(const std::string& name) {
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
    return pid;
}

// The process id of a temporary file left by the library's earlier
// replacements, "Kelvamo.ini.tmp<pid>" and "trjdd<n>.jdd.tmp<pid>" (settings
// and data-set copies written before the one way above), or 0.
long LegacyTemporaryOwner(const std::string& name) {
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
    return pid;
}

// A new temporary file in dir, created exclusively under a name nobody can
// guess, readable by its owner only until Replace gives it its final mode.
FileHandle CreateTemporary(const std::string& dir, std::string& path) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        unsigned char random[8];
        if (!Sys().Random(random, sizeof random)) {
            const unsigned long fallback = static_cast<unsigned long>(::clock()) ^
                                           reinterpret_cast<std::uintptr_t>(&path) ^
                                           (static_cast<unsigned long>(attempt) << 24);
            std::memcpy(random, &fallback,
                        sizeof random < sizeof fallback ? sizeof random : sizeof fallback);
        }
        char hex[2 * sizeof random + 1];
        for (std::size_t i = 0; i < sizeof random; ++i)
            std::snprintf(hex + 2 * i, 3, "%02x", random[i]);
        path = dir + kTemporaryPrefix + std::to_string(Sys().ProcessId()) + "-" + hex +
               kTemporarySuffix;
        const FileHandle file = Sys().CreateTemporary(path);
        if (file != kNoFile)
            return file;
        if (errno != EEXIST)
            break;
    }
    const int error = errno;
    ReportFailure("create", path, error);
    errno = error;
    return kNoFile;
}

bool PutInPlace(const std::string& from, const std::string& to, Existing existing) {
    const bool moved =
        existing == Existing::kReplace ? Sys().Rename(from, to) : Sys().RenameNoReplace(from, to);
    if (moved)
        return true;
    const int error = errno;
    ReportFailure("rename", from + "' to '" + to, error);
    errno = error;
    return false;
}

} // namespace

FileErrorSink* SetFailureSink(FileErrorSink* sink) {
    return g_Sink.exchange(sink);
}

void ReportFailure(const FileError& error) {
    if (FileErrorSink* sink = g_Sink.load())
        sink->Failed(error);
}

void ReportFailure(const char* operation, const std::string& path, int error) {
    ReportFailure(FileError{operation, path, error, std::string()});
}

void ReportFailure(const char* operation, const std::string& path, const char* text) {
    ReportFailure(FileError{operation, path, 0, text});
}

FileHandle Open(const std::string& path, Env::OpenMode mode, Missing missing) {
    const FileHandle file = Sys().Open(path, mode);
    if (file == kNoFile) {
        const int error = errno;
        if (error != ENOENT || missing == Missing::kReport)
            ReportFailure("open", path, error);
        errno = error;
        return kNoFile;
    }
    FileInfo info;
    if (!Sys().InfoOf(file, info) || info.kind != FileInfo::Kind::kRegular) {
        const bool directory = info.kind == FileInfo::Kind::kDirectory;
        Sys().Close(file);
        ReportFailure("open", path, "not a regular file");
        errno = directory ? EISDIR : EINVAL;
        return kNoFile;
    }
    return file;
}

void Close(FileHandle file) {
    if (file != kNoFile)
        Sys().Close(file);
}

long long ReadAt(FileHandle file, void* data, std::size_t size, std::int64_t offset) {
    const long long n = Sys().ReadAt(file, data, size, offset);
    if (n < 0)
        FailedOn("read", file);
    return n;
}

bool Size(FileHandle file, std::int64_t& size) {
    return Sys().Size(file, size) || FailedOn("size", file);
}

bool WriteAll(FileHandle file, const void* data, std::size_t size) {
    return Sys().Write(file, data, size) || FailedOn("write", file);
}

bool WriteAllAt(FileHandle file, const void* data, std::size_t size, std::int64_t offset) {
    return Sys().WriteAt(file, data, size, offset) || FailedOn("write", file);
}

bool CopyRangeAt(FileHandle in, std::int64_t inOffset, FileHandle out, std::int64_t outOffset,
                 std::size_t size) {
    if (Sys().CopyRange(in, inOffset, out, outOffset, size))
        return true;
    if (errno == ENODATA) {
        ReportFailure("copy", PathOf(in), "ended before the expected size");
        return false;
    }
    return FailedOn("copy", out);
}

bool Sync(FileHandle file) {
    return Sys().Sync(file) || FailedOn("sync", file);
}

bool SyncDirectory(const std::string& directory) {
    if (Sys().SyncDirectory(directory))
        return true;
    const int error = errno;
    ReportFailure("sync", directory.empty() ? "." : directory, error);
    errno = error;
    return false;
}

bool Rename(const std::string& from, const std::string& to, Missing missing) {
    if (!Sys().Rename(from, to)) {
        const int error = errno;
        if (error != ENOENT || missing == Missing::kReport)
            ReportFailure("rename", from + "' to '" + to, error);
        errno = error;
        return false;
    }
    return true;
}

bool Remove(const std::string& path, Missing missing) {
    if (!Sys().Remove(path)) {
        const int error = errno;
        if (error != ENOENT || missing == Missing::kReport)
            ReportFailure("remove", path, error);
        errno = error;
        return false;
    }
    return true;
}

bool Exists(const std::string& path) {
    return Sys().Exists(path);
}

bool ReadAll(const std::string& path, std::string& out, Missing missing) {
    const FileHandle file = Open(path, Env::OpenMode::kRead, missing);
    if (file == kNoFile)
        return false;
    out.clear();
    char buf[65536];
    for (std::int64_t at = 0;;) {
        const long long n = Sys().ReadAt(file, buf, sizeof buf, at);
        if (n < 0) {
            FailedOn("read", file);
            Sys().Close(file);
            return false;
        }
        if (n == 0)
            break;
        out.append(buf, static_cast<std::size_t>(n));
        at += n;
    }
    Sys().Close(file);
    return true;
}

bool Replace(const std::string& path, const Writer& write, Existing existing) {
    return Replace(path, write, existing, Commit());
}

bool Replace(const std::string& path, const Writer& write, Existing existing,
             const Commit& commit) {
    FileInfo old;
    const bool replacing = Sys().Info(path, old, false);
    const bool regular = replacing && old.kind == FileInfo::Kind::kRegular;
    if (replacing && !regular && old.kind != FileInfo::Kind::kLink) {
        ReportFailure("replace", path, "not a regular file");
        errno = old.kind == FileInfo::Kind::kDirectory ? EISDIR : EINVAL;
        return false;
    }
    std::string temporary;
    const FileHandle file = CreateTemporary(DirectoryOf(path), temporary);
    if (file == kNoFile)
        return false;
    // The mode (and owner) is set before any byte is written, so that the
    // data of a private file is never readable by others, not even briefly.
    bool ok = regular ? Sys().TakeOwnerAndMode(file, old) : Sys().TakeNewFileMode(file);
    if (!ok)
        FailedOn("chmod", file);
    ok = ok && write(file);
    // The one decision on syncing for every replacement: the new file is on
    // the disk before its name replaces the old one, and the directory after,
    // so that a power cut leaves the old file or the new one whole, never a
    // new name on data that was never written (a file full of NUL bytes, or
    // empty), and a replacement reported done stays done.
    ok = ok && Sync(file);
    if (!Sys().Close(file) && ok) {
        ReportFailure("close", temporary, errno);
        ok = false;
    }
    const auto putInPlace = [&] { return PutInPlace(temporary, path, existing); };
    if (!ok || !(commit ? commit(putInPlace) : putInPlace())) {
        const int error = errno;
        Sys().Remove(temporary);
        errno = error;
        return false;
    }
    // In place whatever comes: a directory that cannot be synced is reported
    // (a failed change), the new file stays.
    SyncDirectory(DirectoryOf(path));
    return true;
}

bool WriteAtomically(const std::string& path, const std::string& content) {
    return Replace(path,
                   [&](FileHandle file) { return WriteAll(file, content.data(), content.size()); });
}

bool Copy(const std::string& from, const std::string& to) {
    const FileHandle in = Open(from);
    if (in == kNoFile)
        return false;
    // The copy is no more readable than its source: it takes the source's
    // mode (and, for root, owner) before any byte goes in, whatever the umask
    // or a file it replaces would give; owner-only when the source's is
    // unknown.
    FileInfo source;
    const bool known = Sys().InfoOf(in, source);
    const bool ok = Replace(to, [&](FileHandle out) {
        if (!known && Sys().InfoOf(out, source))
            source.mode = 0600;
        if (!Sys().TakeOwnerAndMode(out, source))
            return FailedOn("chmod", out);
        char buf[65536];
        for (std::int64_t at = 0;;) {
            const long long n = Sys().ReadAt(in, buf, sizeof buf, at);
            if (n < 0)
                return FailedOn("read", in);
            if (n == 0)
                return true;
            if (!WriteAll(out, buf, static_cast<std::size_t>(n)))
                return false;
            at += n;
        }
    });
    Sys().Close(in);
    return ok;
}

std::string DirectoryOf(const std::string& path) {
    for (std::size_t i = path.size(); i > 0; --i)
        if (IsPathSeparator(path[i - 1]))
            return path.substr(0, i);
    return std::string();
}

bool IsTemporaryName(const std::string& name) {
    return TemporaryOwner(name) != 0;
}

void RemoveStaleTemporariesBeside(const std::string& path) {
    const std::string slashed = DirectoryOf(path);
    std::vector<std::string> names;
    if (!Sys().ListDirectory(slashed, names))
        return;
    const long self = Sys().ProcessId();
    for (const std::string& name : names) {
        long owner = TemporaryOwner(name);
        if (owner == 0)
            owner = LegacyTemporaryOwner(name);
        // Only a process that is gone: a live one (or one of another user)
        // may still be writing its file.
        if (owner > 0 && owner != self && Sys().ProcessGone(owner))
            Remove(slashed + name);
    }
}

bool SameFile(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty())
        return false;
    FileInfo x, y;
    if (Sys().Info(a, x, true) && Sys().Info(b, y, true))
        return x.device == y.device && x.id == y.id;
    return a == b;
}

} // namespace FileOps
