/*
 * Feeds one trace to a TraceReport as it is read. Begin waits until RequireTrace has accepted the
 * first entry, so a refused file starts no report; Add then follows for that entry and the rest.
 */
#include "TraceReport.h"

#include "ReaderOutput.h"
#include "TraceReadAhead.h"

namespace cli {

std::string BlockLabel(const std::string& tag) {
    if (tag == "INFO_MEMO")
        return "memo";
    if (tag == "VERSION")
        return "version";
    if (tag == "WORKPLACE")
        return "workplace";
    if (tag == "CLIENT")
        return "customer";
    if (tag == "VEHICLE")
        return "vehicle";
    return tag;
}

void WriteTraceReport(TraceReport& report, const std::string& path, const std::string& title,
                      const std::string& shownPath) {
    TraceReadAhead reader(path); // a report takes the frames with their card
    sesmark::Entry entry;
    bool first = true;
    while (reader.Next(entry)) {
        if (first) {
            RequireTrace(entry, title);
            report.Begin(title, shownPath);
            first = false;
        }
        if (entry.kind != sesmark::EntryKind::Frame)
            report.Add(entry);
    }
    // Not a single entry was read, so Begin was never called and End must not be either.
    if (first)
        throw CliError(kExitRefused, title + ": cannot be read");
    report.End();
}

} // namespace cli
