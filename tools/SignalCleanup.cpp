#include "SignalCleanup.h"

#include <csignal>
#include <filesystem>
#include <mutex>
#include <pthread.h>
#include <set>
#include <thread>

namespace cli {
namespace {

std::mutex g_Mutex;
std::set<std::string>& Paths() {
    static std::set<std::string> paths;
    return paths;
}

sigset_t Signals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

[[noreturn]] void Wait(sigset_t set) {
    for (;;) {
        int sig = 0;
        if (sigwait(&set, &sig) != 0)
            continue;
        {
            // Held until the end: no new path is registered meanwhile.
            std::lock_guard<std::mutex> lock(g_Mutex);
            std::error_code ec;
            for (const std::string& path : Paths())
                std::filesystem::remove_all(path, ec);
            // Ended as the signal ends a process (status 128 + signal).
            std::signal(sig, SIG_DFL);
            sigset_t one;
            sigemptyset(&one);
            sigaddset(&one, sig);
            pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
            raise(sig);
        }
    }
}

} // namespace

void SignalCleanup::Install() {
    sigset_t set = Signals();
    // Blocked here, so in every thread started later; only the waiting
    // thread takes them.
    if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0)
        return;
    std::thread(Wait, set).detach();
}

void SignalCleanup::Add(const std::string& path) {
    std::lock_guard<std::mutex> lock(g_Mutex);
    Paths().insert(path);
}

void SignalCleanup::Remove(const std::string& path) {
    std::lock_guard<std::mutex> lock(g_Mutex);
    Paths().erase(path);
}

} // namespace cli
