// The trace element: everything a trace document holds apart from its framing
// (commands, cards, contexts and the five information blocks) answers this
// interface, so that the recorder, the writer, the reader, replay and printing
// treat every element alike.
#pragma once

#include "platform/TextBuffer.h"

#include <string>

class CTrParam;
class TraceStream;
class TraceDecoder;

class CTrElmt {
public:
    // Position convention of XMLFormat: callers preset the position to kAtEnd;
    // an information block replaces it by the offset at which its text must be
    // overwritten, or by kNoPosition while it has never been written.
    static constexpr long kAtEnd = 2;
    static constexpr long kNoPosition = -1;

    virtual ~CTrElmt() = default;

    // The element's complete XML text; pos tells the writer where it goes.
    virtual std::string XMLFormat(long& pos) = 0;
    // The same text appended to out. The writer keeps one buffer for every
    // element; an element that can build its text there says so here.
    virtual void AppendXML(TextBuffer& out, long& pos) { out.Append(XMLFormat(pos)); }
    // Stores a copy of value as attribute n; unknown numbers are ignored.
    virtual void SetAttribut(int n, const std::string& value) = 0;
    // For a known n: value := the attribute, result 1. Otherwise 0 and value
    // is left untouched.
    virtual int GetAttribut(int n, std::string& value) = 0;
    // Reads the element back from a stored trace, the stream standing where the
    // trace reader leaves it for this kind of element.
    virtual void XMLLoad(TraceStream& stream) = 0;
    // The same with the reader's trace decoder, whose parse state and room
    // serve every element the reader loads (TraceDecoder.h).
    virtual void LoadWith(TraceDecoder& decoder, TraceStream& stream) {
        (void)decoder;
        XMLLoad(stream);
    }
    // Applies one attribute read from a file; unknown names are ignored.
    virtual void SetAttributByName(std::string name, std::string value) = 0;
    // The element kind (E_TrElement).
    virtual int GetType() const = 0;
    // A card's parameter object (possibly null); null for every other element.
    virtual CTrParam* GetParam() = 0;
    // Called once when the element's recording ends.
    virtual void Close() = 0;
};
