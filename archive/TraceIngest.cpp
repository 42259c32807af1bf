/*
 * Turns the entries of one trace into table rows held in memory; it writes nothing to a database
 * itself. ReadFile pulls the entries from a TraceReader and hands them in file order to Add, which
 * passes header blocks and cards to their own methods and builds the other rows in place. The
 * order matters: the open command, the current card and the entry and frame counters carry the
 * link between a row and its parent from one call to the next. A card also yields fault or
 * download rows when its type asks for them. Finish adds the totals and dates and moves the rows
 * out, which ends the object's use.
 */
#include "TraceIngest.h"

#include "CardRoles.h"

#include "Latin1Utf8.h"
#include "TextTrim.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace sesmark::archive {

namespace {

std::string TrimRight(const std::string& text) {
    // The parameter does not hide the namespace of the same name: a lookup before :: considers
    // only namespaces, types and templates.
    return std::string(text::TrimRight(text, " \t"));
}

// Header values left empty by trimming become NULL in the trace row, while the header field row
// keeps the empty text.
OptText NonEmpty(const std::string& text) {
    if (text.empty())
        return std::nullopt;
    return text;
}

// Touches the bytes a to z only, so the multi-byte sequences of UTF-8 text, whose bytes are all
// 0x80 or above, come through whole, and the result does not depend on the locale.
std::string AsciiUpper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// A tag that never occurred, an index past the end of a shorter list and an empty entry all give
// nullopt, so callers can walk parallel lists of unequal length without checking each one.
OptText At(const std::map<std::string, std::vector<std::string>>& lists, const std::string& tag,
           std::size_t i) {
    const auto it = lists.find(tag);
    if (it == lists.end() || i >= it->second.size() || it->second[i].empty())
        return std::nullopt;
    return it->second[i];
}

std::size_t Count(const std::map<std::string, std::vector<std::string>>& lists,
                  const std::string& tag) {
    const auto it = lists.find(tag);
    return it == lists.end() ? 0 : it->second.size();
}

// The mileage when the text is a number (digits only, up to 18).
OptInt Mileage(const OptText& text) {
    // Eighteen digits at most stay below the 64-bit limit of about 9.2e18, so stoll cannot throw.
    // A sign, a blank or a decimal point makes the text no number.
    if (!text || text->empty() || text->size() > 18 ||
        text->find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoll(*text);
}

std::string UtcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    // gmtime_r fills the caller's own tm, where gmtime would share a static one between threads.
    gmtime_r(&now, &tm);
    char text[32];
    // The text takes 19 characters and its end mark, and has the same layout as IsoDate gives,
    // with no zone suffix.
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &tm);
    return text;
}

} // namespace

TraceIngest::TraceIngest(const std::string& path, std::int64_t size, const std::string& contentHash,
                         const std::string& indexedAt) {
    m_Rows.m_Where.m_Path = path;
    m_Rows.m_Where.m_AddedUtc = indexedAt;
    m_Rows.m_Trace.m_Size = size;
    m_Rows.m_Trace.m_ContentHash = contentHash;
    m_Rows.m_Trace.m_IndexedAtUtc = indexedAt;
}

std::string TraceIngest::ToUtf8(const std::string& latin1) {
    std::string out;
    out.reserve(latin1.size());
    // The unsigned type matters: with a signed char the bytes from 0x80 up would be negative.
    for (unsigned char c : latin1) {
        if (c == 0)
            out += "\xEF\xBF\xBD";
        else
            charset::AppendTraceCharAsUtf8(out, c); // 0x80-0x9F as Windows-1252 writes them
    }
    return out;
}

OptText TraceIngest::IsoDate(const std::string& dateHour) {
    // day / month / year blank hour : minute : second
    int parts[6] = {};
    const char separators[6] = {'/', '/', ' ', ':', ':', '\0'};
    const char* p = dateHour.data();
    const char* end = p + dateHour.size();
    // Only trailing blanks are dropped. A leading one fails the parse, as from_chars skips no
    // white space.
    while (end > p && end[-1] == ' ')
        --end;
    // Reads six numbers of up to four characters, each of the first five followed by its own
    // separator. "5/3/2007 9:7:3" gives 5, 3, 2007, 9, 7, 3 and so "2007-03-05T09:07:03".
    for (int i = 0; i < 6; ++i) {
        const auto [next, ec] = std::from_chars(p, end, parts[i]);
        if (ec != std::errc() || next == p || next - p > 4)
            return std::nullopt;
        p = next;
        if (i < 5) {
            if (p == end || *p != separators[i])
                return std::nullopt;
            ++p;
        }
    }
    // Text left over after the seconds makes the whole value no date, rather than being cut off.
    if (p != end)
        return std::nullopt;
    const int day = parts[0], month = parts[1], year = parts[2];
    if (day < 1 || day > 31 || month < 1 || month > 12 || year < 1900 || year > 9999 ||
        parts[3] > 23 || parts[4] > 59 || parts[5] > 59)
        return std::nullopt;
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day, parts[3],
                  parts[4], parts[5]);
    return std::string(text);
}

void TraceIngest::Add(const Entry& entry) {
    // Once a value was too long, later entries change nothing, so TooLong keeps describing the
    // first one.
    if (!m_TooLong.empty())
        return; // refused: the rest is not kept
    // Returns true and records the description when the size is over the limit; a value of exactly
    // kMaxValueBytes still passes. The text reads like "a value of DEFCODE of 70000000 bytes", and
    // ReadFile adds the position.
    const auto tooLong = [this](std::size_t size, const char* what, const std::string& tag = {}) {
        if (size <= kMaxValueBytes)
            return false;
        m_TooLong.assign(what).append(tag).append(" of ").append(std::to_string(size));
        m_TooLong.append(" bytes");
        return true;
    };
    // The sizes are checked before a row is built, so a refused entry leaves no partial rows
    // behind.
    if (entry.kind == EntryKind::Frame && tooLong(entry.frame.size(), "a frame"))
        return;
    if (entry.kind == EntryKind::Context &&
        tooLong(entry.context.text.size() + entry.context.name.size(), "a context text"))
        return;
    if (entry.kind == EntryKind::Card)
        for (const Parameter& p : entry.card.parameters)
            if (tooLong(p.value.size(), "a value of ", p.tag))
                return;
    switch (entry.kind) {
    case EntryKind::HeaderBlock:
        AddHeaderBlock(entry.block);
        break;
    case EntryKind::CommandStart: {
        CommandRow row;
        // The sequence number is also the row's index in m_Commands, which CommandEnd relies on to
        // find the row again. Command rows must therefore be neither removed nor reordered while
        // entries are being added.
        row.m_Seq = static_cast<std::int64_t>(m_Rows.m_Commands.size());
        row.m_EntrySeq = m_EntrySeq;
        row.m_Number = entry.command;
        row.m_Offset = static_cast<std::int64_t>(entry.offset);
        m_Rows.m_Commands.push_back(row);
        m_OpenCommand = row.m_Seq;
        break;
    }
    case EntryKind::CommandEnd:
        // An end with no command open changes no row, but it still takes an entry number below.
        if (m_OpenCommand) {
            CommandRow& open = m_Rows.m_Commands[static_cast<std::size_t>(*m_OpenCommand)];
            open.m_EndSeen = entry.endSeen;
            open.m_EndOffset = static_cast<std::int64_t>(entry.offset);
        }
        m_OpenCommand.reset();
        break;
    case EntryKind::Card:
        AddCard(entry);
        break;
    case EntryKind::Frame:
        // A frame goes to the latest card, even when other entries came between them. Before the
        // first card m_CurrentCard is -1 and the frame is dropped, as it would have no card row to
        // refer to.
        if (m_CurrentCard >= 0) {
            FrameRow row;
            row.m_CardSeq = m_CurrentCard;
            row.m_Seq = m_FrameSeq++;
            row.m_Value = ToUtf8(entry.frame);
            m_Rows.m_Frames.push_back(std::move(row));
        }
        return; // frames belong to their card: no entry number of their own
    case EntryKind::Context: {
        ContextRow row;
        row.m_Seq = static_cast<std::int64_t>(m_Rows.m_Contexts.size());
        row.m_EntrySeq = m_EntrySeq;
        row.m_CommandSeq = m_OpenCommand;
        row.m_Command = entry.command;
        row.m_Name = ToUtf8(entry.context.name);
        row.m_Text = ToUtf8(entry.context.text);
        row.m_Offset = static_cast<std::int64_t>(entry.context.offset);
        row.m_Line = static_cast<std::int64_t>(entry.context.line);
        m_Rows.m_Contexts.push_back(std::move(row));
        break;
    }
    case EntryKind::Problem: {
        ProblemRow row;
        row.m_Seq = static_cast<std::int64_t>(m_Rows.m_Problems.size());
        row.m_EntrySeq = m_EntrySeq;
        row.m_Kind = ProblemKindName(entry.problem.kind);
        row.m_Offset = static_cast<std::int64_t>(entry.problem.offset);
        row.m_Line = static_cast<std::int64_t>(entry.problem.line);
        row.m_Message = ToUtf8(entry.problem.message);
        m_Rows.m_Problems.push_back(std::move(row));
        break;
    }
    }
    // Reached by each kind but frames, so the entry numbers of header blocks, commands, cards,
    // contexts and problems share one sequence in file order. The cases above must read m_EntrySeq
    // before this step.
    ++m_EntrySeq;
}

void TraceIngest::AddHeaderBlock(const HeaderBlock& block) {
    TraceRow& t = m_Rows.m_Trace;
    HeaderBlockRow b;
    // The block takes the current entry number, and its fields repeat it as m_BlockSeq. This ties
    // them together even when two blocks have the same tag.
    b.m_Seq = m_EntrySeq;
    b.m_Block = ToUtf8(block.tag);
    b.m_Offset = static_cast<std::int64_t>(block.offset);
    b.m_Length = static_cast<std::int64_t>(block.length);
    b.m_ExpectedLength = static_cast<std::int64_t>(block.expectedLength);
    b.m_Line = static_cast<std::int64_t>(block.line);
    m_Rows.m_HeaderBlocks.push_back(std::move(b));
    std::int64_t fieldSeq = 0;
    for (const Attribute& a : block.attributes) {
        HeaderFieldRow row;
        row.m_BlockSeq = m_EntrySeq;
        row.m_FieldSeq = fieldSeq++;
        row.m_Block = ToUtf8(block.tag);
        row.m_Name = ToUtf8(a.name);
        row.m_Value = ToUtf8(TrimRight(a.value));
        // Copied out before the row is moved away at the end of the loop. A field that occurs
        // again overwrites the earlier value in the trace row, even with NULL, while both remain
        // as header field rows.
        const OptText value = NonEmpty(row.m_Value);
        // From here b is the raw tag; it hides the block row above, which has already been moved
        // into m_HeaderBlocks.
        const std::string& b = block.tag;
        const std::string& n = a.name;
        if (b == "VEHICLE") {
            if (n == "VIN") {
                t.m_Vin = value;
                t.m_VinKey = value ? OptText(AsciiUpper(*value)) : std::nullopt;
            } else if (n == "TYPE") {
                t.m_VehicleType = value;
            } else if (n == "DAM") {
                t.m_Dam = value;
            } else if (n == "KM") {
                t.m_Km = Mileage(value);
                // At most one of the two columns is filled: "125000" sets m_Km alone, "125 000"
                // sets m_KmText alone, and an empty value sets neither.
                t.m_KmText = t.m_Km ? std::nullopt : value;
            }
        } else if (b == "VERSION") {
            if (n == "VERSION_TRACE")
                t.m_VersionTrace = value;
            else if (n == "VERSION_CD")
                t.m_VersionCd = value;
        } else if (b == "WORKPLACE" && n == "TRADE_NAME") {
            t.m_TradeName = value;
        } else if (b == "INFO_MEMO") {
            if (n == "MEMO_PLACE")
                t.m_MemoPlace = value;
            else if (n == "DATE_HOUR")
                t.m_MemoDate = IsoDate(TrimRight(a.value));
        }
        m_Rows.m_HeaderFields.push_back(std::move(row));
    }
}

void TraceIngest::AddCard(const Entry& entry) {
    const Card& c = entry.card;
    CardRow card;
    // The card's index once it is pushed at the end. Parameters, faults and downloads are stored
    // before the card itself and refer to it by this number.
    card.m_Seq = static_cast<std::int64_t>(m_Rows.m_Cards.size());
    card.m_EntrySeq = m_EntrySeq;
    card.m_CommandSeq = m_OpenCommand;
    card.m_Command = entry.command;
    card.m_Type = c.type;
    if (const CardClass* cls = FindCardClass(c.type))
        card.m_Label = cls->label;
    card.m_Caller = ToUtf8(c.caller);
    card.m_Recipient = ToUtf8(c.recipient);
    card.m_DateText = ToUtf8(TrimRight(c.dateHour));
    card.m_Date = IsoDate(c.dateHour);
    // The library keeps the first STATUS as the first status and the last of
    // the others as the second.
    if (!c.status.empty())
        card.m_Status = ToUtf8(c.status.front());
    if (c.status.size() > 1)
        card.m_Status2 = ToUtf8(c.status.back());
    card.m_Offset = static_cast<std::int64_t>(c.offset);
    card.m_Line = static_cast<std::int64_t>(c.line);

    std::map<std::string, std::vector<std::string>> values; // every value by tag, file order
    std::int64_t seq = 0;
    for (const Parameter& p : c.parameters) {
        ParameterRow row;
        row.m_CardSeq = card.m_Seq;
        row.m_Seq = seq++;
        row.m_Tag = ToUtf8(p.tag);
        if (p.number >= 0)
            row.m_Number = p.number;
        // Must be fetched before the value is added: the size of the list so far is the value's
        // place in it, 0 for the first of a tag and 1 for the second.
        std::vector<std::string>& same = values[p.tag];
        if (p.list)
            row.m_ListIndex = static_cast<std::int64_t>(same.size());
        row.m_Value = ToUtf8(p.value);
        // Empty values are kept too. Leaving one out would shift the later entries and pair them
        // with the wrong fault or ECU in the parallel lists.
        same.push_back(row.m_Value);
        // The first ECU tag with a value wins; empty ones are passed over. The family below
        // follows the same rule.
        if (!card.m_Ecu && CardRoles::IsEcuTag(p.tag) && !row.m_Value.empty())
            card.m_Ecu = row.m_Value;
        if (!card.m_Family && CardRoles::IsFamilyTag(p.tag) && !row.m_Value.empty())
            card.m_Family = row.m_Value;
        m_Rows.m_Parameters.push_back(std::move(row));
    }
    // Runs after the parameter loop, because the fault and download rows need the complete lists
    // and copy the card's ECU, family and date.
    if (CardRoles::IsFaultList(c.type))
        AddFaults(card, values);
    if (CardRoles::IsDownload(c.type))
        AddDownloads(card, values);
    m_CurrentCard = card.m_Seq;
    // Frame numbers start again at 0 for each card.
    m_FrameSeq = 0;
    m_Rows.m_Cards.push_back(std::move(card));
}

void TraceIngest::AddFaults(const CardRow& card,
                            const std::map<std::string, std::vector<std::string>>& lists) {
    // The fault lists are parallel: entry i of each describes fault i.
    const std::size_t n = std::max(Count(lists, "DEFCODE"), Count(lists, "PCODE"));
    for (std::size_t i = 0; i < n; ++i) {
        FaultRow row;
        row.m_CardSeq = card.m_Seq;
        row.m_Seq = static_cast<std::int64_t>(i);
        row.m_Family = card.m_Family;
        row.m_Ecu = card.m_Ecu;
        row.m_Code = At(lists, "DEFCODE", i);
        row.m_Pcode = At(lists, "PCODE", i);
        row.m_Characteristic = At(lists, "DEFCARACT", i);
        row.m_Label = At(lists, "LIBELLE", i);
        row.m_Date = card.m_Date;
        m_Rows.m_Faults.push_back(std::move(row));
    }
}

void TraceIngest::AddDownloads(const CardRow& card,
                               const std::map<std::string, std::vector<std::string>>& lists) {
    if (CardRoles::IsMultipleDownload(static_cast<int>(card.m_Type))) {
        // One record per ECU: LFAM drives the parallel lists.
        const std::size_t n = Count(lists, "LFAM");
        for (std::size_t i = 0; i < n; ++i) {
            DownloadRow row;
            row.m_CardSeq = card.m_Seq;
            row.m_Seq = static_cast<std::int64_t>(i);
            row.m_Type = card.m_Type;
            row.m_Family = At(lists, "LFAM", i);
            row.m_Ecu = At(lists, "LCALC", i);
            row.m_Result = At(lists, "LRESULT", i);
            row.m_Date = card.m_Date;
            m_Rows.m_Downloads.push_back(std::move(row));
        }
        return;
    }
    DownloadRow row;
    row.m_CardSeq = card.m_Seq;
    row.m_Type = card.m_Type;
    row.m_Family = card.m_Family;
    row.m_Ecu = card.m_Ecu;
    // The map runs in tag order, not file order. When several result tags begin with a filled
    // value, the last in that order is kept.
    for (const auto& [tag, values] : lists)
        if (CardRoles::IsResultTag(tag) && !values.empty() && !values.front().empty())
            row.m_Result = values.front();
    row.m_Date = card.m_Date;
    m_Rows.m_Downloads.push_back(std::move(row));
}

TraceRows TraceIngest::Finish() {
    TraceRow& t = m_Rows.m_Trace;
    t.m_Commands = static_cast<std::int64_t>(m_Rows.m_Commands.size());
    t.m_Cards = static_cast<std::int64_t>(m_Rows.m_Cards.size());
    t.m_Frames = static_cast<std::int64_t>(m_Rows.m_Frames.size());
    t.m_Contexts = static_cast<std::int64_t>(m_Rows.m_Contexts.size());
    t.m_Problems = static_cast<std::int64_t>(m_Rows.m_Problems.size());
    for (const CardRow& c : m_Rows.m_Cards) {
        if (!c.m_Date)
            continue;
        // The dates are zero-padded with the year first, so comparing them as text puts the
        // earlier one first. Cards without a date have no part in the range.
        if (!t.m_FirstDate || *c.m_Date < *t.m_FirstDate)
            t.m_FirstDate = c.m_Date;
        if (!t.m_LastDate || *c.m_Date > *t.m_LastDate)
            t.m_LastDate = c.m_Date;
    }
    // Leaves m_Rows moved from, so Finish is called once, after the last Add.
    return std::move(m_Rows);
}

IngestOutcome TraceIngest::ReadFile(const std::string& path, const ContentHash& hash,
                                    TraceRows& rows, std::string& error) {
    TraceIngest ingest(path, hash.Size(), hash.Hex(), UtcNow());
    // The constructor does not take the modification time, so it is set here.
    ingest.m_Rows.m_Where.m_ModifiedUtc = hash.ModifiedUtc();
    TraceReader reader(path);
    Entry entry;
    while (reader.Next(entry)) {
        ingest.Add(entry);
        if (!ingest.TooLong().empty()) {
            // Returns before rows is assigned, so the caller's rows stay as they were. The shift
            // turns the limit back into MiB: 67108864 bytes print as 64.
            error = ingest.TooLong() + " at byte " + std::to_string(reader.Offset()) +
                    ", longer than the archive keeps (" + std::to_string(kMaxValueBytes >> 20) +
                    " MiB): not indexed";
            return IngestOutcome::TooLong;
        }
    }
    rows = ingest.Finish();
    if (rows.m_Problems.empty())
        return IngestOutcome::Clean;
    // The first problem in file order is the one reported, by its kind when it has no message, and
    // with a line prefix only when its line is above 0.
    const ProblemRow& first = rows.m_Problems.front();
    error = first.m_Message.empty() ? first.m_Kind : first.m_Message;
    if (first.m_Line > 0)
        error = "line " + std::to_string(first.m_Line) + ": " + error;
    if (!reader.IsTrace()) {
        // All problems are searched, as the unreadable one need not be the first. The rows are
        // already filled at this point, so callers must go by the outcome and not by whether rows
        // came back.
        for (const ProblemRow& p : rows.m_Problems)
            if (p.m_Kind == ProblemKindName(ProblemKind::Unreadable))
                return IngestOutcome::Unreadable;
        return IngestOutcome::NotATrace;
    }
    return IngestOutcome::Damaged;
}

} // namespace sesmark::archive
