// What the trace readers of the command (print, export, check, list) share:
// the trace a command names, texts made safe for a terminal, dates in ISO
// 8601, and the end of the output on standard output.
#pragma once

#include "Common.h"
#include "ShownText.h"

#include <sesmark/reader.h>

#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace cli {

// An output stream that collects what is written in blocks of 64 KiB before
// handing them to another stream's buffer: many small writes cost one call.
// A failed hand-over marks the target stream bad, so that the writer's own
// check of the target sees it.
class BlockStream : public std::ostream {
public:
    explicit BlockStream(std::ostream& target);
    ~BlockStream() override;

private:
    class Buffer : public std::streambuf {
    public:
        explicit Buffer(std::ostream& target);
        int sync() override;

    protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* s, std::streamsize n) override;

    private:
        bool Drain();
        std::ostream& m_Target;
        std::unique_ptr<char[]> m_Block;
    };
    Buffer m_Buffer;
};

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
    // The file a report names beside the title: "" for standard input.
    std::string ReportFile() const { return m_Spool ? std::string() : m_Path; }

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
// The file at `path` is a regular file that begins as a trace does; else the
// CliError of RequireTraceFile or RequireTrace, naming `shown`.
void RequireTraceAt(const std::string& path, const std::string& shown);

// When standard output is a pipe, asks for a larger pipe (1 MiB, the usual
// most a user may have): a command that writes many megabytes then wakes its
// reader once a megabyte instead of once every 64 KiB. Nothing changes when
// the system refuses or the output is no pipe.
void WidenOutputPipe();

// Flushes standard output; a write error other than a closed pipe is
// CliError(1) with the system's message.
void FinishStandardOutput();

} // namespace cli
