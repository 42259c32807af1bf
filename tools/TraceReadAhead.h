// The public trace reader, run in a thread of its own a few entries ahead of
// the caller: a command that formats what it reads (JSON, HTML, a replay
// through the library) then reads and formats side by side on two cores
// instead of one after the other. Entries come in the reader's order, each
// handed over whole, without a copy (HandOver): the caller's entry goes back
// to the reader to be filled again. At most kAhead entries, and about
// kBytesAhead of card text, wait at once.
#pragma once

#include "HandOver.h"

#include <sesmark/reader.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>

namespace cli {

class TraceReadAhead {
public:
    // Starts reading the trace at `path`; `frameEntries` as the reader's
    // SetFrameEntries (off: a card's frames are in card.frames only).
    explicit TraceReadAhead(const std::string& path, bool frameEntries = false);
    // Stops the reader where it stands, if it is still reading.
    ~TraceReadAhead();
    TraceReadAhead(const TraceReadAhead&) = delete;
    TraceReadAhead& operator=(const TraceReadAhead&) = delete;

    // The next entry, into `out` (what `out` held goes back to the reader);
    // false once the reader is done, as TraceReader::Next.
    bool Next(sesmark::Entry& out);
    // The bytes the reader had consumed when it read the entry handed over
    // last (for progress), the whole consumed once Next is false.
    std::uint64_t Offset() const { return m_Offset; }

    static constexpr std::size_t kAhead = 64;
    static constexpr std::size_t kBytesAhead = 4 << 20;

private:
    struct Read {
        sesmark::Entry entry;
        std::uint64_t offset = 0; // the reader's, after the entry
        // Swaps what means anything in either: the fields every entry has and
        // the member of each one's kind (a whole entry is some thirty strings
        // and vectors).
        void Swap(Read& other) noexcept;
        friend void swap(Read& a, Read& b) noexcept { a.Swap(b); }
    };
    void ReadAll(const std::string& path, bool frameEntries);

    HandOver<Read, kAhead> m_Queue{kBytesAhead};
    std::uint64_t m_EndOffset = 0; // the reader's; read by the caller once closed
    Read m_Taken;                  // the caller's
    std::uint64_t m_Offset = 0;    // the caller's
    std::thread m_Thread;
};

} // namespace cli
