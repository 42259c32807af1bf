// The public trace reader: the library's tag scan and element reader on a
// stream of its own. It steps to each element exactly as the library's loaders
// do (CTrFileReader.cpp, the loaders of the elements), so that what it yields
// is what a replay reads; it keeps the raw parsed texts where a loader would
// keep only what its element class knows.
#include <sesmark/reader.h>

#include "TrManage/CTrCard.h"
#include "TrManage/CTrCmd.h"
#include "TrManage/CTrTableInfo.h"
#include "TrManage/CXMLElt.h"
#include "TrManage/InfoBlocks.h"
#include "TrManage/TagScan.h"
#include "TrManage/TraceDecoder.h"
#include "TrManage/TraceTags.h"
#include "platform/Text.h"
#include "platform/TraceStream.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>

namespace sesmark {

using namespace std::string_view_literals;

namespace {

// The layout of each header block, by element kind.
const InfoLayout* LayoutOfKind(int kind) {
    InfoBlockIndex index;
    return InfoBlocks::IndexOfKind(kind, index) ? &InfoBlocks::Layout(index) : nullptr;
}

bool IsBlankOrNul(int c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0';
}

std::string Printable(const std::string& tag) {
    std::string shown;
    for (const char c : tag) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) {
            static const char kHex[] = "0123456789abcdef";
            shown += "\\x";
            shown += kHex[u >> 4];
            shown += kHex[u & 15];
        } else {
            shown += c;
        }
    }
    return shown;
}

// The length of a block rewritten line by line in a stored trace with its
// values whole, as the point-of-sale record writes the workplace lines: the
// layout's lines in order, each value at least as wide as its field and never
// cut (wider values, and the post-office box, dialling prefix and country
// filled, make the block longer than the recorder writes it). 0 when the
// layout's blocks are not rewritten so, when the attributes are not those
// lines or when no value is wider than its field: the layout's own length then
// holds. Such a block is whole; only the recording, which is never rewritten
// that way, is rewritten in place.
std::uint64_t RewrittenLength(const InfoLayout& layout, const std::vector<Attribute>& attributes,
                              std::uint64_t lineEnd) {
    if (!layout.rewrittenWhole || attributes.size() != layout.lines.size() || lineEnd == 0)
        return 0;
    std::uint64_t length = 2; // "/>"
    bool wider = false;
    for (std::size_t i = 0; i < attributes.size(); ++i) {
        const InfoLine& line = layout.lines[i];
        const std::size_t width = static_cast<std::size_t>(line.width);
        const std::string& value = attributes[i].value;
        if (attributes[i].name != line.name || value.size() < width)
            return 0;
        wider = wider || value.size() > width;
        // lead, name, '="', the value, '"', the line end
        length += std::strlen(line.lead) + std::strlen(line.name) + 2 + value.size() + 1 + lineEnd;
    }
    return wider ? length : 0;
}

} // namespace

const std::string* HeaderBlock::Find(std::string_view name) const {
    for (const Attribute& attribute : attributes)
        if (attribute.name == name)
            return &attribute.value;
    return nullptr;
}

const char* ProblemKindName(ProblemKind kind) {
    switch (kind) {
    case ProblemKind::NotATrace:
        return "not a trace";
    case ProblemKind::Unreadable:
        return "unreadable";
    case ProblemKind::UnknownElement:
        return "unknown element";
    case ProblemKind::CutElement:
        return "cut element";
    case ProblemKind::MissingEpilogue:
        return "missing epilogue";
    case ProblemKind::DepthLimit:
        return "depth limit";
    case ProblemKind::BlockLength:
        return "block length";
    }
    return "problem";
}

namespace {

// The reader's state and steps; in an unnamed namespace so that none of it
// is exported with the public class.
struct ReaderState {
    explicit ReaderState(const std::string& p) : path(p) {}

    std::string path;
    // Lines are counted by the stream as its bytes pass; an element's line is
    // asked for before the element is parsed, while its start is still held.
    TraceStream stream;
    // The one decoder of the elements, with the parse state of every tree
    // this reader parses.
    TraceDecoder decoder;
    // An unknown element is read into this root and thrown away.
    CXMLElt root{&stream, 0, decoder.ParseState()};
    CXMLElt& FreshRoot() {
        root.Reset();
        return root;
    }
    std::uint64_t size = 0;
    bool started = false;
    bool done = false;
    bool rootSeen = false;
    bool epilogueSeen = false;
    bool commandOpen = false;
    int command = 0;
    std::string tag;

    // The card last read, handed out with its Card entry (ahead of the queue
    // when cardReady) and then frame by frame; decoded by the library's card
    // decoder, into the room the record keeps from card to card.
    CardRecord record;
    Card& card = record.card;
    ContextRecord context; // the context being read
    bool cardReady = false;
    bool cardPending = false;
    bool frameEntries = true;
    std::size_t nextFrame = 0;
    std::size_t frameCount = 0;
    std::deque<Entry> queue;

    bool Next(Entry& out);
    void Produce();
    void Start();
    void Finish(std::uint64_t endOffset);
    void AddProblem(ProblemKind kind, std::uint64_t offset, std::string message);
    void ParseChecks(std::uint64_t offset, const char* what);
    std::uint64_t TagOffset() const;

    void ReadCard(std::uint64_t offset);
    void ReadContext(std::uint64_t offset);
    void ReadBlock(const TraceTag& row, std::uint64_t offset);
    void ReadCommand(std::uint64_t offset);
    void SkipUnknown(std::uint64_t offset);
};

} // namespace

struct TraceReader::Impl : ReaderState {
    using ReaderState::ReaderState;
};

void ReaderState::AddProblem(ProblemKind kind, std::uint64_t offset, std::string message) {
    Entry& entry = queue.emplace_back();
    entry.kind = EntryKind::Problem;
    entry.command = command;
    entry.offset = offset;
    entry.problem.kind = kind;
    entry.problem.offset = offset;
    entry.problem.line = stream.LineAt(static_cast<long>(offset));
    entry.problem.message = std::move(message);
}

std::uint64_t ReaderState::TagOffset() const {
    // The scan stands after the tag and the blank that ended it, or after its ">".
    const std::uint64_t back = tag.size() + (!tag.empty() && tag.back() == '>' ? 0 : 1);
    const std::uint64_t at = static_cast<std::uint64_t>(stream.Tell());
    return at > back ? at - back : 0;
}

// What the element reader met while parsing the element at offset.
void ReaderState::ParseChecks(std::uint64_t offset, const char* what) {
    if (decoder.TakeDepthLimitMet())
        AddProblem(ProblemKind::DepthLimit, offset,
                   std::string(what) + " nests deeper than " + std::to_string(CXMLElt::kMaxLevel) +
                       " levels: the deeper elements are read into the one above");
    if (stream.TakeEndMet())
        AddProblem(ProblemKind::CutElement, offset,
                   std::string(what) + " cut by the end of the file");
}

void ReaderState::Start() {
    started = true;
    FileInfo info;
    if (!Env::Current().Info(path, info, true) || !stream.Open(path, TraceStream::kRead)) {
        AddProblem(ProblemKind::Unreadable, 0,
                   std::string("cannot open the file: ") + std::strerror(errno));
        done = true;
        return;
    }
    if (info.kind == FileInfo::Kind::kDirectory) {
        AddProblem(ProblemKind::Unreadable, 0, "a directory, not a trace file");
        done = true;
        return;
    }
    size = info.size;
    // Before the root: the prolog and the document type are passed over.
    while (!rootSeen) {
        if (!ScanTagText(stream, tag)) {
            if (stream.ReadFailed())
                AddProblem(ProblemKind::Unreadable, static_cast<std::uint64_t>(stream.Tell()),
                           "read error");
            AddProblem(ProblemKind::NotATrace, 0, "no root element <SESMARK>");
            done = true;
            return;
        }
        if (tag == "<SESMARK>")
            rootSeen = true;
    }
    stream.TakeEndMet();
}

void ReaderState::Finish(std::uint64_t endOffset) {
    // The open command ends first, so that the stream of a damaged file ends
    // with its problems.
    const std::uint64_t cutAt = TagOffset() + 1;
    if (commandOpen) {
        Entry& end = queue.emplace_back();
        end.kind = EntryKind::CommandEnd;
        end.command = command;
        end.endSeen = false;
        end.offset = endOffset;
        commandOpen = false;
        command = 0;
    }
    if (!tag.empty())
        AddProblem(ProblemKind::CutElement, cutAt,
                   "tag " + Printable(tag) + " cut by the end of the file");
    if (stream.ReadFailed())
        AddProblem(ProblemKind::Unreadable, endOffset, "read error");
    if (!epilogueSeen)
        AddProblem(ProblemKind::MissingEpilogue, endOffset,
                   "no epilogue </SESMARK> at the end (the session did not end)");
    done = true;
}

void ReaderState::ReadCard(std::uint64_t offset) {
    const long reached = stream.Tell();
    stream.Back(static_cast<long>(tag.size()) + 1); // to the "<", as the card loader stands
    const std::uint64_t line = stream.LineAt(static_cast<long>(offset));
    decoder.Decode(stream, record);
    card.offset = offset;
    card.line = line;
    if (stream.Tell() < reached)
        stream.Seek(reached);

    // The card's entry comes first: nothing is queued while an element is read.
    cardReady = true;
    ParseChecks(offset, "card");
}

void ReaderState::ReadContext(std::uint64_t offset) {
    const long reached = stream.Tell();
    const std::uint64_t line = stream.LineAt(static_cast<long>(offset));
    Entry& entry = queue.emplace_back();
    entry.kind = EntryKind::Context;
    entry.command = command;
    entry.offset = offset;
    entry.context.offset = offset;
    entry.context.line = line;
    decoder.DecodeContext(stream, context);
    entry.context.name = std::move(context.name);
    entry.context.text = std::move(context.text);
    if (stream.Tell() < reached)
        stream.Seek(reached);
    ParseChecks(offset, "context");
}

void ReaderState::ReadBlock(const TraceTag& row, std::uint64_t offset) {
    const InfoLayout& layout = *LayoutOfKind(row.kind);
    const long reached = stream.Tell();
    const std::uint64_t line = stream.LineAt(static_cast<long>(offset));

    Entry& entry = queue.emplace_back();
    entry.kind = EntryKind::HeaderBlock;
    entry.command = command;
    entry.offset = offset;
    HeaderBlock& block = entry.block;
    block.tag = layout.element;
    block.offset = offset;
    block.line = line;
    block.expectedLength = layout.TextLength() - 1; // without the line feed after "/>"
    decoder.DecodeBlock(stream, layout.stepBack, layout.element, block.attributes);
    const bool cut = stream.TakeEndMet();

    // The parse stops behind the blanks that follow "/>": the block ends at the
    // last byte before them, and the first of them must be its line feed.
    const long after = stream.Tell();
    long end = after;
    while (end > static_cast<long>(offset)) {
        stream.Seek(end - 1);
        if (!IsBlankOrNul(stream.Get()))
            break;
        --end;
    }
    // A trace whose lines end in CR LF (as an editor or a file transfer from
    // Windows leaves it) is whole too: each line of a block is one byte
    // longer. The library rewrites a block in place only in the trace it
    // records, which it writes with line feeds; the rewriters of stored
    // traces keep each line's own end.
    std::uint64_t lineEnd = 0; // the bytes of the line end after "/>", 0: none
    if (end < after) {
        stream.Seek(end);
        const int first = stream.Get();
        if (first == '\n')
            lineEnd = 1;
        else if (first == '\r' && stream.Get() == '\n')
            lineEnd = 2;
    }
    if (lineEnd == 2)
        block.expectedLength += layout.lines.size();
    if (const std::uint64_t rewritten = RewrittenLength(layout, block.attributes, lineEnd))
        block.expectedLength = rewritten;
    stream.TakeEndMet();
    stream.Seek(std::max(after, reached));
    block.length = static_cast<std::uint64_t>(end) - offset;

    ParseChecks(offset, "header block");
    if (cut)
        AddProblem(ProblemKind::CutElement, offset,
                   "header block " + block.tag + " cut by the end of the file");
    else if (block.length != block.expectedLength || lineEnd == 0)
        AddProblem(ProblemKind::BlockLength, offset,
                   "header block " + block.tag + " is " + std::to_string(block.length + lineEnd) +
                       " characters long, not " +
                       std::to_string(block.expectedLength + std::max<std::uint64_t>(lineEnd, 1)) +
                       " (an in-place rewrite would damage the file)");
}

void ReaderState::ReadCommand(std::uint64_t offset) {
    // As the trace reader loads a command: its start tag only, then the stream
    // goes on just past the start tag's ">".
    long pastStartTag;
    {
        int c;
        while ((c = stream.Get()) >= 0 && c != '>') {
        }
        pastStartTag = stream.Tell();
    }
    const bool cut = stream.TakeEndMet();
    stream.Seek(static_cast<long>(offset));
    CTrCmd element;
    element.LoadWith(decoder, stream);
    stream.Seek(pastStartTag);
    stream.TakeEndMet();

    if (commandOpen) {
        Entry& end = queue.emplace_back();
        end.kind = EntryKind::CommandEnd;
        end.command = command;
        end.endSeen = false;
        end.offset = offset;
    }
    command = element.GetCommand();
    commandOpen = true;
    Entry& entry = queue.emplace_back();
    entry.kind = EntryKind::CommandStart;
    entry.command = command;
    entry.offset = offset;
    if (cut)
        AddProblem(ProblemKind::CutElement, offset, "command cut by the end of the file");
}

void ReaderState::SkipUnknown(std::uint64_t offset) {
    AddProblem(ProblemKind::UnknownElement, offset,
               "unknown element " + Printable(tag) + " (passed over)");
    // Parsed whole and thrown away, as the library's reader passes over it.
    const long reached = stream.Tell();
    stream.Back(static_cast<long>(tag.size()) + 1);
    CXMLElt& element = FreshRoot();
    element.Parse(tag.substr(1));
    element.DeleteTree();
    if (stream.Tell() < reached)
        stream.Seek(reached);
    ParseChecks(offset, "unknown element");
}

void ReaderState::Produce() {
    if (!started) {
        Start();
        if (done)
            return;
    }
    for (;;) {
        if (!ScanTagText(stream, tag)) {
            Finish(static_cast<std::uint64_t>(stream.Tell()));
            return;
        }
        if (tag == "</SESMARK>") {
            // Only blanks may follow the epilogue: after anything else it is
            // not the end of the file, and the file is not a whole trace.
            epilogueSeen = true;
            for (int c; (c = stream.Get()) >= 0;) {
                if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
                    continue;
                stream.Back(1);
                epilogueSeen = false;
                break;
            }
            continue;
        }
        if (tag == "</COMMAND>") {
            if (!commandOpen)
                continue; // a stray end tag, passed over as the library does
            Entry& end = queue.emplace_back();
            end.kind = EntryKind::CommandEnd;
            end.command = command;
            end.endSeen = true;
            end.offset = TagOffset();
            commandOpen = false;
            command = 0;
            return;
        }
        // A blank or ">" between elements, and the tags passed over.
        if (tag.empty() || tag[0] != '<' || IsPassedOverTag(tag))
            continue;
        epilogueSeen = false; // something follows the closing root tag
        const std::uint64_t offset = TagOffset();
        stream.TakeEndMet();
        decoder.TakeDepthLimitMet();
        const TraceTag* row = FindTraceTag(tag);
        if (row == nullptr) {
            SkipUnknown(offset);
            return;
        }
        switch (row->kind) {
        case 1:
            ReadCommand(offset);
            return;
        case 2:
            ReadCard(offset);
            return;
        case 5:
            ReadContext(offset);
            return;
        default:
            ReadBlock(*row, offset);
            return;
        }
    }
}

bool ReaderState::Next(Entry& out) {
    for (;;) {
        if (cardPending && nextFrame < frameCount) {
            out.kind = EntryKind::Frame;
            out.command = command;
            out.offset = card.offset;
            out.frameIndex = nextFrame;
            // Handed out once: exchanged, so that the caller's last frame
            // leaves its room to the next card read, and nothing is allocated.
            out.frame.swap(card.frames[nextFrame]);
            ++nextFrame;
            return true;
        }
        cardPending = false;
        if (cardReady) {
            cardReady = false;
            out.kind = EntryKind::Card;
            out.command = command;
            out.endSeen = false;
            out.offset = card.offset;
            if (!frameEntries) {
                // The next card is read into what the caller held.
                std::swap(out.card, card);
                return true;
            }
            out.card = card;
            cardPending = true;
            nextFrame = 0;
            frameCount = card.frames.size();
            return true;
        }
        if (!queue.empty()) {
            Entry& front = queue.front();
            out.kind = front.kind;
            out.command = front.command;
            out.endSeen = front.endSeen;
            out.offset = front.offset;
            switch (front.kind) {
            case EntryKind::HeaderBlock:
                out.block = std::move(front.block);
                break;
            case EntryKind::Context:
                out.context = std::move(front.context);
                break;
            case EntryKind::Problem:
                out.problem = std::move(front.problem);
                break;
            default:
                break;
            }
            queue.pop_front();
            return true;
        }
        if (done)
            return false;
        Produce();
    }
}

TraceReader::TraceReader(const std::string& path) {
    try {
        m_Impl = std::make_unique<Impl>(path);
    } catch (...) {
        m_Impl.reset();
    }
}

TraceReader::~TraceReader() = default;

bool TraceReader::Next(Entry& out) {
    if (!m_Impl)
        return false;
    try {
        return m_Impl->Next(out);
    } catch (const std::exception& error) {
        // Out of memory on a huge element: the stream ends with what happened.
        m_Impl->queue.clear();
        m_Impl->cardReady = false;
        m_Impl->cardPending = false;
        m_Impl->done = true;
        out.kind = EntryKind::Problem;
        out.problem.kind = ProblemKind::Unreadable;
        out.problem.offset = static_cast<std::uint64_t>(m_Impl->stream.Tell());
        out.problem.line = 0;
        out.problem.message = std::string("reading stopped: ") + error.what();
        return true;
    }
}

const std::string& TraceReader::Path() const {
    static const std::string kNone;
    return m_Impl ? m_Impl->path : kNone;
}

std::uint64_t TraceReader::Offset() const {
    return m_Impl ? static_cast<std::uint64_t>(m_Impl->stream.Tell()) : 0;
}

std::uint64_t TraceReader::Size() const {
    return m_Impl ? m_Impl->size : 0;
}

void TraceReader::SetFrameEntries(bool on) {
    if (m_Impl)
        m_Impl->frameEntries = on;
}

bool TraceReader::IsTrace() const {
    return m_Impl && m_Impl->rootSeen;
}

} // namespace sesmark
