// The file layer under every file the library opens, writes, renames, removes
// or copies. It exists so that tests can make a chosen operation fail: the tests
// run as root, where file permissions stop nothing.
#pragma once

#include <cstddef>
#include <string>
#include <sys/types.h>

namespace FileOps {

enum class Op { Open, Write, Rename, Remove, Count };

// Test hook: the n-th call (1-based, counted from now) of op fails as the system
// call would, with EIO. n = 0 clears the fault for op.
void FailNth(Op op, int n);
void ClearFaults();
// How many calls of op ran since the last ClearFaults (for tests that sweep
// every step of an operation).
int Calls(Op op);

// open(2) with O_CLOEXEC; -1 on failure.
int Open(const std::string& path, int flags, mode_t mode = 0644);
// Writes all bytes, retrying short writes; false on failure.
bool WriteAll(int fd, const void* data, std::size_t size);
// The same at an absolute offset (pwrite).
bool WriteAllAt(int fd, const void* data, std::size_t size, off_t offset);
// Copies size bytes from in at inOffset to out at outOffset inside the kernel
// (copy_file_range), falling back to reads and writes where the file systems
// do not allow it; counts as one write. False on failure.
bool CopyRangeAt(int in, off_t inOffset, int out, off_t outOffset, std::size_t size);
bool Rename(const std::string& from, const std::string& to);
bool Remove(const std::string& path);
bool Exists(const std::string& path);
// Copies a file byte for byte, replacing the target through a temporary file.
bool Copy(const std::string& from, const std::string& to);
// Reads a whole file; false when it cannot be opened or read.
bool ReadAll(const std::string& path, std::string& out);
// Writes a whole file through a temporary file beside it and a rename: a
// crash of the process leaves the old file or the new one, never a part.
bool WriteAtomically(const std::string& path, const std::string& content);

} // namespace FileOps
