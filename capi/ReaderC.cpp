// The trace reader and the catalogue of the C interface: an opaque handle
// holding a TraceReader and its current entry, and accessors that copy one
// text of that entry out or lend it (the _view forms), both finding the text
// the same way.
#include "capi/CText.h"

#include <sesmark/reader.h>
#include <sesmark/sesmark_c.h>

#include <memory>
#include <new>

using capi::Guard;
using capi::NewText;

// One entry is kept and refilled by sesmark_reader_next, so a text lent from it lasts only until
// the next step. hasEntry starts false: before the first step the entry accessors answer as if
// there were nothing.
struct sesmark_reader {
    explicit sesmark_reader(const std::string& path) : reader(path) {}
    sesmark::TraceReader reader;
    sesmark::Entry entry;
    bool hasEntry = false;
};

namespace {

using sesmark::EntryKind;

// The current entry when it is of that kind, else null.
const sesmark::Entry* EntryOf(const sesmark_reader* r, EntryKind kind) {
    // hasEntry is tested before the kind because the entry object outlives a step that brought
    // nothing, and its kind then says nothing about a current entry. The accessors for one kind's
    // content rely on this test, so asking a frame for its card gives null and not a leftover of
    // an earlier card.
    if (r == nullptr || !r->hasEntry || r->entry.kind != kind)
        return nullptr;
    return &r->entry;
}

// Card accessors start here, so a null reader, no current entry and an entry of another kind all
// look the same to them.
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
    // Null thus means that the text is absent or that memory ran out; a text that is present but
    // empty comes back as a new empty string. NewText is noexcept, which is why the copying
    // accessors call this without a Guard.
    return text != nullptr ? NewText(*text) : nullptr;
}

// The text itself, lent: valid while the entry (or the reader) holds it.
const char* Lend(const std::string* text, size_t* length) {
    // The length is written even when there is no text, so the caller never reads a stale one. An
    // absent text gives null and 0, an empty one a non-null pointer and 0: only the pointer tells
    // them apart.
    if (length != nullptr)
        *length = text != nullptr ? text->size() : 0;
    return text != nullptr ? text->c_str() : nullptr;
}

// Gives the element's address, or null past the end: of three items, index 2 is the last and index
// 3 gives null. The index is unsigned, so a negative number from a C caller turns into a huge one
// and fails the same test. The address holds only while the vector is left unchanged.
template <class T> const T* At(const std::vector<T>& items, std::size_t index) {
    return index < items.size() ? &items[index] : nullptr;
}

// Each text of the current entry, found once for the accessor that copies
// it and the one that lends it; null when the entry has no such text.
const std::string* BlockTag(const sesmark_reader* r) {
    const sesmark::HeaderBlock* b = BlockOf(r);
    return b != nullptr ? &b->tag : nullptr;
}

// Name and value are both reached through this one lookup, so the same index gives the two halves
// of one attribute.
const sesmark::Attribute* BlockAttribute(const sesmark_reader* r, size_t index) {
    const sesmark::HeaderBlock* b = BlockOf(r);
    return b != nullptr ? At(b->attributes, index) : nullptr;
}

const std::string* BlockAttributeName(const sesmark_reader* r, size_t index) {
    const sesmark::Attribute* a = BlockAttribute(r, index);
    return a != nullptr ? &a->name : nullptr;
}

const std::string* BlockAttributeValue(const sesmark_reader* r, size_t index) {
    const sesmark::Attribute* a = BlockAttribute(r, index);
    return a != nullptr ? &a->value : nullptr;
}

const std::string* BlockFind(const sesmark_reader* r, const char* name) {
    const sesmark::HeaderBlock* b = BlockOf(r);
    // A null name is stopped here and gives the same null as an entry that is not a header block.
    return b != nullptr && name != nullptr ? b->Find(name) : nullptr;
}

// The member pointer chooses which string of the card to take, so caller, recipient and date share
// one null check. The address is that of the string inside the card, not of a copy, which is what
// allows it to be lent.
const std::string* CardText(const sesmark_reader* r, std::string sesmark::Card::*text) {
    const sesmark::Card* c = CardOf(r);
    return c != nullptr ? &(c->*text) : nullptr;
}

const std::string* CardStatus(const sesmark_reader* r, size_t index) {
    const sesmark::Card* c = CardOf(r);
    return c != nullptr ? At(c->status, index) : nullptr;
}

const sesmark::Parameter* CardParameter(const sesmark_reader* r, size_t index) {
    const sesmark::Card* c = CardOf(r);
    return c != nullptr ? At(c->parameters, index) : nullptr;
}

// Two checks in one: no card, or an index past its parameters, gives null before the member
// pointer is applied.
const std::string* CardParameterText(const sesmark_reader* r, size_t index,
                                     std::string sesmark::Parameter::*text) {
    const sesmark::Parameter* p = CardParameter(r, index);
    return p != nullptr ? &(p->*text) : nullptr;
}

const std::string* CardFrame(const sesmark_reader* r, size_t index) {
    const sesmark::Card* c = CardOf(r);
    return c != nullptr ? At(c->frames, index) : nullptr;
}

const std::string* FrameText(const sesmark_reader* r) {
    const sesmark::Entry* e = EntryOf(r, EntryKind::Frame);
    return e != nullptr ? &e->frame : nullptr;
}

// Serves both the name and the text of a context, chosen by the member pointer.
const std::string* ContextText(const sesmark_reader* r, std::string sesmark::Context::*text) {
    const sesmark::Entry* e = EntryOf(r, EntryKind::Context);
    return e != nullptr ? &(e->context.*text) : nullptr;
}

const std::string* ProblemMessage(const sesmark_reader* r) {
    const sesmark::Entry* e = EntryOf(r, EntryKind::Problem);
    return e != nullptr ? &e->problem.message : nullptr;
}

// The path belongs to the reader, not to the entry, so it is available before the first step and
// after the last.
const std::string* ReaderPath(const sesmark_reader* r) {
    return r != nullptr ? &r->reader.Path() : nullptr;
}

// The address returned outlives the local variable, so CardClasses must hand out a view of lasting
// storage; a container returned by value would leave the pointer dangling.
const sesmark::CardClass* ClassAt(std::size_t index) {
    const auto classes = sesmark::CardClasses();
    return index < classes.size() ? &classes[index] : nullptr;
}

// The class index is settled first; the row is then checked against that class's own rows, as the
// classes need not have equally many.
const sesmark::CatalogueRow* RowAt(std::size_t index, std::size_t row) {
    const sesmark::CardClass* cls = ClassAt(index);
    return cls != nullptr && row < cls->rows.size() ? &cls->rows[row] : nullptr;
}

} // namespace

extern "C" {

// Null arises in two ways: the nothrow new finds no memory for the handle, or Guard catches what
// building the path or the TraceReader throws. A null path is read as an empty one.
sesmark_reader* sesmark_reader_open(const char* path) {
    return Guard<sesmark_reader*>(
        nullptr, [&] { return new (std::nothrow) sesmark_reader(capi::In(path)); });
}

// Ends the texts lent from this reader along with it; copies already handed out stay valid. Null
// is accepted.
void sesmark_reader_close(sesmark_reader* reader) {
    delete reader;
}

// Overwrites the current entry in place, so take copies of what must survive the step.
int sesmark_reader_next(sesmark_reader* reader) {
    if (reader == nullptr)
        return 0;
    // An exception from Next counts as no entry: the caller gets 0, as at the end, and the entry
    // accessors fall back to their empty answers. The flag is set from the result on each call, so
    // a failed step cannot leave the previous entry looking current.
    reader->hasEntry = Guard(false, [&] { return reader->reader.Next(reader->entry); });
    return reader->hasEntry ? 1 : 0;
}

char* sesmark_reader_path(const sesmark_reader* reader) {
    return Copy(ReaderPath(reader));
}

// Asks the reader itself and needs no current entry, unlike sesmark_entry_offset, which asks the
// entry.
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
    // The number is passed on unchanged, so the enumerators of EntryKind and the C constants for
    // entry kinds must keep equal values.
    return static_cast<int>(reader->entry.kind);
}

// Read from the entry itself whatever its kind, so it needs only a current entry.
int sesmark_entry_command(const sesmark_reader* reader) {
    return reader != nullptr && reader->hasEntry ? reader->entry.command : 0;
}

// 0 also stands for an entry that is not a command's end, so check the kind before reading it as
// an end that was not seen.
int sesmark_entry_end_seen(const sesmark_reader* reader) {
    const sesmark::Entry* e = EntryOf(reader, EntryKind::CommandEnd);
    return e != nullptr && e->endSeen ? 1 : 0;
}

uint64_t sesmark_entry_offset(const sesmark_reader* reader) {
    if (reader == nullptr || !reader->hasEntry)
        return 0;
    const sesmark::Entry& e = reader->entry;
    // These four kinds carry an offset in their own part of the entry; the others, such as a frame
    // or a command's end, use the offset of the entry itself. A new kind with its own offset needs
    // a case here, or the default answers for it.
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
    // The same four kinds carry a line. Unlike the offset, there is no line on the entry to fall
    // back on, so a frame or a command's end gives 0.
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
        return 0;
    }
}

char* sesmark_block_tag(const sesmark_reader* reader) {
    return Copy(BlockTag(reader));
}

uint64_t sesmark_block_length(const sesmark_reader* reader) {
    const sesmark::HeaderBlock* b = BlockOf(reader);
    return b != nullptr ? b->length : 0;
}

uint64_t sesmark_block_expected_length(const sesmark_reader* reader) {
    const sesmark::HeaderBlock* b = BlockOf(reader);
    return b != nullptr ? b->expectedLength : 0;
}

// Bounds the index for the attribute name and value accessors; with 0 for other kinds, a loop up
// to it simply does not run.
size_t sesmark_block_attribute_count(const sesmark_reader* reader) {
    const sesmark::HeaderBlock* b = BlockOf(reader);
    return b != nullptr ? b->attributes.size() : 0;
}

char* sesmark_block_attribute_name(const sesmark_reader* reader, size_t index) {
    return Copy(BlockAttributeName(reader, index));
}

char* sesmark_block_attribute_value(const sesmark_reader* reader, size_t index) {
    return Copy(BlockAttributeValue(reader, index));
}

char* sesmark_block_find(const sesmark_reader* reader, const char* name) {
    return Copy(BlockFind(reader, name));
}

int sesmark_card_type(const sesmark_reader* reader) {
    const sesmark::Card* c = CardOf(reader);
    return c != nullptr ? c->type : 0;
}

char* sesmark_card_caller(const sesmark_reader* reader) {
    return Copy(CardText(reader, &sesmark::Card::caller));
}

char* sesmark_card_recipient(const sesmark_reader* reader) {
    return Copy(CardText(reader, &sesmark::Card::recipient));
}

char* sesmark_card_date_hour(const sesmark_reader* reader) {
    return Copy(CardText(reader, &sesmark::Card::dateHour));
}

size_t sesmark_card_status_count(const sesmark_reader* reader) {
    const sesmark::Card* c = CardOf(reader);
    return c != nullptr ? c->status.size() : 0;
}

char* sesmark_card_status(const sesmark_reader* reader, size_t index) {
    return Copy(CardStatus(reader, index));
}

size_t sesmark_card_parameter_count(const sesmark_reader* reader) {
    const sesmark::Card* c = CardOf(reader);
    return c != nullptr ? c->parameters.size() : 0;
}

char* sesmark_card_parameter_tag(const sesmark_reader* reader, size_t index) {
    return Copy(CardParameterText(reader, index, &sesmark::Parameter::tag));
}

char* sesmark_card_parameter_value(const sesmark_reader* reader, size_t index) {
    return Copy(CardParameterText(reader, index, &sesmark::Parameter::value));
}

// The answer for a missing parameter is -1 here, not the 0 that sesmark_card_type and the counts
// give.
int sesmark_card_parameter_number(const sesmark_reader* reader, size_t index) {
    const sesmark::Parameter* p = CardParameter(reader, index);
    return p != nullptr ? p->number : -1;
}

// 0 covers both a parameter that is no list and an index without a parameter; compare the index
// with sesmark_card_parameter_count to tell them apart.
int sesmark_card_parameter_list(const sesmark_reader* reader, size_t index) {
    const sesmark::Parameter* p = CardParameter(reader, index);
    return p != nullptr && p->list ? 1 : 0;
}

// Counts the frames held inside a card. Frames that arrive as entries of their own are read with
// sesmark_frame_index and sesmark_frame_text instead.
size_t sesmark_card_frame_count(const sesmark_reader* reader) {
    const sesmark::Card* c = CardOf(reader);
    return c != nullptr ? c->frames.size() : 0;
}

char* sesmark_card_frame(const sesmark_reader* reader, size_t index) {
    return Copy(CardFrame(reader, index));
}

// 0 is also the answer for an entry that is not a frame, so the kind has to be checked first.
size_t sesmark_frame_index(const sesmark_reader* reader) {
    const sesmark::Entry* e = EntryOf(reader, EntryKind::Frame);
    return e != nullptr ? e->frameIndex : 0;
}

char* sesmark_frame_text(const sesmark_reader* reader) {
    return Copy(FrameText(reader));
}

char* sesmark_context_name(const sesmark_reader* reader) {
    return Copy(ContextText(reader, &sesmark::Context::name));
}

char* sesmark_context_text(const sesmark_reader* reader) {
    return Copy(ContextText(reader, &sesmark::Context::text));
}

int sesmark_problem_kind(const sesmark_reader* reader) {
    const sesmark::Entry* e = EntryOf(reader, EntryKind::Problem);
    return e != nullptr ? static_cast<int>(e->problem.kind) : 0;
}

char* sesmark_problem_message(const sesmark_reader* reader) {
    return Copy(ProblemMessage(reader));
}

// The lent forms from here on make no copy: their pointers must not go to sesmark_free, and length
// may be null.
const char* sesmark_reader_path_view(const sesmark_reader* reader, size_t* length) {
    return Lend(ReaderPath(reader), length);
}

const char* sesmark_block_tag_view(const sesmark_reader* reader, size_t* length) {
    return Lend(BlockTag(reader), length);
}

const char* sesmark_block_attribute_name_view(const sesmark_reader* reader, size_t index,
                                              size_t* length) {
    return Lend(BlockAttributeName(reader, index), length);
}

const char* sesmark_block_attribute_value_view(const sesmark_reader* reader, size_t index,
                                               size_t* length) {
    return Lend(BlockAttributeValue(reader, index), length);
}

const char* sesmark_block_find_view(const sesmark_reader* reader, const char* name,
                                    size_t* length) {
    return Lend(BlockFind(reader, name), length);
}

const char* sesmark_card_caller_view(const sesmark_reader* reader, size_t* length) {
    return Lend(CardText(reader, &sesmark::Card::caller), length);
}

const char* sesmark_card_recipient_view(const sesmark_reader* reader, size_t* length) {
    return Lend(CardText(reader, &sesmark::Card::recipient), length);
}

const char* sesmark_card_date_hour_view(const sesmark_reader* reader, size_t* length) {
    return Lend(CardText(reader, &sesmark::Card::dateHour), length);
}

const char* sesmark_card_status_view(const sesmark_reader* reader, size_t index, size_t* length) {
    return Lend(CardStatus(reader, index), length);
}

const char* sesmark_card_parameter_tag_view(const sesmark_reader* reader, size_t index,
                                            size_t* length) {
    return Lend(CardParameterText(reader, index, &sesmark::Parameter::tag), length);
}

const char* sesmark_card_parameter_value_view(const sesmark_reader* reader, size_t index,
                                              size_t* length) {
    return Lend(CardParameterText(reader, index, &sesmark::Parameter::value), length);
}

const char* sesmark_card_frame_view(const sesmark_reader* reader, size_t index, size_t* length) {
    return Lend(CardFrame(reader, index), length);
}

const char* sesmark_frame_text_view(const sesmark_reader* reader, size_t* length) {
    return Lend(FrameText(reader), length);
}

const char* sesmark_context_name_view(const sesmark_reader* reader, size_t* length) {
    return Lend(ContextText(reader, &sesmark::Context::name), length);
}

const char* sesmark_context_text_view(const sesmark_reader* reader, size_t* length) {
    return Lend(ContextText(reader, &sesmark::Context::text), length);
}

const char* sesmark_problem_message_view(const sesmark_reader* reader, size_t* length) {
    return Lend(ProblemMessage(reader), length);
}

const char* sesmark_problem_kind_name(int kind) {
    // The range is tested before the cast, so a number outside it never becomes a ProblemKind.
    // This relies on the kinds being numbered without gaps between these two constants; a kind
    // added after the last needs the upper bound moved. Outside the range the answer is an empty
    // text, not null, so it can be printed directly.
    if (kind < SESMARK_PROBLEM_NOT_A_TRACE || kind > SESMARK_PROBLEM_BLOCK_LENGTH)
        return "";
    return sesmark::ProblemKindName(static_cast<sesmark::ProblemKind>(kind));
}

// The catalogue calls take no reader and work without an open trace.
size_t sesmark_card_class_count(void) {
    return sesmark::CardClasses().size();
}

int sesmark_card_class_type(size_t index) {
    const sesmark::CardClass* cls = ClassAt(index);
    return cls != nullptr ? cls->cardType : 0;
}

// Lent from the catalogue, not copied, so the caller does not free it; null when the index is past
// the last class.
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

// -1 stands for a missing class as well as a missing row.
int sesmark_card_class_row_number(size_t index, size_t row) {
    const sesmark::CatalogueRow* r = RowAt(index, row);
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

// Turns a card type into the index the sesmark_card_class calls take; the first class with that
// type wins. An unknown type gives -1, which, passed on as a size_t, becomes the largest index, so
// ClassAt finds nothing and those calls give their empty answers.
int sesmark_find_card_class(int cardType) {
    const auto classes = sesmark::CardClasses();
    for (std::size_t i = 0; i < classes.size(); ++i)
        if (classes[i].cardType == cardType)
            return static_cast<int>(i);
    return -1;
}

} // extern "C"
