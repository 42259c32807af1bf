// The loaders of the five information blocks on any bytes. The first byte
// chooses the block; the rest is the file. The stream is set where the trace
// reader calls the loader: just after the block's tag name and its blank (or,
// when the file has no such tag, at a place chosen by the second byte). Whatever
// was loaded, the block's text keeps its fixed length in both forms, since an
// in-place rewrite of the trace header depends on it.
#include "FuzzSupport.h"

#include "TrManage/CTrICstm.h"
#include "TrManage/CTrIMemo.h"
#include "TrManage/CTrIPdV.h"
#include "TrManage/CTrITr.h"
#include "TrManage/CTrIVhc.h"
#include "platform/TraceStream.h"

#include <memory>
#include <string_view>

namespace {
struct Block {
    const char* tag; // the start tag and its blank, as the reader passes them
    std::unique_ptr<CTrInfo> (*create)();
};
template <class T> std::unique_ptr<CTrInfo> Create() {
    return std::make_unique<T>();
}
const Block kBlocks[] = {
    {"<INFO_MEMO ", &Create<CTrIMemo>}, {"<VERSION ", &Create<CTrITr>},
    {"<WORKPLACE ", &Create<CTrIPdV>},  {"<CLIENT ", &Create<CTrICstm>},
    {"<VEHICLE ", &Create<CTrIVhc>},
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    fuzz::ToolDir::Get();
    const Block& block = kBlocks[data[0] % 5];
    const std::string_view content(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string& path = fuzz::InputFile::Get().Write(data + 1, size - 1);

    std::unique_ptr<CTrInfo> fresh = block.create();
    long pos = CTrElmt::kAtEnd;
    const size_t length = fresh->XMLFormat(pos).size();

    TraceStream stream;
    if (!stream.Open(path, TraceStream::kRead))
        return 0;
    const size_t at = content.find(block.tag);
    if (at != std::string_view::npos)
        stream.Seek(static_cast<long>(at + std::string_view(block.tag).size()));
    else
        stream.Seek(size > 1 ? static_cast<long>(data[1] % size) : 0);

    std::unique_ptr<CTrInfo> loaded = block.create();
    loaded->XMLLoad(stream);
    pos = CTrElmt::kAtEnd;
    fuzz::Require(loaded->XMLFormat(pos).size() == length, "block text keeps its length");
    fuzz::Require(loaded->XMLFormatAt(0).size() == length, "first form keeps the length");

    // A copy holds the same values and writes the same text.
    std::unique_ptr<CTrInfo> copy = block.create();
    copy->CopyFrom(*loaded);
    long p1 = CTrElmt::kAtEnd, p2 = CTrElmt::kAtEnd;
    fuzz::Require(copy->XMLFormat(p1) == loaded->XMLFormat(p2), "a copy writes the same text");
    return 0;
}
