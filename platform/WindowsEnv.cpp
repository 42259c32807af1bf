// The Env of Windows. Paths are texts in the ANSI code page, as hosts and the
// tool's setup file give them (drive letters, backslashes, UNC shares); each is
// converted once to UTF-16 and opened with the wide functions, so that
// non-ASCII folder names and paths longer than MAX_PATH work. Win32 errors are
// mapped onto errno values for the callers.
#ifdef _WIN32

#include "platform/Env.h"

#include <windows.h>

#include <bcrypt.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <cwctype>
#include <functional>
#include <string>
#include <vector>

namespace {

int ErrnoOf(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_PATHNAME:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
        return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EBUSY;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_PARAMETER:
    case ERROR_INVALID_HANDLE:
        return EINVAL;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_DIRECTORY:
        return ENOTDIR;
    case ERROR_DIR_NOT_EMPTY:
        return ENOTEMPTY;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_NOT_SUPPORTED:
    case ERROR_CALL_NOT_IMPLEMENTED:
        return ENOSYS;
    default:
        return EIO;
    }
}

// Sets errno from the thread's last Win32 error; returns false.
bool Failed() {
    errno = ErrnoOf(::GetLastError());
    return false;
}

std::wstring FromAnsi(const std::string& text) {
    if (text.empty())
        return std::wstring();
    const int n =
        ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0)
        ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                              n);
    return wide;
}

std::string ToAnsi(const wchar_t* wide, std::size_t length) {
    if (length == 0)
        return std::string();
    const int n = ::WideCharToMultiByte(CP_ACP, 0, wide, static_cast<int>(length), nullptr, 0,
                                        nullptr, nullptr);
    std::string text(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        ::WideCharToMultiByte(CP_ACP, 0, wide, static_cast<int>(length), text.data(), n, nullptr,
                              nullptr);
    return text;
}

// The wide path to open: a path near or past MAX_PATH is made absolute and
// given the prefix that lifts the limit (which also turns off the parsing of
// "/" and "..", so they are resolved first).
std::wstring WidePath(const std::string& path) {
    std::wstring wide = FromAnsi(path);
    if (wide.size() < 240 || wide.compare(0, 4, L"\\\\?\\") == 0)
        return wide;
    const DWORD n = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (n == 0)
        return wide;
    std::wstring full(n, L'\0');
    const DWORD got = ::GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
    full.resize(got);
    if (full.compare(0, 2, L"\\\\") == 0)
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

HANDLE H(FileHandle file) {
    return reinterpret_cast<HANDLE>(file);
}

FileHandle F(HANDLE handle) {
    return handle == INVALID_HANDLE_VALUE ? kNoFile : reinterpret_cast<FileHandle>(handle);
}

// A file held by another (an antivirus, an indexer, a reader that does not
// share deletion) is retried for a short while before the failure stands.
template <class Attempt> bool Retried(Attempt attempt) {
    for (int i = 0;; ++i) {
        if (attempt())
            return true;
        const DWORD error = ::GetLastError();
        if (i == 20 || (error != ERROR_SHARING_VIOLATION && error != ERROR_LOCK_VIOLATION &&
                        error != ERROR_ACCESS_DENIED))
            return Failed();
        ::Sleep(25);
        ::SetLastError(error);
    }
}

OVERLAPPED At(std::int64_t offset) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
    return at;
}

constexpr DWORD kChunk = 1u << 30;

DWORD Chunk(std::size_t size) {
    return size > kChunk ? kChunk : static_cast<DWORD>(size);
}

FileInfo InfoFrom(const BY_HANDLE_FILE_INFORMATION& data) {
    FileInfo info;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        info.kind = FileInfo::Kind::kLink;
    else if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        info.kind = FileInfo::Kind::kDirectory;
    else
        info.kind = FileInfo::Kind::kRegular;
    info.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    info.device = data.dwVolumeSerialNumber;
    info.id = (static_cast<std::uint64_t>(data.nFileIndexHigh) << 32) | data.nFileIndexLow;
    return info;
}

// Renames from over to, replacing a file there that others hold open (with
// deletion shared, as this library's readers open files): the rename with
// POSIX semantics of Windows 10, where the old file lives on for its readers.
// False, with the last error of the rename, where the system has it not.
bool RenameOverOpenFile(const std::wstring& from, const std::wstring& to) {
    const DWORD renameError = ::GetLastError();
    if (renameError != ERROR_ACCESS_DENIED && renameError != ERROR_SHARING_VIOLATION)
        return false;
    HANDLE handle = ::CreateFileW(from.c_str(), DELETE | SYNCHRONIZE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        ::SetLastError(renameError);
        return false;
    }
    // FILE_RENAME_INFO with its flags (FileRenameInfoEx), spelt out: not
    // every mingw-w64 has them.
    struct RenameInfo {
        DWORD flags;
        HANDLE root;
        DWORD length;
        WCHAR name[1];
    };
    constexpr DWORD kReplaceIfExists = 0x1, kPosixSemantics = 0x2;
    constexpr auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
    std::vector<char> buffer(sizeof(RenameInfo) + to.size() * sizeof(WCHAR));
    auto* info = reinterpret_cast<RenameInfo*>(buffer.data());
    info->flags = kReplaceIfExists | kPosixSemantics;
    info->root = nullptr;
    info->length = static_cast<DWORD>(to.size() * sizeof(WCHAR));
    std::memcpy(info->name, to.c_str(), to.size() * sizeof(WCHAR));
    const bool renamed = ::SetFileInformationByHandle(handle, kFileRenameInfoEx, info,
                                                      static_cast<DWORD>(buffer.size())) != 0;
    if (renamed)
        ::FlushFileBuffers(handle);
    ::CloseHandle(handle);
    if (renamed)
        return true;
    // Without that rename (older systems, Wine): the open file is moved
    // aside under a name of its own (its readers keep reading it), the new
    // one takes its name, and the old one is removed once its last reader
    // closes it. A crash between the two renames leaves the old file whole,
    // beside, as "<name>.old-<process id>".
    const std::wstring aside = to + L".old-" + std::to_wstring(::GetCurrentProcessId());
    if (!::MoveFileExW(to.c_str(), aside.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ::SetLastError(renameError);
        return false;
    }
    if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = ::GetLastError();
        ::MoveFileExW(aside.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH); // the old one back
        ::SetLastError(error);
        return false;
    }
    ::DeleteFileW(aside.c_str());
    return true;
}

// The lock of an open file is taken far past any data, so that it keeps out
// other lockers (a second recorder, a rewrite) but never a reader: a Windows
// byte-range lock would refuse reads of the bytes it covers.
constexpr DWORD kLockOffsetHigh = 0x40000000;

class WindowsEnv final : public Env {
public:
    FileHandle Open(const std::string& path, OpenMode mode) override {
        const std::wstring wide = WidePath(path);
        DWORD access = GENERIC_READ;
        // Readers let the recorder go on writing, and rotations rename.
        DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
        DWORD disposition = OPEN_EXISTING;
        // A directory opens (and is then refused as no regular file).
        DWORD flags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS;
        if (mode != OpenMode::kRead) {
            access = GENERIC_READ | GENERIC_WRITE;
            // Readers may read the file while it is written; a second writer
            // is refused.
            share = FILE_SHARE_READ | FILE_SHARE_DELETE;
            disposition = mode == OpenMode::kCreateExclusive ? CREATE_NEW : OPEN_ALWAYS;
            flags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;
        }
        HANDLE handle = INVALID_HANDLE_VALUE;
        if (!Retried([&] {
                handle = ::CreateFileW(wide.c_str(), access, share, nullptr, disposition, flags,
                                       nullptr);
                return handle != INVALID_HANDLE_VALUE;
            }))
            return kNoFile;
        if (mode != OpenMode::kRead) {
            BY_HANDLE_FILE_INFORMATION data;
            if (::GetFileInformationByHandle(handle, &data) &&
                (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
                ::CloseHandle(handle); // a link in the file's place is not followed
                errno = ELOOP;
                return kNoFile;
            }
        }
        return F(handle);
    }

    FileHandle CreateTemporary(const std::string& path) override {
        HANDLE handle = ::CreateFileW(WidePath(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                      nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE)
            Failed();
        return F(handle);
    }

    bool Close(FileHandle file) override {
        OVERLAPPED at{};
        at.OffsetHigh = kLockOffsetHigh;
        ::UnlockFileEx(H(file), 0, 1, 0, &at); // a lock it holds, if any
        return ::CloseHandle(H(file)) || Failed();
    }

    long long ReadAt(FileHandle file, void* data, std::size_t size, std::int64_t offset) override {
        OVERLAPPED at = At(offset);
        DWORD got = 0;
        if (!::ReadFile(H(file), data, Chunk(size), &got, &at)) {
            if (::GetLastError() == ERROR_HANDLE_EOF)
                return 0;
            Failed();
            return -1;
        }
        return got;
    }

    bool Write(FileHandle file, const void* data, std::size_t size) override {
        const char* p = static_cast<const char*>(data);
        while (size > 0) {
            DWORD put = 0;
            if (!::WriteFile(H(file), p, Chunk(size), &put, nullptr))
                return Failed();
            p += put;
            size -= put;
        }
        return true;
    }

    bool WriteAt(FileHandle file, const void* data, std::size_t size,
                 std::int64_t offset) override {
        const char* p = static_cast<const char*>(data);
        while (size > 0) {
            OVERLAPPED at = At(offset);
            DWORD put = 0;
            if (!::WriteFile(H(file), p, Chunk(size), &put, &at))
                return Failed();
            p += put;
            offset += put;
            size -= put;
        }
        return true;
    }

    bool CopyRange(FileHandle in, std::int64_t inOffset, FileHandle out, std::int64_t outOffset,
                   std::size_t size) override {
        return CopyByReadAndWrite(in, inOffset, out, outOffset, size);
    }

    bool Size(FileHandle file, std::int64_t& size) override {
        LARGE_INTEGER n;
        if (!::GetFileSizeEx(H(file), &n))
            return Failed();
        size = n.QuadPart;
        return true;
    }

    bool Truncate(FileHandle file, std::int64_t size) override {
        FILE_END_OF_FILE_INFO end{};
        end.EndOfFile.QuadPart = size;
        return ::SetFileInformationByHandle(H(file), FileEndOfFileInfo, &end, sizeof end) ||
               Failed();
    }

    // Room is given by the file system as the file grows.
    bool Reserve(FileHandle, std::int64_t, std::int64_t) override {
        errno = ENOSYS;
        return false;
    }

    bool Sync(FileHandle file) override { return ::FlushFileBuffers(H(file)) || Failed(); }

    // Nothing to do: every rename is made with MOVEFILE_WRITE_THROUGH, which
    // returns once the new name is on the disk.
    bool SyncDirectory(const std::string&) override { return true; }

    bool Info(const std::string& path, FileInfo& info, bool followLink) override {
        const std::wstring wide = WidePath(path);
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (!::GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data))
            return Failed();
        // The file's identity needs a handle; one without access rights is
        // opened even on a file others hold.
        HANDLE handle = ::CreateFileW(
            wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
            OPEN_EXISTING,
            FILE_FLAG_BACKUP_SEMANTICS | (followLink ? 0 : FILE_FLAG_OPEN_REPARSE_POINT), nullptr);
        BY_HANDLE_FILE_INFORMATION byHandle;
        if (handle != INVALID_HANDLE_VALUE && ::GetFileInformationByHandle(handle, &byHandle)) {
            info = InfoFrom(byHandle);
        } else {
            BY_HANDLE_FILE_INFORMATION partial{};
            partial.dwFileAttributes = data.dwFileAttributes;
            partial.nFileSizeHigh = data.nFileSizeHigh;
            partial.nFileSizeLow = data.nFileSizeLow;
            info = InfoFrom(partial);
            // No identity: the path's own text stands for it.
            info.device = ~std::uint64_t(0);
            info.id = std::hash<std::wstring>()(wide);
        }
        if (followLink && info.kind == FileInfo::Kind::kLink)
            info.kind = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                            ? FileInfo::Kind::kDirectory
                            : FileInfo::Kind::kRegular;
        if (handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(handle);
        return true;
    }

    bool InfoOf(FileHandle file, FileInfo& info) override {
        BY_HANDLE_FILE_INFORMATION data;
        if (!::GetFileInformationByHandle(H(file), &data))
            return Failed();
        info = InfoFrom(data);
        // An open file is what was opened: a link opened for reading was
        // followed.
        if (info.kind == FileInfo::Kind::kLink)
            info.kind = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                            ? FileInfo::Kind::kDirectory
                            : FileInfo::Kind::kRegular;
        return true;
    }

    // Permissions are the directory's (inherited access lists): nothing to
    // carry over.
    bool TakeOwnerAndMode(FileHandle, const FileInfo&) override { return true; }
    bool TakeNewFileMode(FileHandle) override { return true; }

    bool Rename(const std::string& from, const std::string& to) override {
        const std::wstring a = WidePath(from), b = WidePath(to);
        return Retried([&] {
            return ::MoveFileExW(a.c_str(), b.c_str(),
                                 MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0 ||
                   RenameOverOpenFile(a, b);
        });
    }

    bool RenameNoReplace(const std::string& from, const std::string& to) override {
        const std::wstring a = WidePath(from), b = WidePath(to);
        return Retried(
            [&] { return ::MoveFileExW(a.c_str(), b.c_str(), MOVEFILE_WRITE_THROUGH) != 0; });
    }

    bool Remove(const std::string& path) override {
        const std::wstring wide = WidePath(path);
        return Retried([&] { return ::DeleteFileW(wide.c_str()) != 0; });
    }

    bool Exists(const std::string& path) override {
        return ::GetFileAttributesW(WidePath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
    }

    bool ListDirectory(const std::string& directory, std::vector<std::string>& names) override {
        std::wstring pattern = WidePath(directory.empty() ? "." : directory);
        if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/')
            pattern.push_back(L'\\');
        pattern.push_back(L'*');
        WIN32_FIND_DATAW found;
        HANDLE search = ::FindFirstFileW(pattern.c_str(), &found);
        if (search == INVALID_HANDLE_VALUE)
            return Failed();
        names.clear();
        do {
            const std::string name = ToAnsi(found.cFileName, std::wcslen(found.cFileName));
            if (name != "." && name != "..")
                names.push_back(name);
        } while (::FindNextFileW(search, &found));
        ::FindClose(search);
        return true;
    }

    std::string PathOf(FileHandle file) override {
        wchar_t path[1024];
        const DWORD n = ::GetFinalPathNameByHandleW(H(file), path, 1024, FILE_NAME_NORMALIZED);
        if (n == 0 || n >= 1024)
            return std::string();
        std::size_t skip = std::wcsncmp(path, L"\\\\?\\", 4) == 0 ? 4 : 0;
        return ToAnsi(path + skip, n - skip);
    }

    long ProcessId() override { return static_cast<long>(::GetCurrentProcessId()); }

    bool ProcessGone(long id) override {
        HANDLE process =
            ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(id));
        if (process == nullptr)
            return ::GetLastError() == ERROR_INVALID_PARAMETER; // no such process
        DWORD code = 0;
        const bool ended = ::GetExitCodeProcess(process, &code) && code != STILL_ACTIVE;
        ::CloseHandle(process);
        return ended;
    }

    bool Random(void* data, std::size_t size) override {
        return BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, static_cast<PUCHAR>(data),
                                                static_cast<ULONG>(size),
                                                BCRYPT_USE_SYSTEM_PREFERRED_RNG));
    }

    LockResult TryLock(FileHandle file) override {
        OVERLAPPED at{};
        at.OffsetHigh = kLockOffsetHigh;
        if (::LockFileEx(H(file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                         &at))
            return LockResult::kLocked;
        const DWORD error = ::GetLastError();
        if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) {
            errno = EWOULDBLOCK;
            return LockResult::kBusy;
        }
        errno = ErrnoOf(error);
        return error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION
                   ? LockResult::kNoLocks
                   : LockResult::kBusy;
    }

    // A named mutex per directory, named after its full path in lower case:
    // the system gives it up for a process that ends holding it.
    FileHandle LockDirectory(const std::string& directory) override {
        std::wstring wide = FromAnsi(directory.empty() ? "." : directory);
        wchar_t full[4096];
        const DWORD n = ::GetFullPathNameW(wide.c_str(), 4096, full, nullptr);
        if (n > 0 && n < 4096)
            wide.assign(full, n);
        while (wide.size() > 3 && (wide.back() == L'\\' || wide.back() == L'/'))
            wide.pop_back();
        for (wchar_t& c : wide)
            c = c == L'/' ? L'\\' : static_cast<wchar_t>(std::towlower(c));
        std::uint64_t hash = 14695981039346656037ull; // FNV-1a
        for (wchar_t c : wide)
            hash = (hash ^ static_cast<std::uint16_t>(c)) * 1099511628211ull;
        wchar_t name[64];
        std::swprintf(name, 64, L"Local\\sesmark-lock-%016llx",
                      static_cast<unsigned long long>(hash));
        HANDLE mutex = ::CreateMutexW(nullptr, FALSE, name);
        if (mutex == nullptr) {
            Failed();
            return kNoFile;
        }
        const DWORD waited = ::WaitForSingleObject(mutex, INFINITE);
        if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
            Failed();
            ::CloseHandle(mutex);
            return kNoFile;
        }
        return reinterpret_cast<FileHandle>(mutex);
    }

    void UnlockDirectory(FileHandle token) override {
        ::ReleaseMutex(H(token));
        ::CloseHandle(H(token));
    }

    std::time_t Now() override { return std::time(nullptr); }

    bool LocalTime(std::time_t t, std::tm& out) override { return ::localtime_s(&out, &t) == 0; }

    void SleepMilliseconds(int milliseconds) override { ::Sleep(static_cast<DWORD>(milliseconds)); }

    bool HasDebugOutput() override { return true; }
    void DebugOutput(const std::string& text) override { ::OutputDebugStringA(text.c_str()); }
};

} // namespace

Env& Env::Default() {
    // Never destroyed: file operations may run during the library's unload.
    static WindowsEnv* env = new WindowsEnv;
    return *env;
}

#endif
