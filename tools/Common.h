// Shared pieces of the sesmark command-line host: errors with their exit
// status, the tool directory the command works on, text conversion, and small
// file helpers.
#pragma once

#include "Latin1Text.h"

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace cli {

// Exit statuses of every command, as grep has them: 0 done; 1 nothing
// matched or a finding; 2 trouble (bad usage, input that is missing,
// unreadable or damaged, a file not written, a refusal of the library).
enum ExitStatus : int {
    kExitDone = 0,
    kExitNoMatch = 1,  // nothing matched (list --vin, archive search), a finding (check)
    kExitBadInput = 2, // bad usage or bad input
    kExitRefused = 2   // not found, cannot be read or written, refused by the library
};

// A failure reported to the user as "sesmark: <message>" with its status.
class CliError : public std::runtime_error {
public:
    CliError(int status, const std::string& message)
        : std::runtime_error(message), m_Status(status) {}
    int Status() const { return m_Status; }

private:
    int m_Status;
};

// The tool directory chosen on the command line (--tool-dir), else ZOLVANE_DIR,
// else the library's default. Always ends with "/".
std::string ResolveToolDirectory(const std::string& option);

// Makes the library work on `toolDir` (a fresh trace manager reading its setup).
void AttachLibrary(const std::string& toolDir);

// How the entry windows are shown: in the terminal when standard input is one,
// else as SESMARK_FORMS says. A SESMARK_FORMS that names no front end (a typo,
// a script file that cannot be read, a key the script language lacks) is bad
// input, not a window that silently closes at once.
void ChooseFormFrontEnd();

// The history and memo directories named by the tool directory's SETUP.CAD
// (as the library reads them: one KEY=value per line).
struct ToolPaths {
    std::string m_Histo;
    std::string m_Memo;
};
ToolPaths ReadToolPaths(const std::string& toolDir);

// Trailing blanks removed (fixed-width values of the information blocks).
std::string TrimRight(const std::string& text);

// Whole file as bytes; throws CliError(1) naming the file when unreadable.
std::string ReadBytes(const std::filesystem::path& path);
// Whether a memo slot's trace is cut short: its file ends without the
// closing "</SESMARK>" (blanks and line ends after it aside), as a crash
// during an older copy leaves it. Reads only the file's tail.
bool MemoSlotIsCut(const std::filesystem::path& path);
// What list and print say of a cut memo slot.
inline constexpr const char* kCutSlotNote =
    "cut short (no closing </SESMARK>): \"memo delete\" frees the slot for a new copy";
// Writes bytes only when the file does not exist yet; true when written.
bool WriteIfAbsent(const std::filesystem::path& path, const std::string& bytes);

// A directory under the system temporary directory, removed with the object.
class TempDirectory {
public:
    explicit TempDirectory(const std::string& prefix);
    ~TempDirectory();
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;
    const std::filesystem::path& Path() const { return m_Path; }

private:
    std::filesystem::path m_Path;
};

// A file named on the command line, "-" standing for standard input: copied
// to a temporary file first, for the readers that need a file.
class InputFile {
public:
    explicit InputFile(const std::string& argument);
    const std::string& Path() const { return m_Path; }

private:
    std::unique_ptr<TempDirectory> m_Spool;
    std::string m_Path;
};

// Why `path` cannot be read as a trace file ("no such trace file", "a
// directory, not a trace file", ...), named `shown` in the message; empty when
// it is a regular file.
std::string NotATraceFile(const std::string& path, const std::string& shown);
// How a regular file in the place of a trace is damaged beyond being read:
// "empty", or "filled with NUL bytes" when it starts with one (what a power
// cut leaves of a file whose data never reached the disk); "" when neither.
std::string TraceFileDamage(const std::string& path);
// The same as CliError(1), for the commands that read one trace.
void RequireTraceFile(const std::string& path, const std::string& shown);

// Slot numbers: a decimal integer text, else CliError(2).
int ParseSlot(const std::string& text);

} // namespace cli
