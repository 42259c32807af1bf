// The trace reader and the catalogue of the C interface: an opaque handle
// holding a TraceReader and its current entry, and accessors that copy one
// value of that entry out.
#include "capi/CText.h"

#include <sesmark/reader.h>
#include <sesmark/sesmark_c.h>

#include <memory>
#include <new>

using capi::Guard;
using capi::NewText;

// Each sesmark_reader_next overwrites the one entry held here. Texts from it are therefore handed
// out as copies, which stay valid after the next step and after the handle is closed.
struct sesmark_reader {
    explicit sesmark_reader(const std::string& path) : reader(path) {}
    sesmark::TraceReader reader;
    sesmark::Entry entry;
    // False before the first successful step and again after the end. The accessors test it before
    // reading entry, so stale fields from an earlier step are not reported.
    bool hasEntry = false;
};

namespace {

using sesmark::EntryKind;

// The current entry when it is of that kind, else null.
const sesmark::Entry* EntryOf(const sesmark_reader* r, EntryKind kind) {
    if (r == nullptr || !r->hasEntry || r->entry.kind != kind)
        return nullptr;
    return &r->entry;
}

// The pointer leads into the handle's entry and holds only until the next sesmark_reader_next, so
// it is used within a single accessor call.
const sesmark::Card* CardOf(const sesmark_reader* r) {
    const sesmark::Entry* e = EntryOf(r, EntryKind::Card);
    return e != nullptr ? &e->card : nullptr;
}

const sesmark::HeaderBlock* BlockOf(const sesmark_reader* r) {
    const sesmark::Entry* e = EntryOf(r, EntryKind::HeaderBlock);
    return e != nullptr ? &e->block : nullptr;
}

// A copy of a text reached through a pointer that may be null.
char* Copy(const std::string* text) {
    return text != nullptr ? NewText(*text) : nullptr;
}

// With four items, index 3 gives the address of the last and index 4 gives null. Since the index
// is unsigned, a negative number from C arrives as a huge one and fails the same test.
template <class T> const T* At(const std::vector<T>& items, std::size_t index) {
    return index < items.size() ? &items[index] : nullptr;
}

const sesmark::CardClass* ClassAt(std::size_t index) {
    const auto classes = sesmark::CardClasses();
    return index < classes.size() ? &classes[index] : nullptr;
}

// Checks the class first, then the row within that class, so either index may be out of range.
const sesmark::CatalogueRow* RowAt(std::size_t index, std::size_t row) {
    const sesmark::CardClass* cls = ClassAt(index);
    return cls != nullptr && row < cls->rows.size() ? &cls->rows[row] : nullptr;
}

} // namespace

extern "C" {

// Null covers both failures: nothrow new returns it when memory runs out, and Guard returns it
// when the constructor throws. In the second case the new expression has already released the
// memory.
sesmark_reader* sesmark_reader_open(const char* path) {
    return Guard<sesmark_reader*>(
        nullptr, [&] { return new (std::nothrow) sesmark_reader(capi::In(path)); });
}

void sesmark_reader_close(sesmark_reader* reader) {
    // Null is allowed, as delete ignores it. Copies handed out earlier are separate allocations
    // and still need sesmark_free.
    delete reader;
}

int sesmark_reader_next(sesmark_reader* reader) {
    if (reader == nullptr)
        return 0;
    // Assigning the result of Guard means that an exception also clears hasEntry, so a half-filled
    // entry cannot be read. To the caller it looks like the end of the file.
    reader->hasEntry = Guard(false, [&] { return reader->reader.Next(reader->entry); });
    return reader->hasEntry ? 1 : 0;
}

char* sesmark_reader_path(const sesmark_reader* reader) {
    return reader != nullptr ? NewText(reader->reader.Path()) : nullptr;
}

// Taken from the reader and not from the entry, so it answers before the first step and after the
// last one too. sesmark_entry_offset gives the place of the current entry.
uint64_t sesmark_reader_offset(const sesmark_reader* reader) {
    return reader != nullptr ? reader->reader.Offset() : 0;
}

uint64_t sesmark_reader_size(const sesmark_reader* reader) {
    return reader != nullptr ? reader->reader.Size() : 0;
}

int sesmark_reader_is_trace(const sesmark_reader* reader) {
    return reader != nullptr && reader->reader.IsTrace() ? 1 : 0;
}

int sesmark_entry_kind(const sesmark_reader* reader) {
    if (reader == nullptr || !reader->hasEntry)
        return SESMARK_ENTRY_NONE;
    // The value passes straight through, so EntryKind and the SESMARK_ENTRY_ constants must keep
    // the same numbering.
    return static_cast<int>(reader->entry.kind);
}

int sesmark_entry_command(const sesmark_reader* reader) {
    // Unlike most entry accessors, this one does not ask for a kind: it reports the command field
    // of whatever entry is current.
    return reader != nullptr && reader->hasEntry ? reader->entry.command : 0;
}

// 0 has two meanings, a command whose end was not seen and an entry that is not a CommandEnd, so
// the kind has to be checked first.
int sesmark_entry_end_seen(const sesmark_reader* reader) {
    const sesmark::Entry* e = EntryOf(reader, EntryKind::CommandEnd);
    return e != nullptr && e->endSeen ? 1 : 0;
}

uint64_t sesmark_entry_offset(const sesmark_reader* reader) {
    if (reader == nullptr || !reader->hasEntry)
        return 0;
    const sesmark::Entry& e = reader->entry;
    // Four kinds carry an offset in their own part of the entry. The others, such as CommandStart,
    // CommandEnd and Frame, use the entry's own field.
    switch (e.kind) {
    case EntryKind::HeaderBlock:
        return e.block.offset;
    case EntryKind::Card:
        return e.card.offset;
    case EntryKind::Context:
        return e.context.offset;
    case EntryKind::Problem:
        return e.problem.offset;
    default:
        return e.offset;
    }
}

uint64_t sesmark_entry_line(const sesmark_reader* reader) {
    if (reader == nullptr || !reader->hasEntry)
        return 0;
    const sesmark::Entry& e = reader->entry;
    switch (e.kind) {
    case EntryKind::HeaderBlock:
        return e.block.line;
    case EntryKind::Card:
        return e.card.line;
    case EntryKind::Context:
        return e.context.line;
    case EntryKind::Problem:
        return e.problem.line;
    default:
        // The remaining kinds have no line to report here, though sesmark_entry_offset does give
        // an offset for them.
        return 0;
    }
}

char* sesmark_block_tag(const sesmark_reader* reader) {
    const sesmark::HeaderBlock* b = BlockOf(reader);
    return b != nullptr ? NewText(b->tag) : nullptr;
}

// 0 is also the answer when the current entry is no header block, so a caller comparing this with
// the expected length should check the kind first.
uint64_t sesmark_block_length(const sesmark_reader* reader) {
    const sesmark::HeaderBlock* b = BlockOf(reader);
    return b != nullptr ? b->length : 0;
}

uint64_t sesmark_block_expected_length(const sesmark_reader* reader) {
    const sesmark::HeaderBlock* b = BlockOf(reader);
    return b != nullptr ? b->expectedLength : 0;
}

size_t sesmark_block_attribute_count(const sesmark_reader* reader) {
    const sesmark::HeaderBlock* b = BlockOf(reader);
    return b != nullptr ? b->attributes.size() : 0;
}

char* sesmark_block_attribute_name(const sesmark_reader* reader, size_t index) {
    const sesmark::HeaderBlock* b = BlockOf(reader);
    // A null block skips At, so a wrong kind and an index past the end both come out as null.
    const sesmark::Attribute* a = b != nullptr ? At(b->attributes, index) : nullptr;
    return a != nullptr ? NewText(a->name) : nullptr;
}

char* sesmark_block_attribute_value(const sesmark_reader* reader, size_t index) {
    const sesmark::HeaderBlock* b = BlockOf(reader);
    const sesmark::Attribute* a = b != nullptr ? At(b->attributes, index) : nullptr;
    return a != nullptr ? NewText(a->value) : nullptr;
}

char* sesmark_block_find(const sesmark_reader* reader, const char* name) {
    const sesmark::HeaderBlock* b = BlockOf(reader);
    if (b == nullptr || name == nullptr)
        return nullptr;
    // Copy turns a name that was not found into null. A failed allocation or an exception gives
    // null as well, so null alone does not prove the attribute is absent.
    return Guard<char*>(nullptr, [&] { return Copy(b->Find(name)); });
}

int sesmark_card_type(const sesmark_reader* reader) {
    const sesmark::Card* c = CardOf(reader);
    // 0 stands for no current card.
    return c != nullptr ? c->type : 0;
}

char* sesmark_card_caller(const sesmark_reader* reader) {
    const sesmark::Card* c = CardOf(reader);
    return c != nullptr ? NewText(c->caller) : nullptr;
}

char* sesmark_card_recipient(const sesmark_reader* reader) {
    const sesmark::Card* c = CardOf(reader);
    return c != nullptr ? NewText(c->recipient) : nullptr;
}

char* sesmark_card_date_hour(const sesmark_reader* reader) {
    const sesmark::Card* c = CardOf(reader);
    return c != nullptr ? NewText(c->dateHour) : nullptr;
}

// The bound for the index of sesmark_card_status. It is 0 when there is no card, so a loop from 0
// up to the count is correct without a test of the kind.
size_t sesmark_card_status_count(const sesmark_reader* reader) {
    const sesmark::Card* c = CardOf(reader);
    return c != nullptr ? c->status.size() : 0;
}

char* sesmark_card_status(const sesmark_reader* reader, size_t index) {
    const sesmark::Card* c = CardOf(reader);
    // At gives a pointer to the string or null, and Copy passes the null on.
    return c != nullptr ? Copy(At(c->status, index)) : nullptr;
}

size_t sesmark_card_parameter_count(const sesmark_reader* reader) {
    const sesmark::Card* c = CardOf(reader);
    return c != nullptr ? c->parameters.size() : 0;
}

char* sesmark_card_parameter_tag(const sesmark_reader* reader, size_t index) {
    const sesmark::Card* c = CardOf(reader);
    const sesmark::Parameter* p = c != nullptr ? At(c->parameters, index) : nullptr;
    return p != nullptr ? NewText(p->tag) : nullptr;
}

char* sesmark_card_parameter_value(const sesmark_reader* reader, size_t index) {
    const sesmark::Card* c = CardOf(reader);
    const sesmark::Parameter* p = c != nullptr ? At(c->parameters, index) : nullptr;
    return p != nullptr ? NewText(p->value) : nullptr;
}

// The answer for a missing parameter is -1, not 0 as in sesmark_card_type.
int sesmark_card_parameter_number(const sesmark_reader* reader, size_t index) {
    const sesmark::Card* c = CardOf(reader);
    const sesmark::Parameter* p = c != nullptr ? At(c->parameters, index) : nullptr;
    return p != nullptr ? p->number : -1;
}

int sesmark_card_parameter_list(const sesmark_reader* reader, size_t index) {
    const sesmark::Card* c = CardOf(reader);
    const sesmark::Parameter* p = c != nullptr ? At(c->parameters, index) : nullptr;
    // 0 covers a plain parameter and a missing one alike; the count tells them apart.
    return p != nullptr && p->list ? 1 : 0;
}

size_t sesmark_card_frame_count(const sesmark_reader* reader) {
    const sesmark::Card* c = CardOf(reader);
    return c != nullptr ? c->frames.size() : 0;
}

char* sesmark_card_frame(const sesmark_reader* reader, size_t index) {
    const sesmark::Card* c = CardOf(reader);
    return c != nullptr ? Copy(At(c->frames, index)) : nullptr;
}

size_t sesmark_frame_index(const sesmark_reader* reader) {
    const sesmark::Entry* e = EntryOf(reader, EntryKind::Frame);
    // Without a current frame the answer is 0 as well, so only the kind of the entry says whether
    // the index means anything.
    return e != nullptr ? e->frameIndex : 0;
}

// Reads the text of the current Frame entry. sesmark_card_frame reaches frames by index instead,
// and only while a Card is current.
char* sesmark_frame_text(const sesmark_reader* reader) {
    const sesmark::Entry* e = EntryOf(reader, EntryKind::Frame);
    return e != nullptr ? NewText(e->frame) : nullptr;
}

char* sesmark_context_name(const sesmark_reader* reader) {
    const sesmark::Entry* e = EntryOf(reader, EntryKind::Context);
    return e != nullptr ? NewText(e->context.name) : nullptr;
}

char* sesmark_context_text(const sesmark_reader* reader) {
    const sesmark::Entry* e = EntryOf(reader, EntryKind::Context);
    return e != nullptr ? NewText(e->context.text) : nullptr;
}

int sesmark_problem_kind(const sesmark_reader* reader) {
    const sesmark::Entry* e = EntryOf(reader, EntryKind::Problem);
    // Cast straight through, so ProblemKind and the SESMARK_PROBLEM_ constants must share their
    // numbers, which sesmark_problem_kind_name relies on in the other direction.
    return e != nullptr ? static_cast<int>(e->problem.kind) : 0;
}

char* sesmark_problem_message(const sesmark_reader* reader) {
    const sesmark::Entry* e = EntryOf(reader, EntryKind::Problem);
    return e != nullptr ? NewText(e->problem.message) : nullptr;
}

const char* sesmark_problem_kind_name(int kind) {
    // Any int can come from C, so the range is tested before the cast. The two constants have to
    // remain the lowest and highest kinds: one added outside them would get the empty name.
    if (kind < SESMARK_PROBLEM_NOT_A_TRACE || kind > SESMARK_PROBLEM_BLOCK_LENGTH)
        return "";
    return sesmark::ProblemKindName(static_cast<sesmark::ProblemKind>(kind));
}

size_t sesmark_card_class_count(void) {
    return sesmark::CardClasses().size();
}

int sesmark_card_class_type(size_t index) {
    const sesmark::CardClass* cls = ClassAt(index);
    return cls != nullptr ? cls->cardType : 0;
}

// The catalogue's own text, not a copy: it must not be passed to sesmark_free, unlike the char*
// results of the entry accessors. The label and the row tag follow the same rule.
const char* sesmark_card_class_name(size_t index) {
    const sesmark::CardClass* cls = ClassAt(index);
    return cls != nullptr ? cls->className : nullptr;
}

const char* sesmark_card_class_label(size_t index) {
    const sesmark::CardClass* cls = ClassAt(index);
    return cls != nullptr ? cls->label : nullptr;
}

size_t sesmark_card_class_row_count(size_t index) {
    const sesmark::CardClass* cls = ClassAt(index);
    return cls != nullptr ? cls->rows.size() : 0;
}

int sesmark_card_class_row_number(size_t index, size_t row) {
    const sesmark::CatalogueRow* r = RowAt(index, row);
    // Row numbers are catalogue values, not positions: row counts from 0 within the class, and
    // this returns the number stored there.
    return r != nullptr ? r->number : -1;
}

const char* sesmark_card_class_row_tag(size_t index, size_t row) {
    const sesmark::CatalogueRow* r = RowAt(index, row);
    return r != nullptr ? r->tag : nullptr;
}

int sesmark_card_class_row_list(size_t index, size_t row) {
    const sesmark::CatalogueRow* r = RowAt(index, row);
    return r != nullptr && r->list ? 1 : 0;
}

// Turns a card type into the index the sesmark_card_class_ functions take. The search is linear,
// and the first class of that type wins.
int sesmark_find_card_class(int cardType) {
    const auto classes = sesmark::CardClasses();
    for (std::size_t i = 0; i < classes.size(); ++i)
        if (classes[i].cardType == cardType)
            return static_cast<int>(i);
    // Passed on unchecked as a size_t index, -1 becomes the largest value, which ClassAt rejects,
    // so the class accessors answer 0 or null.
    return -1;
}

} // extern "C"
