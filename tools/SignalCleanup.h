// What the command made that must not outlive it: on SIGINT, SIGTERM or
// SIGHUP the paths registered here (temporary directories) are removed before
// the process ends as the signal would have ended it.
#pragma once

#include <string>

namespace cli {

class SignalCleanup {
public:
    // Takes the three signals into a thread of their own; called once, at
    // the start of main, before any other thread exists.
    static void Install();
    // A path to remove (recursively) should a signal end the command.
    static void Add(const std::string& path);
    static void Remove(const std::string& path);
};

} // namespace cli
