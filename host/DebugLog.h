// Debug output. Off until a target is chosen through sesmark::SetDebugOutput or
// the environment variable SESMARK_DEBUG ("stderr" or a file path).
#pragma once

#include <string>

// The maker's debug stream: a module label and a printf-formatted line.
void DebugLog(const char* module, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The system debug output: a text as it is.
void SystemDebugOutput(const std::string& text);

void SetDebugTarget(const std::string& target);
bool DebugEnabled();

// How many changes to files (a write, copy, sync, rename, removal, creation,
// truncation, close or mode change) the file layer reported failed since the
// library was loaded; lastMessage, when given, receives the last one's
// message ("cannot write <path>: <reason>"). Reads of files are not counted:
// their callers report them. Any thread.
unsigned long FailedFileChanges(std::string* lastMessage);
