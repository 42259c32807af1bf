// Turns the reading of one trace (the entries of sesmark::TraceReader) into the
// rows of the archive's tables, and reads a file that way.
#pragma once

#include "ContentHash.h"
#include "TraceRows.h"

#include <sesmark/reader.h>

#include <map>
#include <string>

namespace sesmark::archive {

// How far a file could be read.
enum class IngestOutcome {
    Clean,      // read to its end without a problem
    Damaged,    // indexed as far as it reads, its problems recorded
    NotATrace,  // no trace at all: nothing to index
    Unreadable, // the file could not be read
    TooLong,    // a value longer than the archive keeps: not indexed
};

class TraceIngest {
public:
    // Rows start with the file's identity; `indexedAt` is an ISO 8601 time.
    TraceIngest(const std::string& path, std::int64_t size, const std::string& contentHash,
                const std::string& indexedAt);

    void Add(const Entry& entry);
    // What the first value longer than kMaxValueBytes was ("" when none).
    const std::string& TooLong() const { return m_TooLong; }
    // The rows, with the trace's totals and dates filled in.
    TraceRows Finish();

    // Reads `path`, whose size and hash are `hash`, into `rows`. `error` names
    // the problem when the outcome is not Clean (the first one of a damaged trace).
    static IngestOutcome ReadFile(const std::string& path, const ContentHash& hash, TraceRows& rows,
                                  std::string& error);

    // ISO 8601 of a DATE_HOUR text ("5/3/2007 9:7:3", leading zeros allowed),
    // nullopt when it is no date.
    static OptText IsoDate(const std::string& dateHour);
    // The trace's ISO-8859-1 bytes as UTF-8; a NUL byte becomes U+FFFD, which
    // no database text can hold as it is.
    static std::string ToUtf8(const std::string& latin1);
    // The longest value (parameter, frame, context text) the archive keeps; a
    // trace with a longer one is refused whole, with a message.
    static constexpr std::size_t kMaxValueBytes = 64u << 20;

private:
    void AddHeaderBlock(const HeaderBlock& block);
    void AddCard(const Entry& entry);
    void AddFaults(const CardRow& card,
                   const std::map<std::string, std::vector<std::string>>& lists);
    void AddDownloads(const CardRow& card,
                      const std::map<std::string, std::vector<std::string>>& lists);

    TraceRows m_Rows;
    std::int64_t m_EntrySeq = 0;
    OptInt m_OpenCommand; // seq of the command the next card belongs to
    std::int64_t m_CurrentCard = -1;
    std::int64_t m_FrameSeq = 0;
    std::string m_TooLong; // what the first value too long was, when there is one
};

} // namespace sesmark::archive
