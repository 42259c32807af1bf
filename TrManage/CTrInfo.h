// The base of the five information blocks of a trace's <INFO> header. A block
// keeps every value in a field of fixed width, so that its text always has the
// same length, and remembers where in the trace file it was first written, so
// that it can be rewritten there in place without moving any other byte.
#pragma once

#include "TrManage/CTrElmt.h"

#include <memory>
#include <string>
#include <string_view>

// One value of a block: a blank-padded field whose width is fixed when it is
// created and never changes, whatever is stored in it.
class FixedValue {
public:
    explicit FixedValue(int width);
    FixedValue(const FixedValue& other);
    FixedValue& operator=(const FixedValue& other);

    int Width() const { return m_Width; }
    // Exactly Width() characters, NUL-terminated.
    const char* Text() const { return m_Buffer.get(); }
    // The first Width() characters of text, padded with blanks.
    void Set(const std::string& text);
    // The text without its trailing blanks.
    std::string Trimmed() const;
    // True when every character is a blank.
    bool IsBlank() const;
    // Sanitises the stored value in its own buffer (only when it holds "<" or
    // "&"), cut to the width and padded back to it.
    void Clean();

    // The text exactly as a field of that width holds and writes it: cut or
    // padded to the width, then sanitised.
    static std::string AsWritten(const std::string& text, int width);

private:
    int m_Width;
    std::unique_ptr<char[]> m_Buffer;
};

class CTrInfo : public CTrElmt {
public:
    // First-writing form, written once when the trace is opened at offset pos,
    // which the block remembers. Same length as XMLFormat's text.
    virtual std::string XMLFormatAt(long pos) = 0;
    // Sets every attribute from another block of the same kind.
    virtual void CopyFrom(CTrInfo& other) = 0;
    // A copy of the block: values, remembered position and the block's flags.
    virtual std::unique_ptr<CTrInfo> Clone() const = 0;

    CTrParam* GetParam() override { return nullptr; }
    void Close() override {}

    // Where the block's text begins in its trace file, or kNoPosition while it
    // has never been written.
    long GetPosition() const { return m_Position; }
    void SetPosition(long position) { m_Position = position; }

protected:
    // The common value operations of every block.
    static void SetFixedValue(FixedValue& value, const std::string& text) { value.Set(text); }
    static std::string GetTrimmedValue(const FixedValue& value) { return value.Trimmed(); }

    // One attribute line of a block's text: lead, name, "=", the value between
    // double quotes, a line feed.
    static void AppendAttribute(std::string& xml, std::string_view lead, std::string_view name,
                                std::string_view value);
    // Reads the block's element back: steps the stream back by stepBack
    // characters (to or just before the "<" of the tag the reader has just
    // passed), parses the element and applies its attributes in document order.
    void LoadElement(TraceDecoder& decoder, TraceStream& stream, long stepBack,
                     const std::string& name);

    long m_Position = kNoPosition;
};
