// Reading one stored trace, forward only, element by element: the header
// blocks, commands, cards with their parameter lines by tag, frames, contexts,
// and what is wrong with the file. The reader reads by the same rules as the
// library's own replay, holds at most one element in memory and keeps no state
// outside itself: any number of readers may run at once, in any threads, beside
// a recording.
//
// The catalogue of card classes (class name, label, rows) is the very table
// the library records with.
//
// Threads and ownership: one reader object is used by one thread at a time
// (a reader per thread). Next copies the entry into the caller's Entry, which
// the caller owns. The catalogue's rows and texts are constant data of the
// library, valid while it is loaded, never released; they may be read from any
// thread. Readers work the same before Attach and after Detach (sesmark/host.h):
// they need no trace manager.
#pragma once

#include <sesmark/export.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sesmark {

// Texts are the trace's ISO-8859-1 bytes as stored (no entity decoding).
struct Attribute {
    std::string name;
    std::string value;
};

// One block of the INFO header, attributes by name in file order.
struct HeaderBlock {
    std::string tag; // "INFO_MEMO", "VERSION", "WORKPLACE", "CLIENT", "VEHICLE"
    std::vector<Attribute> attributes;
    std::uint64_t offset = 0; // byte offset of '<'
    std::uint64_t length = 0; // bytes up to and including "/>"
    std::uint64_t line = 0;   // line of '<', from 1
    // The block's length when it is sound (the library rewrites the trace it
    // records in place only at that length), in the file's own line ends: with
    // CR LF, each of the block's lines is one byte longer. A block of a stored
    // trace rewritten line by line with values wider than their fields (the
    // point-of-sale record writes its values whole) is sound at the length its
    // lines have with those values.
    std::uint64_t expectedLength = 0;
    SESMARK_API const std::string* Find(std::string_view name) const; // nullptr when absent
};

struct Parameter {
    std::string tag;
    std::string value;
    int number = -1;   // attribute number when the card type's class defines the tag, else -1
    bool list = false; // list flag of that row
};

struct Card {
    int type = 0; // NAME attribute, as the library reads it
    std::string caller, recipient, dateHour;
    std::vector<std::string> status;   // every STATUS text in file order
    std::vector<Parameter> parameters; // every ATTRIBUT line except COMTRAME, file order
    std::vector<std::string> frames;   // every COMTRAME value, file order
    std::uint64_t offset = 0;
    std::uint64_t line = 0;
};

struct Context {
    std::string name;
    std::string text;
    std::uint64_t offset = 0;
    std::uint64_t line = 0;
};

enum class ProblemKind {
    NotATrace,       // no root element: the file is no trace
    Unreadable,      // the file cannot be opened or read
    UnknownElement,  // a start tag that leads to no element (passed over)
    CutElement,      // an element cut by the end of the file
    MissingEpilogue, // the file ends without its closing root tag
    DepthLimit,      // nesting cut at the element reader's depth limit
    BlockLength,     // a header block of the wrong length
};
struct Problem {
    ProblemKind kind = ProblemKind::Unreadable;
    std::uint64_t offset = 0;
    std::uint64_t line = 0;
    std::string message;
};
// A short English name of a problem kind: "not a trace", "cut element", ...
SESMARK_API const char* ProblemKindName(ProblemKind kind);

enum class EntryKind { HeaderBlock, CommandStart, CommandEnd, Card, Frame, Context, Problem };
// One entry of the stream. Only the member of `kind` is meaningful.
// A Card entry is followed by one Frame entry per frame of that card (frame = card.frames[i]).
struct Entry {
    EntryKind kind = EntryKind::Problem;
    int command = 0; // CommandStart/CommandEnd: number; also the enclosing command of a
                     // Card/Context (0 outside)
    bool endSeen =
        false; // CommandEnd: the end tag was in the file (false: closed by the next command or EOF)
    std::uint64_t offset =
        0; // CommandStart/CommandEnd/Frame: byte offset of the tag ('<'), or of the file's end
    HeaderBlock block;
    Card card;
    std::size_t frameIndex = 0;
    std::string frame; // Frame entries
    Context context;
    Problem problem;
};

class SESMARK_API TraceReader {
public:
    explicit TraceReader(
        const std::string& path); // never throws; an unopenable file yields one Problem entry
    ~TraceReader();
    TraceReader(const TraceReader&) = delete;
    TraceReader& operator=(const TraceReader&) = delete;
    bool Next(Entry& out); // false once the stream is done (after any final Problem)
    const std::string& Path() const;
    std::uint64_t Offset() const; // bytes consumed so far (for progress)
    std::uint64_t Size() const;   // the file's size when it was opened (0 when unreadable)
    // True once a root element was found: the file is a trace.
    bool IsTrace() const;
    // Whether a Card entry is followed by its Frame entries (the default). Off,
    // a card's frames are in card.frames only, and the card is handed over
    // without a copy: for readers that take the frames with their card.
    void SetFrameEntries(bool on);

private:
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
};

// The catalogue, public: one source, the table the library records with.
struct CatalogueRow {
    int number;
    const char* tag;
    bool list = false;
};
struct CardClass {
    int cardType;          // 1..20, 100..141
    const char* className; // "CTrPMenu", ...; "" for a card type without parameter (16)
    const char* label;     // short English label: "menu", "fault list", ...
    std::span<const CatalogueRow> rows;
};
SESMARK_API std::span<const CardClass> CardClasses();
SESMARK_API const CardClass* FindCardClass(int cardType); // nullptr for an unknown type
SESMARK_API const CatalogueRow* FindRow(const CardClass& cls, std::string_view tag);
SESMARK_API const CatalogueRow* FindRow(const CardClass& cls, int number);

} // namespace sesmark
