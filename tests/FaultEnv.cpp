/*
 * Makes a chosen kind of file operation fail on demand. An Env wrapper, installed over the default
 * one, counts the calls of each kind and either reports a failure or passes the call on. FailNth
 * arms a fault, Calls reads the count and ClearFaults resets both. Whichever of them runs first
 * installs the wrapper, so calls made before that are not counted.
 */
#include "FaultEnv.h"

#include "platform/Env.h"

#include <array>
#include <atomic>
#include <cerrno>

namespace FaultEnv {
namespace {

// Atomic: readers in several threads at once (a host's, a command's) all
// count their calls here.
struct Fault {
    std::atomic<int> failAt{0}; // 0: none
    std::atomic<int> calls{0};
};

class Injector final : public EnvWrapper {
public:
    Injector() : EnvWrapper(Env::Default()) {}

    // Counts the call and tells whether it is the one to fail.
    bool Injected(Op op) {
        Fault& f = m_Faults[static_cast<std::size_t>(op)];
        const int call = f.calls.fetch_add(1, std::memory_order_relaxed) + 1;
        int at = f.failAt.load(std::memory_order_relaxed);
        // The exchange disarms the fault, so it strikes once: after FailNth(Op::Write, 3) two
        // writes pass, the third fails with EIO and the fourth passes again.
        if (at != 0 && call == at && f.failAt.compare_exchange_strong(at, 0)) {
            errno = EIO;
            return true;
        }
        return false;
    }
    Fault& Of(Op op) { return m_Faults[static_cast<std::size_t>(op)]; }

    FileHandle Open(const std::string& path, OpenMode mode) override {
        return Injected(Op::Open) ? kNoFile : EnvWrapper::Open(path, mode);
    }
    FileHandle CreateTemporary(const std::string& path) override {
        return Injected(Op::Open) ? kNoFile : EnvWrapper::CreateTemporary(path);
    }
    bool Write(FileHandle file, const void* data, std::size_t size) override {
        return !Injected(Op::Write) && EnvWrapper::Write(file, data, size);
    }
    bool WriteAt(FileHandle file, const void* data, std::size_t size,
                 std::int64_t offset) override {
        return !Injected(Op::Write) && EnvWrapper::WriteAt(file, data, size, offset);
    }
    // Shares one count with Write and WriteAt, so n runs over the three together. An injected
    // failure returns before the wrapped call, so nothing is copied.
    bool CopyRange(FileHandle in, std::int64_t inOffset, FileHandle out, std::int64_t outOffset,
                   std::size_t size) override {
        return !Injected(Op::Write) && EnvWrapper::CopyRange(in, inOffset, out, outOffset, size);
    }
    bool Rename(const std::string& from, const std::string& to) override {
        return !Injected(Op::Rename) && EnvWrapper::Rename(from, to);
    }
    bool RenameNoReplace(const std::string& from, const std::string& to) override {
        return !Injected(Op::Rename) && EnvWrapper::RenameNoReplace(from, to);
    }
    bool Remove(const std::string& path) override {
        return !Injected(Op::Remove) && EnvWrapper::Remove(path);
    }

private:
    std::array<Fault, static_cast<std::size_t>(Op::Count)> m_Faults;
};

// Installed once, before any thread of the test that arms it runs.
Injector& Installed() {
    static Injector* env = [] {
        // Not deleted here, so the installed pointer stays valid while statics are destroyed at
        // exit.
        auto* made = new Injector;
        Env::Install(made);
        return made;
    }();
    return *env;
}

} // namespace

void FailNth(Op op, int n) {
    Fault& f = Installed().Of(op);
    // The count restarts before the fault is armed: n = 1 means the next call, and n = 0 arms
    // nothing.
    f.calls = 0;
    f.failAt = n;
}

void ClearFaults() {
    for (int op = 0; op < static_cast<int>(Op::Count); ++op) {
        Fault& f = Installed().Of(static_cast<Op>(op));
        f.failAt = 0;
        f.calls = 0;
    }
}

int Calls(Op op) {
    return Installed().Of(op).calls;
}

} // namespace FaultEnv
