/*
 * Rebuilds the entries of a stored trace from its rows and hands them to a visitor in the order of
 * their entry numbers. Replay loads the tables one after another into a single list, hangs header
 * fields, parameters and frames on their parents through maps from seq to list index, sorts the
 * list, then walks it. Command ends have no row of their own and are worked out during that walk.
 * Texts pass through ToLatin1 to become single-byte again. The whole trace is in memory before the
 * first visit.
 */
#include "ArchiveTrace.h"

#include "Latin1Utf8.h"

#include <algorithm>
#include <map>

namespace sesmark::archive {

namespace {

// Compares the stored name with ProblemKindName of each kind listed here. A name that matches none
// becomes UnknownElement, so a new kind must join the list to survive a replay.
ProblemKind KindNamed(const std::string& name) {
    for (ProblemKind k :
         {ProblemKind::NotATrace, ProblemKind::Unreadable, ProblemKind::UnknownElement,
          ProblemKind::CutElement, ProblemKind::MissingEpilogue, ProblemKind::DepthLimit,
          ProblemKind::BlockLength})
        if (name == ProblemKindName(k))
            return k;
    return ProblemKind::UnknownElement;
}

// One entry with its place in the file and, for cards and contexts, the seq of
// the command that encloses it (-1 outside any).
struct Placed {
    std::int64_t m_EntrySeq = 0;
    // The same -1 means "no command open" in Replay's walk, so a card outside any command compares
    // equal to that state.
    std::int64_t m_CommandSeq = -1;
    Entry m_Entry;
};

} // namespace

std::string ArchiveTrace::ToLatin1(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        unsigned long code = 0;
        const std::size_t length = charset::DecodeUtf8At(utf8, i, code);
        // A length of 0 means nothing could be decoded here; stepping one byte on keeps the loop
        // moving.
        if (length == 0) {
            out += '?'; // not written by the ingest
            ++i;
            continue;
        }
        // U+0080 to U+009F come from archives that stored 0x80-0x9F as C1
        // controls; Windows-1252's characters ("’", "€") go back to their bytes.
        unsigned char byte = 0;
        // U+FFFD is turned into a zero byte. Other codes up to 0xFF are their own byte, so U+00E9
        // gives 0xE9; above that TraceByteOf decides, and "?" stands for what has no byte.
        if (code == 0xFFFD)
            out += '\0';
        else if (code <= 0xFF)
            out += static_cast<char>(code);
        else
            out += charset::TraceByteOf(code, byte) ? static_cast<char>(byte) : '?';
        i += length;
    }
    return out;
}

namespace {

// A trace's rows of one table, in key order.
template <class Row>
std::vector<Row> Load(ArchiveStore& store, const Table<Row>& table, std::int64_t id) {
    std::vector<Row> rows;
    // SelectSql orders by key, and Replay depends on it: child rows are appended to their parents
    // in the order they arrive here.
    for (const SqlRow& r : store.Select(table.SelectSql(), {id}))
        rows.push_back(table.Parse(r));
    return rows;
}

} // namespace

bool ArchiveTrace::Replay(std::int64_t id, const std::function<void(const Entry&)>& visit) {
    // Separates an unknown id, which returns false, from a trace without entries, which returns
    // true with no visits.
    if (m_Store.Select("SELECT id FROM traces WHERE id = ?", {id}).empty())
        return false;
    std::vector<Placed> placed;

    // Holds indexes rather than pointers, because placed reallocates as it grows. They are valid
    // only until the sort, so children must be attached before it.
    std::map<std::int64_t, std::size_t> blocks; // block seq -> index in placed
    for (const HeaderBlockRow& r : Load(m_Store, ArchiveTables::HeaderBlocks(), id)) {
        Placed p;
        p.m_EntrySeq = r.m_Seq;
        p.m_Entry.kind = EntryKind::HeaderBlock;
        HeaderBlock& b = p.m_Entry.block;
        b.tag = ToLatin1(r.m_Block);
        b.offset = static_cast<std::uint64_t>(r.m_Offset);
        b.length = static_cast<std::uint64_t>(r.m_Length);
        b.expectedLength = static_cast<std::uint64_t>(r.m_ExpectedLength);
        b.line = static_cast<std::uint64_t>(r.m_Line);
        blocks[p.m_EntrySeq] = placed.size();
        placed.push_back(std::move(p));
    }
    for (const HeaderFieldRow& r : Load(m_Store, ArchiveTables::HeaderFields(), id)) {
        const auto it = blocks.find(r.m_BlockSeq);
        if (it != blocks.end())
            placed[it->second].m_Entry.block.attributes.push_back(
                {ToLatin1(r.m_Name), ToLatin1(r.m_Value)});
    }

    std::map<std::int64_t, CommandRow> commands; // seq -> the command, for its end
    for (const CommandRow& r : Load(m_Store, ArchiveTables::Commands(), id)) {
        Placed p;
        p.m_EntrySeq = r.m_EntrySeq;
        // A command start carries its own seq here, which the walk takes over as the open command.
        p.m_CommandSeq = r.m_Seq;
        p.m_Entry.kind = EntryKind::CommandStart;
        p.m_Entry.command = static_cast<int>(r.m_Number);
        p.m_Entry.offset = static_cast<std::uint64_t>(r.m_Offset);
        commands[r.m_Seq] = r;
        placed.push_back(std::move(p));
    }

    std::map<std::int64_t, std::size_t> cards; // card seq -> index in placed
    for (const CardRow& r : Load(m_Store, ArchiveTables::Cards(), id)) {
        Placed p;
        p.m_EntrySeq = r.m_EntrySeq;
        p.m_CommandSeq = r.m_CommandSeq.value_or(-1);
        Entry& e = p.m_Entry;
        e.kind = EntryKind::Card;
        e.command = static_cast<int>(r.m_Command);
        e.card.type = static_cast<int>(r.m_Type);
        e.card.caller = ToLatin1(r.m_Caller);
        e.card.recipient = ToLatin1(r.m_Recipient);
        e.card.dateHour = ToLatin1(r.m_DateText);
        if (r.m_Status)
            e.card.status.push_back(ToLatin1(*r.m_Status));
        if (r.m_Status2)
            e.card.status.push_back(ToLatin1(*r.m_Status2));
        e.card.offset = static_cast<std::uint64_t>(r.m_Offset);
        e.card.line = static_cast<std::uint64_t>(r.m_Line);
        cards[r.m_Seq] = placed.size();
        placed.push_back(std::move(p));
    }
    for (const ParameterRow& r : Load(m_Store, ArchiveTables::Parameters(), id)) {
        const auto it = cards.find(r.m_CardSeq);
        if (it == cards.end())
            continue;
        Parameter p;
        p.tag = ToLatin1(r.m_Tag);
        // A parameter without a number gets -1. Of the list index only its presence is kept, as
        // the list flag; the position follows from the order of the rows.
        p.number = r.m_Number ? static_cast<int>(*r.m_Number) : -1;
        p.list = r.m_ListIndex.has_value();
        p.value = ToLatin1(r.m_Value);
        placed[it->second].m_Entry.card.parameters.push_back(std::move(p));
    }
    for (const FrameRow& r : Load(m_Store, ArchiveTables::Frames(), id)) {
        const auto it = cards.find(r.m_CardSeq);
        if (it != cards.end())
            placed[it->second].m_Entry.card.frames.push_back(ToLatin1(r.m_Value));
    }

    for (const ContextRow& r : Load(m_Store, ArchiveTables::Contexts(), id)) {
        Placed p;
        p.m_EntrySeq = r.m_EntrySeq;
        p.m_CommandSeq = r.m_CommandSeq.value_or(-1);
        p.m_Entry.kind = EntryKind::Context;
        p.m_Entry.command = static_cast<int>(r.m_Command);
        p.m_Entry.context.name = ToLatin1(r.m_Name);
        p.m_Entry.context.text = ToLatin1(r.m_Text);
        p.m_Entry.context.offset = static_cast<std::uint64_t>(r.m_Offset);
        p.m_Entry.context.line = static_cast<std::uint64_t>(r.m_Line);
        placed.push_back(std::move(p));
    }
    for (const ProblemRow& r : Load(m_Store, ArchiveTables::Problems(), id)) {
        Placed p;
        p.m_EntrySeq = r.m_EntrySeq;
        p.m_Entry.kind = EntryKind::Problem;
        p.m_Entry.problem.kind = KindNamed(r.m_Kind);
        p.m_Entry.problem.offset = static_cast<std::uint64_t>(r.m_Offset);
        p.m_Entry.problem.line = static_cast<std::uint64_t>(r.m_Line);
        p.m_Entry.problem.message = ToLatin1(r.m_Message);
        placed.push_back(std::move(p));
    }

    // Needed because the list is grouped by table so far. Being stable, it leaves entries with
    // equal numbers in load order: blocks, commands, cards, contexts, problems.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed& a, const Placed& b) { return a.m_EntrySeq < b.m_EntrySeq; });
    // A command's end is an entry of its own in the reading, so it leaves a gap
    // in the entry numbers: the command ends in that gap. (It also ends where
    // the next command starts, where the first card or context outside it
    // comes, before the missing epilogue is told, and at the end.)
    std::int64_t open = -1;
    // The entry number expected next if nothing was left out.
    std::int64_t nextSeq = 0;
    const auto close = [&] {
        // Makes close harmless when no command is open, so the walk can call it on any sign of an
        // end.
        if (open < 0)
            return;
        Entry end;
        end.kind = EntryKind::CommandEnd;
        // open is only ever set from a command row loaded above, so the lookup finds an existing
        // entry.
        const CommandRow& command = commands[open];
        end.command = static_cast<int>(command.m_Number);
        end.endSeen = command.m_EndSeen;
        end.offset = static_cast<std::uint64_t>(command.m_EndOffset);
        visit(end);
        open = -1;
    };
    for (const Placed& p : placed) {
        const EntryKind kind = p.m_Entry.kind;
        const bool epilogue =
            kind == EntryKind::Problem && p.m_Entry.problem.kind == ProblemKind::MissingEpilogue;
        // With a start at 5, a card at 6 and a context at 8, nextSeq is 7 when the context comes,
        // so the command's end is visited before it. A first entry above 0 also counts as a gap,
        // but with nothing open it has no effect.
        const bool gap = p.m_EntrySeq > nextSeq;
        nextSeq = p.m_EntrySeq + 1;
        // Must come before open is changed and before the entry is visited, so that the end of the
        // old command precedes whatever follows it. A card with command seq -1 closes an open
        // command 2 even without a gap.
        if (kind == EntryKind::CommandStart || epilogue || gap ||
            ((kind == EntryKind::Card || kind == EntryKind::Context) && p.m_CommandSeq != open))
            close();
        if (kind == EntryKind::CommandStart)
            open = p.m_CommandSeq;
        visit(p.m_Entry);
    }
    // A command still open after the last entry has no later entry to reveal its end.
    close();
    return true;
}

} // namespace sesmark::archive
