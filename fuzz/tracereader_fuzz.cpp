// The trace reader on any bytes, as replay and printing use it: every element
// read with ReadElement(0) up to the end, each one rendered again; then the
// same file read once more for one kind only (chosen by the last byte), which
// makes the reader parse and pass over every other element. The scan moves
// forward, so no pass may return more elements than the file has "<".
#include "FuzzSupport.h"

#include "TrManage/CTrElmt.h"
#include "TrManage/CTrFile.h"

#include <algorithm>
#include <memory>

namespace {
size_t ReadAll(const std::string& dir, const std::string& name, int kind, size_t limit) {
    CTrFile file(dir, name, TraceStream::kRead);
    if (!file.IsGood())
        return 0;
    size_t count = 0;
    while (std::unique_ptr<CTrElmt> element = file.ReadElement(kind)) {
        ++count;
        fuzz::Require(count <= limit, "at most one element per \"<\" of the file");
        fuzz::Require(kind == 0 || element->GetType() == kind, "only the kind asked for");
        long pos = CTrElmt::kAtEnd;
        element->XMLFormat(pos);
    }
    return count;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ToolDir::Get();
    const std::string& path = fuzz::InputFile::Get().Write(data, size);
    const size_t slash = path.rfind('/');
    const std::string dir = path.substr(0, slash + 1), name = path.substr(slash + 1);
    const size_t lessThans = static_cast<size_t>(std::count(data, data + size, '<'));

    ReadAll(dir, name, 0, lessThans);
    if (size > 0) {
        static const int kKinds[] = {1, 2, 5, 6, 7, 8, 9, 10};
        ReadAll(dir, name, kKinds[data[size - 1] % 8], lessThans);
    }
    return 0;
}
