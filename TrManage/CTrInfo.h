// The base of the five information blocks of a trace's <INFO> header. A block
// keeps every value in a field of fixed width, so that its text always has the
// same length, and remembers where in the trace file it was first written, so
// that it can be rewritten there in place without moving any other byte.
#pragma once

#include "TrManage/CTrElmt.h"

class CTrInfo : public CTrElmt {
public:
    // First-writing form, written once when the trace is opened at offset pos,
    // which the block remembers. Same length as XMLFormat's text.
    virtual std::string XMLFormatAt(long pos) = 0;
    // Sets every attribute from another block of the same kind.
    virtual void CopyFrom(CTrInfo& other) = 0;

    CTrParam* GetParam() override { return nullptr; }
    void Close() override {}

    // Where the block's text begins in its trace file, or kNoPosition while it
    // has never been written.
    long GetPosition() const { return m_Position; }
    void SetPosition(long position) { m_Position = position; }

protected:
    long m_Position = kNoPosition;
};
