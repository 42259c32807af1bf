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
