// The one decoder of a stored trace's elements: it turns a CARD element into
// a CardRecord, a CONTEXT into a ContextRecord and a header block into its
// attributes, which the public reader hands out and the library's loaders
// (replay, print) load from (the command's start tag is read by the command
// itself, CTrCmd::XMLLoad, for both). A card as the recorder writes it is
// scanned straight into the record, each text once into the room the record
// keeps from card to card: no tree, no allocation once the room is there. Any
// other input (damaged, cut, hand-made) is read by the element reader's tree,
// which gives the very same record: what either path yields is what the
// element reader's rules give.
#pragma once

#include "TrManage/CXMLElt.h"

#include <sesmark/reader.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class TraceStream;

struct CardRecord {
    // What the public reader hands out: the texts as read, every STATUS text,
    // every parameter line of every PARAM child (numbers from the catalogue),
    // every frame.
    sesmark::Card card;
    // What the library's card keeps beyond it: whether NAME, CALLER and
    // RECIPIENT were given, the DATE_HOUR values laid over the 19-character field in
    // file order (dateCovered: how many of its characters they cover), and
    // whether a PARAM child was met, the last one's lines and frames starting
    // at these indexes (the last PARAM child wins).
    bool hasKind = false; // a NAME attribute was given
    bool hasCaller = false;
    bool hasRecipient = false;
    char dateField[20] = {};
    std::size_t dateCovered = 0;
    bool hasParam = false;
    std::size_t lastParamLines = 0;
    std::size_t lastParamFrames = 0;
};

// A context element: its NAME (the last one given) and its text.
struct ContextRecord {
    bool hasName = false;
    std::string name;
    std::string text;
};

class TraceDecoder {
public:
    // A context, the stream just after its tag "<CONTEXT" and the blank: the
    // loader steps back 11 characters, to or before its "<", and reads it.
    void DecodeContext(TraceStream& stream, ContextRecord& record);
    // A header block's attributes in file order, the stream just after its
    // tag and the blank: stepBack brings it to or before the block's "<".
    void DecodeBlock(TraceStream& stream, long stepBack, const std::string& element,
                     std::vector<sesmark::Attribute>& attributes);
    // The attributes of the next start tag alone, no content (a command: the
    // elements inside it are read one by one after it).
    void DecodeStartTag(TraceStream& stream, std::vector<sesmark::Attribute>& attributes);
    // The card at the stream (as Decode) into the decoder's own record, for a
    // loader that takes the values over at once.
    const CardRecord& DecodeCard(TraceStream& stream);
    // The parse state of the element reader's trees, for every tree this
    // decoder's reader parses; whether one met the depth limit.
    CXMLParseState& ParseState() { return m_ParseState; }
    bool TakeDepthLimitMet() { return m_ParseState.TakeDepthLimitMet(); }

    // Reads the card whose start tag's "<" the stream stands at (or after
    // blanks before it), with its children, up to and with its end tag, into
    // record; the stream then stands as the element reader leaves it.
    void Decode(TraceStream& stream, CardRecord& record);
    // The same through the element reader's tree whatever the input: what
    // Decode does where the card differs from the recorder's shape.
    void DecodeByTree(TraceStream& stream, CardRecord& record);
    // How many cards Decode read through the tree so far.
    std::size_t TreeReads() const { return m_TreeReads; }

private:
    // The card as the recorder writes it; false (the stream anywhere inside
    // the card) at the first byte that differs from that shape.
    bool DecodeWritten(TraceStream& stream, CardRecord& record);
    // Any input, through the element reader's tree.
    void DecodeAny(TraceStream& stream, CardRecord& record);
    std::size_t m_TreeReads = 0;
    CXMLParseState m_ParseState;
    CardRecord m_Record;
    void Begin(CardRecord& record);
    void Finish(CardRecord& record);
    void TakeRootAttribute(CardRecord& record, const std::string& name, const std::string& value);
    // The next parameter line or frame to fill, by its tag (taken over).
    std::string& LineValue(CardRecord& record, std::string& tag);
    // The parts of a card as the recorder writes them, each after its start
    // tag's name: false at the first byte that differs.
    bool ReadParam(TraceStream& stream, CardRecord& record);
    bool ReadLine(TraceStream& stream, CardRecord& record);
    bool ReadStatus(TraceStream& stream, CardRecord& record);
    // An element's text after its start tag, into text, and its end tag
    // (endTag: "/STATUS>").
    bool ReadContent(TraceStream& stream, std::string& text, std::string_view endTag);

    std::size_t m_Statuses = 0, m_Parameters = 0, m_Frames = 0;
    // Places a longer card used and the last one did not, with their room;
    // at most as many as the longest card read had.
    std::vector<std::string> m_SpareTexts;
    std::vector<sesmark::Parameter> m_SpareParameters;
    std::string m_Name, m_Value, m_Word, m_Tag; // scratch, keeping their room
};
