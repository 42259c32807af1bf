#include "platform/Env.h"

#include <atomic>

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
