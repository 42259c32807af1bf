// The trace reader of CTrFile: a tag scanner working straight on the trace
// stream. It finds the next start tag of interest, creates the element of that
// tag (TraceTags.cpp) and lets it load itself with the element reader; elements
// of other kinds met on the way are parsed whole and thrown away. Reading is
// forward only, apart from the short steps back to a tag's "<".
#include "TrManage/CTrFile.h"
#include "TrManage/CXMLElt.h"
#include "TrManage/TagScan.h"
#include "TrManage/TraceTags.h"

namespace {
constexpr const char* kEof = "EOF";
constexpr int kEnd = -1;

// Parses one whole element from the "<" of the tag just scanned (tag text plus
// the blank or ">" that ended it) and discards it.
void SkipElement(TraceStream& stream, const std::string& tag, CXMLParseState& state) {
    // A blank met outside any tag scans as the empty tag: there is no element
    // to parse, and the scan already stands past the blank.
    if (tag.empty())
        return;
    const long reached = stream.Tell();
    stream.Back(static_cast<long>(tag.size()) + 1);
    CXMLElt element(&stream, 0, state);
    element.Parse(tag.substr(1));
    element.DeleteTree(); // flat: a skipped command holds every card inside it
    // A scan always moves forward, even over damaged input whose parse ends
    // before the place the tag scan had reached.
    if (stream.Tell() < reached)
        stream.Seek(reached);
}
} // namespace

std::string CTrFile::NextTag() {
    std::string tag;
    for (;;) {
        if (!ScanTagText(m_Stream, tag))
            return kEof;
        if (IsReportedTag(tag))
            return tag;
    }
}

int CTrFile::IsReportedTag(const std::string& tag) {
    if (tag == "<SESMARK>")
        m_ReadState = kInRoot;
    return IsPassedOverTag(tag) ? 0 : 1;
}

int CTrFile::SkipToRoot() {
    while (m_ReadState == kBeforeRoot) {
        const std::string tag = NextTag();
        if (tag == kEof)
            m_ReadState = kNoRoot;
        else if (tag == "<SESMARK>")
            m_ReadState = kInRoot;
    }
    return m_ReadState;
}

int CTrFile::KindOfTag(const std::string& tag) {
    const TraceTag* row = FindTraceTag(tag);
    return row != nullptr ? row->kind : 0;
}

long CTrFile::SkipPastTagEnd() {
    int c;
    while ((c = m_Stream.Get()) != kEnd && c != '>') {
    }
    return m_Stream.Tell();
}

std::unique_ptr<CTrElmt> CTrFile::ReadElement(int kind) {
    if (m_ReadState == kBeforeRoot)
        SkipToRoot();
    if (m_ReadState == kNoRoot)
        return nullptr;
    for (;;) {
        const std::string tag = NextTag();
        if (tag == kEof)
            return nullptr;
        const TraceTag* row = FindTraceTag(tag);
        const int tagKind = row != nullptr ? row->kind : 0;
        // Not asked for, or of a kind this build cannot create yet: pass over it.
        if ((kind != 0 && tagKind != kind) || (row != nullptr && row->create == nullptr)) {
            SkipElement(m_Stream, tag, m_Decoder.ParseState());
            continue;
        }
        if (row == nullptr)
            return nullptr; // a tag that leads to no element
        std::unique_ptr<CTrElmt> element =
            row->kind == 2 && m_ReadCard ? std::move(m_ReadCard) : row->create();
        const long toTag = static_cast<long>(tag.size()) + 1; // back over tag and blank
        switch (row->placement) {
        case TagPlacement::kAtTagThenPastStartTag: {
            const long start = m_Stream.Tell() > toTag ? m_Stream.Tell() - toTag : 0;
            const long pastStartTag = SkipPastTagEnd();
            m_Stream.Seek(start);
            element->LoadWith(m_Decoder, m_Stream);
            m_Stream.Seek(pastStartTag); // the content is read by the next calls
            break;
        }
        case TagPlacement::kAtTag:
            m_Stream.Back(toTag);
            element->LoadWith(m_Decoder, m_Stream);
            break;
        case TagPlacement::kAfterTagBlank:
            element->LoadWith(m_Decoder, m_Stream);
            break;
        }
        return element;
    }
}

void CTrFile::GiveBackRead(std::unique_ptr<CTrElmt> element) {
    if (!element || element->GetType() != 2)
        return;
    // Type 2 is the card and nothing else.
    m_ReadCard.reset(static_cast<CTrCard*>(element.release()));
    m_ReadCard->ClearForLoad();
}
