/*
 * Rebuilds the entries of a stored trace from its tables and hands them to a visitor in file
 * order. Replay first loads header blocks, commands, cards, contexts and problems into one list,
 * hanging fields, parameters and frames on their owners. It then sorts the list by entry number
 * and walks it, putting back the command ends, which have no rows of their own. Texts pass through
 * ToLatin1 on the way, and the visitor is first called when all queries are done.
 */
#include "ArchiveTrace.h"

#include "Latin1Utf8.h"

#include <algorithm>
#include <map>

namespace sesmark::archive {

namespace {

// NULL reads as 0, so a column where NULL has its own meaning must be tested before the call, as
// Replay does for command_seq. Text that does not start with a number makes stoll throw.
std::int64_t Int(const OptText& text) {
    return text ? std::stoll(*text) : 0;
}

std::string Text(const OptText& text) {
    return ArchiveTrace::ToLatin1(text.value_or(""));
}

// Turns a stored name back into its kind by comparing it with ProblemKindName of each kind listed
// here. A kind missing from the list would come back as UnknownElement, so a new one has to be
// added.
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
    std::int64_t m_CommandSeq = -1;
    Entry m_Entry;
};

} // namespace

std::string ArchiveTrace::ToLatin1(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        unsigned long code = 0;
        // DecodeUtf8At reports the bytes it used, and 0 for a sequence it cannot decode. The bytes
        // C3 A9, for example, give code E9 and length 2, and one byte E9 is written.
        const std::size_t length = charset::DecodeUtf8At(utf8, i, code);
        if (length == 0) {
            out += '?'; // not written by the ingest
            // Steps over a single byte, so that decoding resumes at the next one and the loop
            // cannot stall.
            ++i;
            continue;
        }
        if (code == 0xFFFD)
            out += '\0';
        else
            out += code <= 0xFF ? static_cast<char>(code) : '?'; // any other character
        i += length;
    }
    return out;
}

bool ArchiveTrace::Replay(std::int64_t id, const std::function<void(const Entry&)>& visit) {
    // Asked separately, so that a stored trace without any entries still returns true and only an
    // unknown id returns false.
    if (m_Store.Select("SELECT id FROM traces WHERE id = ?", {id}).empty())
        return false;
    std::vector<Placed> placed;

    // Indexes are kept rather than pointers, because placed moves its elements as it grows. They
    // hold only until the sort below, so fields, parameters and frames must be attached before it.
    std::map<std::int64_t, std::size_t> blocks; // block seq -> index in placed
    for (const SqlRow& r :
         m_Store.Select("SELECT seq, block, byte_offset, length, expected_length, line FROM "
                        "header_blocks WHERE trace_id = ? ORDER BY seq",
                        {id})) {
        Placed p;
        p.m_EntrySeq = Int(r[0]);
        p.m_Entry.kind = EntryKind::HeaderBlock;
        HeaderBlock& b = p.m_Entry.block;
        b.tag = Text(r[1]);
        b.offset = static_cast<std::uint64_t>(Int(r[2]));
        b.length = static_cast<std::uint64_t>(Int(r[3]));
        b.expectedLength = static_cast<std::uint64_t>(Int(r[4]));
        b.line = static_cast<std::uint64_t>(Int(r[5]));
        blocks[p.m_EntrySeq] = placed.size();
        placed.push_back(std::move(p));
    }
    for (const SqlRow& r : m_Store.Select("SELECT block_seq, name, value FROM header_fields "
                                          "WHERE trace_id = ? ORDER BY block_seq, field_seq",
                                          {id})) {
        const auto it = blocks.find(Int(r[0]));
        if (it != blocks.end())
            placed[it->second].m_Entry.block.attributes.push_back({Text(r[1]), Text(r[2])});
    }

    // What a CommandEnd entry needs, kept aside because the end is only sent once the walk below
    // finds where the command closes.
    struct CommandEnd {
        int m_Number = 0;
        bool m_Seen = false;
        std::uint64_t m_Offset = 0;
    };
    std::map<std::int64_t, CommandEnd> commands; // seq -> how it ends
    for (const SqlRow& r :
         m_Store.Select("SELECT seq, entry_seq, number, end_seen, byte_offset, end_offset "
                        "FROM commands WHERE trace_id = ? ORDER BY seq",
                        {id})) {
        Placed p;
        p.m_EntrySeq = Int(r[1]);
        // The command's own seq, the number that cards and contexts carry as command_seq; its
        // place in the file is entry_seq.
        p.m_CommandSeq = Int(r[0]);
        p.m_Entry.kind = EntryKind::CommandStart;
        p.m_Entry.command = static_cast<int>(Int(r[2]));
        p.m_Entry.offset = static_cast<std::uint64_t>(Int(r[4]));
        commands[Int(r[0])] = {p.m_Entry.command, Int(r[3]) != 0,
                               static_cast<std::uint64_t>(Int(r[5]))};
        placed.push_back(std::move(p));
    }

    std::map<std::int64_t, std::size_t> cards; // card seq -> index in placed
    for (const SqlRow& r :
         m_Store.Select("SELECT seq, entry_seq, command_seq, command, type, caller, recipient, "
                        "date_text, status, status2, byte_offset, line FROM cards "
                        "WHERE trace_id = ? ORDER BY seq",
                        {id})) {
        Placed p;
        p.m_EntrySeq = Int(r[1]);
        // NULL means outside any command. Int would turn it into 0, which could be taken for a
        // command's seq, so it becomes -1.
        p.m_CommandSeq = r[2] ? Int(r[2]) : -1;
        Entry& e = p.m_Entry;
        e.kind = EntryKind::Card;
        e.command = static_cast<int>(Int(r[3]));
        e.card.type = static_cast<int>(Int(r[4]));
        e.card.caller = Text(r[5]);
        e.card.recipient = Text(r[6]);
        e.card.dateHour = Text(r[7]);
        // A NULL status adds nothing, so the list ends up with zero, one or two texts.
        if (r[8])
            e.card.status.push_back(Text(r[8]));
        if (r[9])
            e.card.status.push_back(Text(r[9]));
        e.card.offset = static_cast<std::uint64_t>(Int(r[10]));
        e.card.line = static_cast<std::uint64_t>(Int(r[11]));
        cards[Int(r[0])] = placed.size();
        placed.push_back(std::move(p));
    }
    for (const SqlRow& r : m_Store.Select("SELECT card_seq, tag, number, list_index, value FROM "
                                          "parameters WHERE trace_id = ? ORDER BY card_seq, seq",
                                          {id})) {
        const auto it = cards.find(Int(r[0]));
        if (it == cards.end())
            continue;
        Parameter p;
        p.tag = Text(r[1]);
        p.number = r[2] ? static_cast<int>(Int(r[2])) : -1;
        // Only whether list_index is set matters here; the order of the list's values comes from
        // the ORDER BY.
        p.list = r[3].has_value();
        p.value = Text(r[4]);
        placed[it->second].m_Entry.card.parameters.push_back(std::move(p));
    }
    for (const SqlRow& r : m_Store.Select("SELECT card_seq, value FROM frames WHERE trace_id = ? "
                                          "ORDER BY card_seq, seq",
                                          {id})) {
        const auto it = cards.find(Int(r[0]));
        if (it != cards.end())
            placed[it->second].m_Entry.card.frames.push_back(Text(r[1]));
    }

    for (const SqlRow& r : m_Store.Select("SELECT entry_seq, command_seq, command, name, text, "
                                          "byte_offset, line FROM contexts WHERE trace_id = ? "
                                          "ORDER BY seq",
                                          {id})) {
        Placed p;
        p.m_EntrySeq = Int(r[0]);
        p.m_CommandSeq = r[1] ? Int(r[1]) : -1;
        p.m_Entry.kind = EntryKind::Context;
        p.m_Entry.command = static_cast<int>(Int(r[2]));
        p.m_Entry.context.name = Text(r[3]);
        p.m_Entry.context.text = Text(r[4]);
        p.m_Entry.context.offset = static_cast<std::uint64_t>(Int(r[5]));
        p.m_Entry.context.line = static_cast<std::uint64_t>(Int(r[6]));
        placed.push_back(std::move(p));
    }
    for (const SqlRow& r : m_Store.Select("SELECT entry_seq, kind, byte_offset, line, message "
                                          "FROM problems WHERE trace_id = ? ORDER BY seq",
                                          {id})) {
        Placed p;
        p.m_EntrySeq = Int(r[0]);
        p.m_Entry.kind = EntryKind::Problem;
        p.m_Entry.problem.kind = KindNamed(r[1].value_or(""));
        p.m_Entry.problem.offset = static_cast<std::uint64_t>(Int(r[2]));
        p.m_Entry.problem.line = static_cast<std::uint64_t>(Int(r[3]));
        p.m_Entry.problem.message = Text(r[4]);
        placed.push_back(std::move(p));
    }

    // Entries with equal numbers keep the order in which they were loaded: blocks, commands,
    // cards, contexts, problems.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed& a, const Placed& b) { return a.m_EntrySeq < b.m_EntrySeq; });
    // A command's end is an entry of its own in the reading, so it leaves a gap
    // in the entry numbers: the command ends in that gap. (It also ends where
    // the next command starts, where the first card or context outside it
    // comes, before the missing epilogue is told, and at the end.)
    std::int64_t open = -1;
    // The entry number expected next if nothing was left out. With a command at 5 and its card at
    // 6, it is 7; if the next entry is 8, number 7 was the command's end, which is sent before
    // entry 8.
    std::int64_t nextSeq = 0;
    // Sends the end of the open command and marks none as open. With no command open it does
    // nothing, so the walk may call it at every possible end.
    const auto close = [&] {
        if (open < 0)
            return;
        Entry end;
        end.kind = EntryKind::CommandEnd;
        end.command = commands[open].m_Number;
        end.endSeen = commands[open].m_Seen;
        end.offset = commands[open].m_Offset;
        visit(end);
        open = -1;
    };
    for (const Placed& p : placed) {
        const EntryKind kind = p.m_Entry.kind;
        const bool epilogue =
            kind == EntryKind::Problem && p.m_Entry.problem.kind == ProblemKind::MissingEpilogue;
        const bool gap = p.m_EntrySeq > nextSeq;
        nextSeq = p.m_EntrySeq + 1;
        // The kind is tested before the command numbers are compared, because header blocks and
        // problems keep the default -1 and would otherwise close a command they lie in.
        if (kind == EntryKind::CommandStart || epilogue || gap ||
            ((kind == EntryKind::Card || kind == EntryKind::Context) && p.m_CommandSeq != open))
            close();
        // Set only after close() has dealt with the previous command, whose number would otherwise
        // be lost.
        if (kind == EntryKind::CommandStart)
            open = p.m_CommandSeq;
        visit(p.m_Entry);
    }
    // A command that runs to the last entry has no later entry to close it.
    close();
    return true;
}

} // namespace sesmark::archive
