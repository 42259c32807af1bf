/// @file
/// Reading one stored trace, forward only, element by element: the header
/// blocks, commands, cards with their parameter lines by tag, frames, contexts,
/// and what is wrong with the file. The reader reads by the same rules as the
/// library's own replay, holds at most one element in memory and keeps no state
/// outside itself: any number of readers may run at once, in any threads, beside
/// a recording.
///
/// The catalogue of card classes (class name, label, rows) is the very table
/// the library records with.
///
/// Threads and ownership: one reader object is used by one thread at a time
/// (a reader per thread). Next copies the entry into the caller's Entry, which
/// the caller owns. The catalogue's rows and texts are constant data of the
/// library, valid while it is loaded, never released; they may be read from any
/// thread. Readers work the same before Attach and after Detach (sesmark/host.h):
/// they need no trace manager.
#pragma once

#include <sesmark/export.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sesmark {

/// One attribute of a header block. Texts are the trace's ISO-8859-1 bytes as
/// stored (no entity decoding).
struct Attribute {
    std::string name;  ///< the attribute's name ("VIN")
    std::string value; ///< its value as stored, blank padding included
};

/// One block of the INFO header, attributes by name in file order.
struct HeaderBlock {
    std::string tag;                   ///< "INFO_MEMO", "VERSION", "WORKPLACE", "CLIENT", "VEHICLE"
    std::vector<Attribute> attributes; ///< the block's attributes in file order
    std::uint64_t offset = 0;          ///< byte offset of '<'
    std::uint64_t length = 0;          ///< bytes up to and including "/>"
    std::uint64_t line = 0;            ///< line of '<', from 1
    /// The block's length when it is sound (the library rewrites the trace it
    /// records in place only at that length), in the file's own line ends:
    /// with CR LF, each of the block's lines is one byte longer. A block of a
    /// stored trace rewritten line by line with values wider than their fields
    /// (the point-of-sale record writes its values whole) is sound at the
    /// length its lines have with those values.
    std::uint64_t expectedLength = 0;
    /// The value of the attribute called name; nullptr when absent.
    SESMARK_API const std::string* Find(std::string_view name) const;
};

/// One parameter line (ATTRIBUT) of a card, by tag.
struct Parameter {
    std::string tag;   ///< the line's tag ("VIN", "KM", "DEFCODE")
    std::string value; ///< its value as stored
    int number = -1;   ///< attribute number when the card type's class defines the tag, else -1
    bool list = false; ///< list flag of that row
};

/// One card (CARD element): a screen the host showed, with its parameter lines
/// and its communication frames.
struct Card {
    int type = 0;                      ///< NAME attribute, as the library reads it
    std::string caller;                ///< CALLER attribute ("" when absent)
    std::string recipient;             ///< RECIPIENT attribute ("" when absent)
    std::string dateHour;              ///< DATE_HOUR attribute, as written ("24/12/2026 10:5:9")
    std::vector<std::string> status;   ///< every STATUS text in file order
    std::vector<Parameter> parameters; ///< every ATTRIBUT line except COMTRAME, file order
    std::vector<std::string> frames;   ///< every COMTRAME value, file order
    std::uint64_t offset = 0;          ///< byte offset of the card's '<'
    std::uint64_t line = 0;            ///< line of the card's '<', from 1
};

/// One context note (CONTEXT element): the two texts of StoreContexte.
struct Context {
    std::string name;         ///< the first text
    std::string text;         ///< the second text
    std::uint64_t offset = 0; ///< byte offset of the context's '<'
    std::uint64_t line = 0;   ///< line of the context's '<', from 1
};

/// What can be wrong with a trace, as a Problem entry reports it.
enum class ProblemKind {
    NotATrace,       ///< no root element: the file is no trace
    Unreadable,      ///< the file cannot be opened or read
    UnknownElement,  ///< a start tag that leads to no element (passed over)
    CutElement,      ///< an element cut by the end of the file
    MissingEpilogue, ///< the file ends without its closing root tag
    DepthLimit,      ///< nesting cut at the element reader's depth limit
    BlockLength,     ///< a header block of the wrong length
};
/// One thing wrong with the trace, where the reader met it.
struct Problem {
    ProblemKind kind = ProblemKind::Unreadable; ///< what is wrong
    std::uint64_t offset = 0;                   ///< byte offset where it was met
    std::uint64_t line = 0;                     ///< line where it was met, from 1
    std::string message;                        ///< an English sentence saying what is wrong
};
/// A short English name of a problem kind: "not a trace", "cut element", ...
SESMARK_API const char* ProblemKindName(ProblemKind kind);

/// The kind of an Entry: which of its members holds the entry.
enum class EntryKind {
    HeaderBlock,  ///< Entry::block
    CommandStart, ///< Entry::command: a command begins
    CommandEnd,   ///< Entry::command and Entry::endSeen: a command ends
    Card,         ///< Entry::card
    Frame,        ///< Entry::frame and Entry::frameIndex: one frame of the card before
    Context,      ///< Entry::context
    Problem,      ///< Entry::problem
};
/// One entry of the stream. Only the member of `kind` is meaningful.
/// A Card entry is followed by one Frame entry per frame of that card (frame = card.frames[i]).
struct Entry {
    EntryKind kind = EntryKind::Problem; ///< which member holds the entry
    /// CommandStart/CommandEnd: the command's number; Card/Context: the
    /// enclosing command (0 outside any).
    int command = 0;
    /// CommandEnd: the end tag was in the file (false: closed by the next
    /// command or the end of the file).
    bool endSeen = false;
    /// CommandStart/CommandEnd/Frame: byte offset of the tag ('<'), or of the
    /// file's end.
    std::uint64_t offset = 0;
    HeaderBlock block;          ///< HeaderBlock entries
    Card card;                  ///< Card entries
    std::size_t frameIndex = 0; ///< Frame entries: the frame's index in its card, from 0
    std::string frame;          ///< Frame entries: the frame's text
    Context context;            ///< Context entries
    Problem problem;            ///< Problem entries
};

/// Reads one stored trace forward, entry by entry (see the file's description).
class SESMARK_API TraceReader {
public:
    /// Opens the trace at path. Never throws; an unopenable file yields one
    /// Problem entry.
    explicit TraceReader(const std::string& path);
    ~TraceReader();
    TraceReader(const TraceReader&) = delete;
    TraceReader& operator=(const TraceReader&) = delete;
    /// Reads the next entry into out; false once the stream is done (after any
    /// final Problem).
    bool Next(Entry& out);
    /// The path given to the constructor.
    const std::string& Path() const;
    /// Bytes consumed so far (for progress).
    std::uint64_t Offset() const;
    /// The file's size when it was opened (0 when unreadable).
    std::uint64_t Size() const;
    /// True once a root element was found: the file is a trace.
    bool IsTrace() const;
    /// Whether a Card entry is followed by its Frame entries (the default). Off,
    /// a card's frames are in card.frames only, and the card is handed over
    /// without a copy: for readers that take the frames with their card.
    void SetFrameEntries(bool on);

private:
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
};

/// One row of a card class in the catalogue: an attribute number and its tag.
/// The catalogue is public and has one source: the table the library records
/// with.
struct CatalogueRow {
    int number;        ///< the attribute number (Store(3, number, ...))
    const char* tag;   ///< the tag of the parameter line ("VIN")
    bool list = false; ///< the row holds a list (one line per entry)
};
/// One card class of the catalogue: a card type, its parameter class and rows.
struct CardClass {
    int cardType;          ///< 1..20, 100..141
    const char* className; ///< "CTrPMenu", ...; "" for a card type without parameter (16)
    const char* label;     ///< short English label: "menu", "fault list", ...
    std::span<const CatalogueRow> rows; ///< the class's rows in their own order
};
/// Every card class of the catalogue, by card type.
SESMARK_API std::span<const CardClass> CardClasses();
/// The class of a card type; nullptr for an unknown type.
SESMARK_API const CardClass* FindCardClass(int cardType);
/// The row of cls with that tag; nullptr when it has none.
SESMARK_API const CatalogueRow* FindRow(const CardClass& cls, std::string_view tag);
/// The row of cls with that attribute number; nullptr when it has none.
SESMARK_API const CatalogueRow* FindRow(const CardClass& cls, int number);

} // namespace sesmark
