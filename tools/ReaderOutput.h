// What the trace readers of the command (print, export, check, list) share:
// the trace a command names, texts made safe for a terminal, dates in ISO
// 8601, and the end of the output on standard output.
#pragma once

#include "Common.h"

#include <sesmark/reader.h>

#include <memory>
#include <ostream>
#include <string>

namespace cli {

// ISO-8859-1 bytes as UTF-8 with every control character (C0, DEL, C1) shown
// as \xNN: a text from a trace never reaches a terminal raw.
std::string ShownText(const std::string& latin1);

// A trace's date text ("24/12/2026 10:5:9", day first, fields without leading
// zeros) in ISO 8601 ("2026-12-24T10:05:09"); "" when it is no such date.
std::string IsoDateTime(const std::string& text);

// The trace file a command names: a memo slot number (0 is the slot-0 copy
// "traceta.xml"), "-" for standard input (copied to a temporary file first),
// or a path. CliError(1) when there is no such file.
class TraceTarget {
public:
    TraceTarget(const std::string& target, const std::string& toolDir);
    ~TraceTarget();
    TraceTarget(const TraceTarget&) = delete;
    TraceTarget& operator=(const TraceTarget&) = delete;

    const std::string& Path() const { return m_Path; }   // the file to read
    const std::string& Title() const { return m_Title; } // how the report names it
    // The file as a report shows it beside the title: "" for standard input.
    std::string ShownPath() const { return m_Spool ? std::string() : m_Path; }

private:
    std::string m_Path;
    std::string m_Title;
    std::unique_ptr<TempDirectory> m_Spool;
};

// The memo file of a slot: "traceta.xml" for slot 0, else "traceS<slot>.xml".
std::string MemoFileName(int slot);

// True when the text is a memo slot number.
bool IsSlotText(const std::string& text);

// Copies standard input to `path` in blocks; CliError(1) on failure.
void SpoolStandardInput(const std::string& path);

// The first entry of a trace tells whether it is one: a file that is no trace,
// or that cannot be read, is an error naming the file (CliError 2 or 1).
void RequireTrace(const sesmark::Entry& first, const std::string& name);

// Flushes standard output; a write error other than a closed pipe is
// CliError(1) with the system's message.
void FinishStandardOutput();

} // namespace cli
