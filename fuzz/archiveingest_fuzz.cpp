// The archive's ingest on any bytes, into an SQLite archive in memory: the
// file's rows are built and written without an exception, adding it again
// changes nothing, the stored trace reads back as the reader's own entries
// (frames with their card), and removing it leaves no row behind.
#include "FuzzSupport.h"

#include "ArchiveSchema.h"
#include "ArchiveStore.h"
#include "ArchiveTrace.h"
#include "TraceIngest.h"

#include <sesmark/reader.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace sesmark;
using namespace sesmark::archive;

// One in-memory database is opened on the first call and shared by all later inputs of the
// process. Each run must therefore remove what it wrote, or the next one would not start from
// empty tables.
ArchiveStore& Store() {
    static const std::unique_ptr<ArchiveStore> store = ArchiveStore::Open(":memory:");
    return *store;
}

// The entries a reader gives, but the frames: they come with their card.
std::vector<Entry> ReaderEntries(const std::string& path) {
    TraceReader reader(path);
    std::vector<Entry> entries;
    Entry entry;
    // Frames are not lost to the comparison by this filter: SameEntry compares them through
    // card.frames.
    while (reader.Next(entry))
        if (entry.kind != EntryKind::Frame)
            entries.push_back(entry);
    return entries;
}

// The archive keeps a card's date without its trailing blanks and tabs.
std::string TrimRight(const std::string& text) {
    // For "12/03 \t" the last kept character is at index 4, so five characters, "12/03", are
    // returned. A text of blanks alone gives an empty one.
    const std::size_t end = text.find_last_not_of(" \t");
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

// The arguments are not interchangeable: a is the entry read from the file, b the one from the
// archive. Only a's card date is trimmed, so a stored date that still had trailing blanks would
// count as a difference.
bool SameEntry(const Entry& a, const Entry& b) {
    if (a.kind != b.kind)
        return false;
    switch (a.kind) {
    case EntryKind::HeaderBlock:
        // Attributes are compared by number only; a changed name or value would pass here.
        return a.block.tag == b.block.tag && a.block.offset == b.block.offset &&
               a.block.length == b.block.length &&
               a.block.attributes.size() == b.block.attributes.size();
    case EntryKind::CommandStart:
    case EntryKind::CommandEnd:
        return a.command == b.command && a.offset == b.offset && a.endSeen == b.endSeen;
    case EntryKind::Card:
        return a.command == b.command && a.card.type == b.card.type &&
               a.card.caller == b.card.caller && a.card.recipient == b.card.recipient &&
               TrimRight(a.card.dateHour) == b.card.dateHour && a.card.frames == b.card.frames &&
               a.card.offset == b.card.offset;
    case EntryKind::Context:
        return a.command == b.command && a.context.name == b.context.name &&
               a.context.text == b.context.text;
    case EntryKind::Problem:
        return a.problem.kind == b.problem.kind && a.problem.offset == b.problem.offset &&
               a.problem.message == b.problem.message;
    // ReaderEntries leaves frames out, so a frame replayed on its own already fails the kind check
    // above; reaching this case also counts as a difference.
    case EntryKind::Frame:
        break;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = fuzz::InputFile::Get().Write(data, size);
    ContentHash hash;
    std::string error;
    fuzz::Require(hash.Compute(path, error), "the input file can be hashed");
    fuzz::Require(hash.Size() == static_cast<std::int64_t>(size), "the hash covers the whole file");
    TraceRows rows;
    const IngestOutcome outcome = TraceIngest::ReadFile(path, hash, rows, error);
    fuzz::Require(outcome != IngestOutcome::Unreadable, "a readable file is never unreadable");
    // The equality works in both directions: a clean outcome with problem rows fails, and so does
    // any other outcome, NotATrace included, without one.
    fuzz::Require((outcome == IngestOutcome::Clean) == rows.m_Problems.empty(),
                  "a clean trace is one without problems");
    fuzz::Require(rows.m_Trace.m_Cards == static_cast<std::int64_t>(rows.m_Cards.size()) &&
                      rows.m_Trace.m_Frames == static_cast<std::int64_t>(rows.m_Frames.size()) &&
                      rows.m_Trace.m_Problems == static_cast<std::int64_t>(rows.m_Problems.size()),
                  "the trace's totals count its rows");
    // Returning before the first Write leaves the shared store empty for the next input.
    if (outcome == IngestOutcome::NotATrace)
        return 0; // the indexer skips it

    ArchiveStore& store = Store();
    store.BeginBatch();
    // Added can be expected although every input uses the same path, because the previous run
    // removed its trace.
    fuzz::Require(store.Write(rows) == WriteResult::Added, "a new trace is added");
    fuzz::Require(store.Write(rows) == WriteResult::Unchanged, "the same trace again is unchanged");
    store.CommitBatch();
    const std::optional<StoredTrace> stored = store.Find(path);
    fuzz::Require(stored && stored->m_Size == static_cast<std::int64_t>(size) &&
                      stored->m_ContentHash == hash.Hex(),
                  "the stored trace has the file's size and hash");

    const std::vector<Entry> expected = ReaderEntries(path);
    std::size_t index = 0;
    bool same = true;
    ArchiveTrace(store).Replay(stored->m_Id, [&](const Entry& entry) {
        // Once same is false nothing more is compared or printed, so only the first difference is
        // reported. An entry beyond the expected ones is a difference too, shown with -1 as the
        // file's kind.
        if (same && (index >= expected.size() || !SameEntry(expected[index], entry))) {
            std::fprintf(stderr, "entry %zu differs (kind %d read back, %d in the file)\n", index,
                         static_cast<int>(entry.kind),
                         index < expected.size() ? static_cast<int>(expected[index].kind) : -1);
            same = false;
        }
        // Counting goes on after a difference and also reveals a replay that stops early: with
        // three entries expected and two replayed, index ends at 2 and the check below fails.
        ++index;
    });
    fuzz::Require(same && index == expected.size(), "the stored trace reads back as the file");

    fuzz::Require(store.RemoveTrace(stored->m_Id), "the stored trace can be removed");
    // Looking for any row at all, not just this trace's, works because the store never holds more
    // than one input's trace.
    for (const TableSchema* table : ArchiveTables::All())
        fuzz::Require(
            store.Select(std::string("SELECT 1 FROM ") + table->m_Name + " LIMIT 1", {}).empty(),
            "a removed trace leaves no row");
    fuzz::Require(!store.Find(path), "a removed trace is gone");
    return 0;
}
