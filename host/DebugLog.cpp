#include "host/DebugLog.h"

#include "platform/Env.h"
#include "platform/FileOps.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {
// Function-local so that it exists whenever the library's load step runs.
struct Sink {
    std::string target;
    FILE* file = nullptr;
    ~Sink() { Close(); }
    void Close() {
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

struct FileFailures final : FileErrorSink {
    void Failed(const FileError& error) override {
        DebugLog("platform/FileOps", "%s", error.DebugLine().c_str());
    }
};

// The file layer's failure lines go to the debug output from the start.
FileFailures g_FileFailures;
[[maybe_unused]] const bool g_FileFailuresRouted = (FileOps::SetFailureSink(&g_FileFailures), true);
} // namespace

void SetDebugTarget(const std::string& target) {
    Sink& sink = TheSink();
    sink.Close();
    sink.target = target;
    if (target.empty())
        return;
    if (target == "stderr")
        sink.file = stderr;
    else
        sink.file = std::fopen(target.c_str(), "a");
}

bool DebugEnabled() {
    return TheSink().file != nullptr || Env::Current().HasDebugOutput();
}

void DebugLog(const char* module, const char* format, ...) {
    if (!DebugEnabled())
        return;
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (n > 0) {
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
