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

// Swaps the member of `kind` of two entries.
void SwapMember(sesmark::Entry& a, sesmark::Entry& b, sesmark::EntryKind kind) noexcept {
    using sesmark::EntryKind;
    switch (kind) {
    case EntryKind::HeaderBlock:
        std::swap(a.block, b.block);
        break;
    case EntryKind::Card:
        std::swap(a.card, b.card);
        break;
    case EntryKind::Frame:
        std::swap(a.frameIndex, b.frameIndex);
        std::swap(a.frame, b.frame);
        break;
    case EntryKind::Context:
        std::swap(a.context, b.context);
        break;
    case EntryKind::Problem:
        std::swap(a.problem, b.problem);
        break;
    default:
        break;
    }
}

// Swaps what means anything in either entry, each keeping the memory of what
// the other held.
void SwapMeaning(sesmark::Entry& a, sesmark::Entry& b) noexcept {
    SwapMember(a, b, a.kind);
    if (b.kind != a.kind)
        SwapMember(a, b, b.kind);
    std::swap(a.kind, b.kind);
    std::swap(a.command, b.command);
    std::swap(a.endSeen, b.endSeen);
    std::swap(a.offset, b.offset);
}

} // namespace

void TraceReadAhead::Read::Swap(Read& other) noexcept {
    SwapMeaning(entry, other.entry);
    std::swap(offset, other.offset);
}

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
    SwapMeaning(out, m_Taken.entry);
    m_Offset = m_Taken.offset;
    return true;
}

} // namespace cli
