#include "platform/Env.h"

#include <atomic>
#include <cerrno>

namespace {
// Read by every file operation, possibly on a reader's thread: atomic.
std::atomic<Env*> g_Installed{nullptr};
} // namespace

Env& Env::Current() {
    Env* env = g_Installed.load(std::memory_order_acquire);
    return env != nullptr ? *env : Default();
}

Env* Env::Install(Env* env) {
    Env* previous = g_Installed.exchange(env, std::memory_order_acq_rel);
    return previous != nullptr ? previous : &Default();
}

bool Env::CopyByReadAndWrite(FileHandle in, std::int64_t inOffset, FileHandle out,
                             std::int64_t outOffset, std::size_t size) {
    static constexpr std::size_t kBlock = 1 << 16;
    char buf[kBlock];
    while (size > 0) {
        const long long n = ReadAt(in, buf, size < kBlock ? size : kBlock, inOffset);
        if (n < 0)
            return false;
        if (n == 0) { // the source ended early
            errno = ENODATA;
            return false;
        }
        if (!WriteAt(out, buf, static_cast<std::size_t>(n), outOffset))
            return false;
        inOffset += n;
        outOffset += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}
