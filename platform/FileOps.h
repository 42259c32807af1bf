// The file layer under every file the library opens, writes, renames, removes
// or copies, on top of the system's Env (platform/Env.h). Every failed
// operation is reported once, as a FileError, to the failure sink (the
// library routes it to its debug output). Tests make chosen operations fail
// by installing a fault-injecting Env (tests/FaultEnv.h).
#pragma once

#include "platform/Env.h"
#include "platform/FileError.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace FileOps {

// Where the failures go; nullptr drops them. Returns the sink it replaces.
FileErrorSink* SetFailureSink(FileErrorSink* sink);
// Reports a failed operation.
void ReportFailure(const FileError& error);
void ReportFailure(const char* operation, const std::string& path, int error);
void ReportFailure(const char* operation, const std::string& path, const char* text);

// Whether a file that is not there is reported as a failure (see ReadAll).
enum class Missing { kReport, kQuiet };

// Opens a regular file; kNoFile on failure. A FIFO, a device or a directory
// is refused at once (errno EINVAL or EISDIR), never waited on.
FileHandle Open(const std::string& path, Env::OpenMode mode = Env::OpenMode::kRead,
                Missing missing = Missing::kReport);
void Close(FileHandle file);
// Up to size bytes at offset: the count read (0 at the end), -1 on failure
// (reported).
long long ReadAt(FileHandle file, void* data, std::size_t size, std::int64_t offset);
// The size of an open file; false on failure (reported).
bool Size(FileHandle file, std::int64_t& size);
// Writes all bytes at the file's position; false on failure.
bool WriteAll(FileHandle file, const void* data, std::size_t size);
// The same at an absolute offset (pwrite).
bool WriteAllAt(FileHandle file, const void* data, std::size_t size, std::int64_t offset);
// Copies size bytes from in at inOffset to out at outOffset, inside the
// kernel where it can; counts as one write. False on failure.
bool CopyRangeAt(FileHandle in, std::int64_t inOffset, FileHandle out, std::int64_t outOffset,
                 std::size_t size);
// What was written to the file, or the names in the directory, on the disk
// before the call returns; false on failure (reported).
bool Sync(FileHandle file);
bool SyncDirectory(const std::string& directory);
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
using Writer = std::function<bool(FileHandle file)>;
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
// The same, with the rename that puts the whole new file in place handed to
// commit, which may take a lock and check that path still names what the
// writer read before it calls it: when commit returns false (errno set) the
// new file is removed and the old one left as it is.
using Commit = std::function<bool(const std::function<bool()>& putInPlace)>;
bool Replace(const std::string& path, const Writer& write, Existing existing, const Commit& commit);
// Writes a whole file through Replace.
bool WriteAtomically(const std::string& path, const std::string& content);
// Copies a regular file byte for byte through Replace.
bool Copy(const std::string& from, const std::string& to);

// The directory part of a path, with its separator ("" for a name alone).
std::string DirectoryOf(const std::string& path);

// Temporary files are named "sesmark-<process id>-<random>.tmp".
bool IsTemporaryName(const std::string& name);
// Removes the temporary files whose process is gone from the directory that
// holds path (a file's path; "" or a name alone: the working directory); also
// those of earlier versions that carry a process id ("Kelvamo.ini.tmp<pid>",
// "trjdd<n>.jdd.tmp<pid>").
void RemoveStaleTemporariesBeside(const std::string& path);

} // namespace FileOps
