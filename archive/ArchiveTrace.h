// One indexed trace read back out of the archive as the reader's entries, in
// the order of the file, so that it can be shown through the same renderer as
// a trace read from its file, also once the file is gone.
#pragma once

#include "ArchiveStore.h"

#include <sesmark/reader.h>

#include <functional>

namespace sesmark::archive {

class ArchiveTrace {
public:
    explicit ArchiveTrace(ArchiveStore& store) : m_Store(store) {}

    // Calls `visit` with every entry of trace `id` but the frames, which come
    // with their card (Card::frames). Texts are given back as ISO-8859-1 bytes.
    // False when the archive has no such trace.
    bool Replay(std::int64_t id, const std::function<void(const Entry&)>& visit);

    // UTF-8 as stored, back to the trace's ISO-8859-1 bytes (U+FFFD, which
    // stands for a NUL byte, back to NUL).
    static std::string ToLatin1(const std::string& utf8);

private:
    ArchiveStore& m_Store;
};

} // namespace sesmark::archive
