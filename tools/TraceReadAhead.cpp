#include "TraceReadAhead.h"

#include <utility>

namespace cli {

namespace {

// About the text an entry holds: its card's frames and values, or its frame.
std::size_t TextSize(const sesmark::Entry& e) {
    std::size_t size = e.frame.size();
    if (e.kind == sesmark::EntryKind::Card) {
        for (const std::string& frame : e.card.frames)
            size += frame.size();
        for (const sesmark::Parameter& p : e.card.parameters)
            size += p.value.size();
    }
    return size;
}

// Hands the entry in `from` to `to`: the fields every entry has and the
// member of its kind (the only one that means anything) are swapped, so that
// each keeps the memory of what it held; the others are left.
void HandEntry(sesmark::Entry& to, sesmark::Entry& from) {
    using sesmark::EntryKind;
    to.kind = from.kind;
    to.command = from.command;
    to.endSeen = from.endSeen;
    to.offset = from.offset;
    switch (from.kind) {
    case EntryKind::HeaderBlock:
        std::swap(to.block, from.block);
        break;
    case EntryKind::Card:
        std::swap(to.card, from.card);
        break;
    case EntryKind::Frame:
        to.frameIndex = from.frameIndex;
        std::swap(to.frame, from.frame);
        break;
    case EntryKind::Context:
        std::swap(to.context, from.context);
        break;
    case EntryKind::Problem:
        std::swap(to.problem, from.problem);
        break;
    default:
        break;
    }
}

} // namespace

TraceReadAhead::TraceReadAhead(const std::string& path, bool frameEntries) {
    m_Thread = std::thread([this, path, frameEntries] { ReadAll(path, frameEntries); });
}

TraceReadAhead::~TraceReadAhead() {
    m_Queue.Stop();
    m_Thread.join();
}

void TraceReadAhead::ReadAll(const std::string& path, bool frameEntries) {
    try {
        sesmark::TraceReader reader(path);
        reader.SetFrameEntries(frameEntries);
        Read read;
        while (reader.Next(read.entry)) {
            read.offset = reader.Offset();
            if (!m_Queue.Put(read, TextSize(read.entry)))
                break;
        }
        m_EndOffset = reader.Offset();
    } catch (...) {
        // The stream ends where the reader stopped; what was read stands.
    }
    m_Queue.Close(); // after m_EndOffset: the caller reads it once closed
}

bool TraceReadAhead::Next(sesmark::Entry& out) {
    if (!m_Queue.Take(m_Taken)) {
        m_Offset = m_EndOffset;
        return false;
    }
    HandEntry(out, m_Taken.entry);
    m_Offset = m_Taken.offset;
    return true;
}

} // namespace cli
