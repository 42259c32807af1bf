// The file layer under every file the library opens, writes, renames, removes
// or copies. Every failed operation is reported on one debug line (operation,
// path, system error text). Tests can make a chosen operation fail: the tests
// run as root, where file permissions stop nothing.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <sys/types.h>

namespace FileOps {

enum class Op { Open, Write, Rename, Remove, Count };

// Test hook: the n-th call (1-based, counted from now) of op fails as the system
// call would, with EIO. n = 0 clears the fault for op.
void FailNth(Op op, int n);
void ClearFaults();
// How many calls of op ran since the last ClearFaults (for tests that sweep
// every step of an operation). Nothing is counted before the first FailNth or
// ClearFaults.
int Calls(Op op);

// Where the failure lines go (the library routes them to its debug output);
// nullptr drops them. Returns the sink it replaces.
using FailureSink = void (*)(const std::string& line);
FailureSink SetFailureSink(FailureSink sink);
// Reports a failed operation: "<operation> '<path>': <error text>\n".
void ReportFailure(const char* operation, const std::string& path, int error);
void ReportFailure(const char* operation, const std::string& path, const char* text);

// Whether a file that is not there is reported as a failure (see ReadAll).
enum class Missing { kReport, kQuiet };

// open(2) with O_CLOEXEC; -1 on failure. Only a regular file is opened: a
// FIFO, a device or a directory is refused at once (errno EINVAL or EISDIR),
// never waited on.
int Open(const std::string& path, int flags, mode_t mode = 0666,
         Missing missing = Missing::kReport);
// Writes all bytes, retrying short writes; false on failure.
bool WriteAll(int fd, const void* data, std::size_t size);
// The same at an absolute offset (pwrite).
bool WriteAllAt(int fd, const void* data, std::size_t size, off_t offset);
// Copies size bytes from in at inOffset to out at outOffset inside the kernel
// (copy_file_range), falling back to reads and writes where the file systems
// do not allow it; counts as one write. False on failure.
bool CopyRangeAt(int in, off_t inOffset, int out, off_t outOffset, std::size_t size);
// Missing::kQuiet: a missing file (source of a rename) is no failure to report.
bool Rename(const std::string& from, const std::string& to, Missing missing = Missing::kReport);
bool Remove(const std::string& path, Missing missing = Missing::kReport);
bool Exists(const std::string& path);
// Whether two paths name the same file or directory (the same file system
// object, or the same text when neither can be looked up); never for "".
bool SameFile(const std::string& a, const std::string& b);
// Reads a whole regular file; false when it cannot be opened or read. A
// look-up among places where the file may or may not be (Missing::kQuiet)
// reports no failure line for a file that is not there.
bool ReadAll(const std::string& path, std::string& out, Missing missing = Missing::kReport);

// Fills the new file (an empty temporary file open for writing); false when
// it could not.
using Writer = std::function<bool(int fd)>;
enum class Existing { kReplace, kKeep };
// The one way the library replaces a file. The writer fills a new file beside
// path, which then takes path's place by a rename: a crash leaves the old file
// or the new one, never a part of either, and on any failure the old file is
// untouched and the new one removed. A replaced file keeps its mode (and, for
// root, its owner); a new file gets the mode the umask gives. A link at path
// is replaced, never followed; a directory, FIFO or device there is refused.
// With Existing::kKeep a file that exists at path when the rename comes is
// left in place and the call fails (EEXIST).
bool Replace(const std::string& path, const Writer& write, Existing existing = Existing::kReplace);
// Writes a whole file through Replace.
bool WriteAtomically(const std::string& path, const std::string& content);
// Copies a regular file byte for byte through Replace.
bool Copy(const std::string& from, const std::string& to);

// Temporary files are named "sesmark-<process id>-<random>.tmp".
bool IsTemporaryName(const std::string& name);
// Removes the temporary files whose process is gone from the directory that
// holds path (a file's path; "" or a name alone: the working directory); also
// those of earlier versions that carry a process id ("Kelvamo.ini.tmp<pid>",
// "trjdd<n>.jdd.tmp<pid>").
void RemoveStaleTemporariesBeside(const std::string& path);

} // namespace FileOps
