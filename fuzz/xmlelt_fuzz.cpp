// The element reader on any bytes: the first byte chooses the element name the
// caller expects (the names the trace readers pass) and whether the whole
// element or only its start tag is read; the rest is the file. The tree is then
// walked without recursion: every child is one level below its parent, every
// sibling at its level, no level deeper than the reader's limit.
#include "FuzzSupport.h"

#include "TrManage/CXMLElt.h"
#include "platform/TraceStream.h"

#include <vector>

namespace {
const char* const kNames[] = {"CARD",    "CONTEXT", "INFO_MEMO", "WORKPLACE", "CLIENT", "VEHICLE",
                              "VERSION", "COMMAND", "SESMARK",   "PARAM",     "STATUS", ""};
constexpr size_t kNameCount = sizeof(kNames) / sizeof(kNames[0]);
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const unsigned choice = data[0];
    const std::string& path = fuzz::InputFile::Get().Write(data + 1, size - 1);
    TraceStream stream;
    if (!stream.Open(path, TraceStream::kRead))
        return 0;
    CXMLParseState state;
    CXMLElt root(&stream, 0, state);
    if (choice & 0x80)
        root.ParseStartTag();
    else
        root.Parse(kNames[choice % kNameCount]);

    std::vector<const CXMLElt*> pending{&root};
    while (!pending.empty()) {
        const CXMLElt* e = pending.back();
        pending.pop_back();
        fuzz::Require(e->GetLevel() >= 0 && e->GetLevel() <= CXMLElt::kMaxLevel,
                      "element level within the reader's limit");
        // One attribute is read from consecutive bytes of the file.
        for (int i = 0; i < e->GetAttrCount(); ++i)
            fuzz::Require(e->GetAttrName(i).size() + e->GetAttrValue(i).size() < size,
                          "attribute read from the input");
        if (const CXMLElt* child = e->GetFirstChild()) {
            fuzz::Require(child->GetLevel() == e->GetLevel() + 1, "child one level down");
            pending.push_back(child);
        }
        if (const CXMLElt* next = e->GetNextSibling()) {
            fuzz::Require(next->GetLevel() == e->GetLevel(), "sibling at the same level");
            pending.push_back(next);
        }
    }
    return 0;
}
