// The public trace reader (sesmark/reader.h) on any bytes: the stream ends,
// never throws, holds no more entries than the file can make (a card's frames
// and one problem per element at most), and ends with a problem unless the
// file ends with its closing root tag.
#include "FuzzSupport.h"

#include <sesmark/reader.h>

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = fuzz::InputFile::Get().Write(data, size);
    const size_t lessThans = static_cast<size_t>(std::count(data, data + size, '<'));
    // Per "<" at most an entry, a frame and three problems; then the end's own.
    const size_t limit = 5 * lessThans + 8;
    sesmark::TraceReader reader(path);
    sesmark::Entry entry;
    size_t count = 0;
    bool lastIsProblem = false;
    while (reader.Next(entry)) {
        ++count;
        fuzz::Require(count <= limit, "at most a few entries per \"<\" of the file");
        lastIsProblem = entry.kind == sesmark::EntryKind::Problem;
        if (entry.kind == sesmark::EntryKind::Card)
            fuzz::Require(entry.card.frames.size() <= lessThans, "no more frames than \"<\"");
        fuzz::Require(reader.Offset() <= size + 1, "the reader stays within the file");
    }
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const size_t end = text.find_last_not_of(" \t\r\n");
    const bool closed = end != std::string_view::npos && end + 1 >= 10 &&
                        text.substr(end + 1 - 10, 10) == "</SESMARK>";
    // A closed file may give no entry at all: bytes before the root are
    // skipped as the library's own reader skips them, so anything that ends
    // with an empty root ("junk<SESMARK></SESMARK>") is an empty trace. Every
    // other file gives at least its final problem.
    fuzz::Require(closed || lastIsProblem,
                  "a file without its closing root tag ends with a problem");
    return 0;
}
