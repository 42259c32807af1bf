// Preloaded into the sesmark command by tests/cli/fault_sweep.sh: makes the
// n-th call of one kind of file change fail as the system would. The kinds are
// "write" (write, pwrite on a file, not the standard streams), "copy"
// (copy_file_range), "rename" (rename, renameat2) and "sync" (fsync,
// fdatasync). SESMARK_FAIL="KIND:N:ERRNO" chooses the call and the error;
// SESMARK_FAIL_MARK names a file created when the failure is injected, so
// that a sweep knows when a run no longer reaches the n-th call.
// No header that declares the functions below is included: each is defined
// here with C linkage, as the C library has it.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>

#define REAL(name, type) (reinterpret_cast<type>(dlsym(RTLD_NEXT, name)))

namespace {

char g_Kind[16];
long g_At = -1;
int g_Errno = EIO;
long g_Calls;

void Configure() {
    static bool done;
    if (done)
        return;
    done = true;
    const char* spec = std::getenv("SESMARK_FAIL");
    if (spec == nullptr)
        return;
    const char* colon = std::strchr(spec, ':');
    if (colon == nullptr || colon - spec >= static_cast<long>(sizeof g_Kind))
        return;
    char* end = nullptr;
    const long at = std::strtol(colon + 1, &end, 10);
    if (end == nullptr || *end != ':')
        return;
    const long error = std::strtol(end + 1, nullptr, 10);
    if (at <= 0 || error <= 0)
        return;
    std::memcpy(g_Kind, spec, static_cast<std::size_t>(colon - spec));
    g_Kind[colon - spec] = '\0';
    g_At = at;
    g_Errno = static_cast<int>(error);
}

// Whether this call of kind is the one to fail (errno then set).
bool Fails(const char* kind) {
    Configure();
    if (g_At < 0 || std::strcmp(kind, g_Kind) != 0)
        return false;
    if (++g_Calls != g_At)
        return false;
    if (const char* mark = std::getenv("SESMARK_FAIL_MARK")) {
        const int fd = REAL("open", int (*)(const char*, int, ...))(
            mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0)
            REAL("close", int (*)(int))(fd);
    }
    errno = g_Errno;
    return true;
}

} // namespace

extern "C" {

ssize_t write(int fd, const void* data, size_t size) {
    if (fd > 2 && Fails("write"))
        return -1;
    return REAL("write", ssize_t(*)(int, const void*, size_t))(fd, data, size);
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t offset) {
    if (fd > 2 && Fails("write"))
        return -1;
    return REAL("pwrite", ssize_t(*)(int, const void*, size_t, off_t))(fd, data, size, offset);
}

ssize_t pwrite64(int fd, const void* data, size_t size, off_t offset) {
    if (fd > 2 && Fails("write"))
        return -1;
    return REAL("pwrite64", ssize_t(*)(int, const void*, size_t, off_t))(fd, data, size, offset);
}

ssize_t copy_file_range(int in, loff_t* inOffset, int out, loff_t* outOffset, size_t size,
                        unsigned flags) {
    if (Fails("copy"))
        return -1;
    return REAL("copy_file_range", ssize_t(*)(int, loff_t*, int, loff_t*, size_t, unsigned))(
        in, inOffset, out, outOffset, size, flags);
}

int rename(const char* from, const char* to) {
    if (Fails("rename"))
        return -1;
    return REAL("rename", int (*)(const char*, const char*))(from, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
    if (Fails("rename"))
        return -1;
    return REAL("renameat2", int (*)(int, const char*, int, const char*, unsigned))(
        fromDir, from, toDir, to, flags);
}

int fsync(int fd) {
    if (Fails("sync"))
        return -1;
    return REAL("fsync", int (*)(int))(fd);
}

int fdatasync(int fd) {
    if (Fails("sync"))
        return -1;
    return REAL("fdatasync", int (*)(int))(fd);
}

} // extern "C"
