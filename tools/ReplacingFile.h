// A file written whole or not at all: the text goes to a temporary file beside
// it, which is renamed over it once complete. A run that fails, or that a
// signal ends, leaves the file as it was before (the temporary one removed).
// A run killed outright (SIGKILL, a power cut) leaves its temporary file,
// ".NAME.PID-XXXXXX": the next run that replaces NAME removes it once its
// process is gone.
// A file that is a symbolic link has its target replaced, the link kept. What
// is there and is no regular file (a pipe, a terminal, /dev/stdout) is written
// straight, as it cannot be replaced.
#pragma once

#include <fstream>
#include <string>

namespace cli {

class ReplacingFile {
public:
    // CliError(1) naming `path` when no file can be made beside it.
    explicit ReplacingFile(const std::string& path);
    // Removes the temporary file unless Commit was called.
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    std::ostream& Stream() { return m_Out; }
    // Closes the text and puts it in the file's place; CliError(1) naming
    // the file when it cannot be written or renamed.
    void Commit();

private:
    std::string m_Path;      // as the user named it
    std::string m_Target;    // the file replaced (a link's target)
    std::string m_Temporary; // beside m_Target; "" when written straight
    std::ofstream m_Out;
    bool m_Committed = false;
};

} // namespace cli
