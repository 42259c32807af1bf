#include "host/DebugLog.h"

#include "platform/Env.h"
#include "platform/FileOps.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace {
// Function-local so that it exists whenever the library's load step runs.
struct Sink {
    std::string target;
    FILE* file = nullptr;
    ~Sink() { Close(); }
    void Close() {
        // stderr belongs to the whole process, so only a stream that fopen returned is closed.
        if (file != nullptr && file != stderr)
            std::fclose(file);
        file = nullptr;
    }
};
Sink& TheSink() {
    static Sink sink;
    return sink;
}

// To the system's debug output (a debugger's view on Windows) and to the
// target chosen.
void Emit(const std::string& line) {
    Env::Current().DebugOutput(line);
    Sink& sink = TheSink();
    if (sink.file == nullptr)
        return;
    std::fwrite(line.data(), 1, line.size(), sink.file);
    std::fflush(sink.file);
}

// Whether a failed operation was a change to a file: a removal or rename of a
// file that is not there changed nothing.
bool IsChange(const FileError& error) {
    static const char* const kChanges[] = {"write",  "copy",  "sync",     "rename", "remove",
                                           "create", "close", "truncate", "chmod",  "replace"};
    bool change = false;
    for (const char* name : kChanges)
        change = change || error.operation == name;
    if ((error.operation == "rename" || error.operation == "remove") && error.code == ENOENT)
        return false;
    return change;
}

struct FileFailures final : FileErrorSink {
    void Failed(const FileError& error) override {
        if (IsChange(error)) {
            std::lock_guard<std::mutex> guard(lock);
            ++changes;
            last = error.Message();
        }
        DebugLog("platform/FileOps", "%s", error.DebugLine().c_str());
    }
    std::mutex lock;
    unsigned long changes = 0;
    std::string last;
};

// The file layer's failure lines go to the debug output from the start.
FileFailures g_FileFailures;
[[maybe_unused]] const bool g_FileFailuresRouted = (FileOps::SetFailureSink(&g_FileFailures), true);
} // namespace

unsigned long FailedFileChanges(std::string* lastMessage) {
    std::lock_guard<std::mutex> guard(g_FileFailures.lock);
    if (lastMessage != nullptr)
        *lastMessage = g_FileFailures.last;
    return g_FileFailures.changes;
}

void SetDebugTarget(const std::string& target) {
    Sink& sink = TheSink();
    sink.Close();
    sink.target = target;
    if (target.empty())
        return;
    if (target == "stderr")
        sink.file = stderr;
    else
        sink.file = std::fopen(target.c_str(), "ab"); // the same bytes on every system
}

bool DebugEnabled() {
    return TheSink().file != nullptr || Env::Current().HasDebugOutput();
}

void DebugLog(const char* module, const char* format, ...) {
    if (!DebugEnabled())
        return;
    va_list args;
    va_start(args, format);
    // Formatting uses up an argument list, so the measuring pass runs on a copy.
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (n > 0) {
        // One extra byte for the terminating NUL: "%d" with 42 gives n = 2, a buffer of 3 and a
        // text of 2.
        std::vector<char> buf(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(buf.data(), buf.size(), format, args);
        text.assign(buf.data(), static_cast<std::size_t>(n));
    }
    va_end(args);
    Emit(std::string("[") + (module ? module : "") + "] " + text);
}

void SystemDebugOutput(const std::string& text) {
    if (DebugEnabled())
        Emit(text);
}
