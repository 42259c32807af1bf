// A report of one stored trace, written while the trace is read: the readers
// of the command feed it every entry of the public reader in file order, and
// each form (text, JSON, HTML) writes as it goes, holding no more than one
// entry.
#pragma once

#include <sesmark/reader.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace cli {

class TraceReport {
public:
    virtual ~TraceReport() = default;
    // title: how the command names the trace (a slot, a path); path: the file
    // ("" when it is none the user named, as for standard input). Both are
    // file-system paths or the command's own ASCII names, never texts of the
    // trace: each form shows them through PathText.
    virtual void Begin(const std::string& title, const std::string& path) = 0;
    // Every entry but the frames, which come with their card.
    virtual void Add(const sesmark::Entry& entry) = 0;
    virtual void End() = 0;
};

// The short English name of a header block: "memo", "version", "workplace",
// "customer", "vehicle"; the tag itself for any other.
std::string BlockLabel(const std::string& tag);

// Reads the trace at `path` in one pass into the report. A file that is no
// trace is an error naming `name` (CliError 2); unreadable: CliError(1).
void WriteTraceReport(TraceReport& report, const std::string& path, const std::string& title,
                      const std::string& shownPath);

} // namespace cli
