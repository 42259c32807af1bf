#include "TrManage/CXMLElt.h"

#include "platform/TraceStream.h"

CXMLParseState::CXMLParseState() = default;
CXMLParseState::~CXMLParseState() = default;

bool CXMLParseState::TakeDepthLimitMet() {
    const bool met = m_DepthLimitMet;
    m_DepthLimitMet = false;
    return met;
}

namespace {
constexpr int kEnd = -1;
// Parse calls nest once per level for children and, on malformed input, once per
// element for siblings that an element adds to itself; past this depth start tags
// are read into the current element instead, so hostile input cannot exhaust the
// stack.
constexpr int kMaxParseDepth = 2 * CXMLElt::kMaxLevel + 8;
// Released nodes kept per parse state, at most: more than a card's tree holds.
constexpr std::size_t kMaxSpareNodes = 256;
// A kept node keeps the room of its text up to this size (a card's frames fit
// in it), that of a name or an attribute's name or value up to the smaller
// size, and this many attributes' places: what the spare nodes of a parse
// state hold stays bounded whatever the trees were.
constexpr std::size_t kKeptTextRoom = 64 * 1024;
constexpr std::size_t kKeptNameRoom = 1024;
constexpr std::size_t kKeptAttributes = 32;
// The attributes' places a node makes room for at its first attribute.
constexpr std::size_t kFirstAttributes = 8;

const std::string kNoText;

bool IsBlank(int c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
} // namespace

CXMLElt::CXMLElt(TraceStream* source, int level, CXMLParseState& state)
    : m_Source(source), m_Level(level), m_State(&state) {
    if (level > m_State->m_DeepestLevel)
        m_State->m_DeepestLevel = level;
}

CXMLElt::~CXMLElt() {
    // A node whose links are kept has been released by DeleteTree into the
    // parse state's spare nodes, and is destroyed with that state. An element
    // without links has nothing to release and does not touch the state.
    if (!m_KeepLinks && (m_FirstChild || m_NextSibling))
        DeleteTree();
}

void CXMLElt::DeleteTree() {
    // Everything reachable joins the parse state's spare nodes, level by
    // level, each link taken out of its element so that no destructor below
    // has anything left to release; the nodes are emptied for the next tree
    // parsed with that state (a kept node keeps m_KeepLinks: it has nothing to
    // release).
    CXMLParseState& here = *m_State;
    std::vector<std::unique_ptr<CXMLElt>>& spare = here.m_SpareNodes;
    const std::size_t first = spare.size();
    if (m_FirstChild)
        spare.push_back(std::move(m_FirstChild));
    if (m_NextSibling)
        spare.push_back(std::move(m_NextSibling));
    for (std::size_t i = first; i < spare.size(); ++i) {
        CXMLElt* e = spare[i].get();
        e->m_KeepLinks = true;
        if (e->m_FirstChild)
            spare.push_back(std::move(e->m_FirstChild));
        if (e->m_NextSibling)
            spare.push_back(std::move(e->m_NextSibling));
        e->Empty();
    }
    // Past the number kept, the nodes go: each stands alone by now.
    if (spare.size() > kMaxSpareNodes) {
        spare.resize(kMaxSpareNodes);
        spare.shrink_to_fit();
    }
    here.m_DeepestLevel = 0;
    m_KeepLinks = true;
}

void CXMLElt::Reset() {
    if (m_FirstChild || m_NextSibling)
        DeleteTree();
    Empty();
    m_KeepLinks = false;
    if (m_Level > m_State->m_DeepestLevel)
        m_State->m_DeepestLevel = m_Level;
}

void CXMLElt::Empty() {
    // A kept node holds on to the room of its texts for the next tree, but
    // not to the room of a text that grew large, nor to many attributes.
    const auto clear = [](std::string& text, std::size_t kept) {
        if (text.capacity() > kept)
            std::string().swap(text);
        else
            text.clear();
    };
    clear(m_Name, kKeptNameRoom);
    clear(m_Text, kKeptTextRoom);
    for (std::size_t i = 0; i < m_AttrCount; ++i) {
        clear(m_Attributes[i].m_Name, kKeptNameRoom);
        clear(m_Attributes[i].m_Value, kKeptNameRoom);
    }
    m_AttrCount = 0;
    if (m_Attributes.size() > kKeptAttributes) {
        m_Attributes.resize(kKeptAttributes);
        m_Attributes.shrink_to_fit();
    }
}

const std::string& CXMLElt::GetAttrName(int index) const {
    if (index < 0 || index >= GetAttrCount())
        return kNoText;
    return m_Attributes[static_cast<std::size_t>(index)].m_Name;
}

const std::string& CXMLElt::GetAttrValue(int index) const {
    if (index < 0 || index >= GetAttrCount())
        return kNoText;
    return m_Attributes[static_cast<std::size_t>(index)].m_Value;
}

std::unique_ptr<CXMLElt> CXMLElt::NewNode(int level) {
    std::vector<std::unique_ptr<CXMLElt>>& spare = m_State->m_SpareNodes;
    if (spare.empty())
        return std::make_unique<CXMLElt>(m_Source, level, *m_State);
    std::unique_ptr<CXMLElt> node = std::move(spare.back());
    spare.pop_back();
    // As the constructor makes it.
    node->m_Source = m_Source;
    node->m_Level = level;
    node->m_State = m_State;
    node->m_KeepLinks = false;
    if (level > m_State->m_DeepestLevel)
        m_State->m_DeepestLevel = level;
    return node;
}

bool CXMLElt::CanNest() const {
    return m_Level < kMaxLevel && m_State->m_ParseDepth < kMaxParseDepth;
}

// After a "<": an end tag reads as "/" and everything up to the ">" (consumed,
// not kept); a start tag name runs up to a blank, ">" or the end, which is put back.
void CXMLElt::ReadTagName(std::string& name) {
    name.clear();
    const int c = m_Source->Get();
    if (c == kEnd)
        return;
    name.push_back(static_cast<char>(c));
    if (c == '/') {
        if (m_Source->AppendUntil('>', name))
            m_Source->Get(); // the ">"
        return;
    }
    m_Source->AppendUntilBlankOr('>', name); // the terminator stays in the stream
}

CXMLAttrValue& CXMLElt::AddAttribute() {
    if (m_AttrCount == m_Attributes.size()) {
        // Room for a start tag's few attributes at once, not one by one.
        if (m_Attributes.capacity() == 0)
            m_Attributes.reserve(kFirstAttributes);
        m_Attributes.emplace_back();
    }
    CXMLAttrValue& attribute = m_Attributes[m_AttrCount++];
    attribute.m_Name.clear();
    attribute.m_Value.clear();
    return attribute;
}

bool CXMLElt::ReadAttributes() {
    for (;;) {
        int c = m_Source->Get();
        if (c == kEnd || c == '>')
            return false;
        if (c == '/') {
            m_Source->Get(); // the ">" of "/>"
            return true;
        }
        if (IsBlank(c))
            continue;
        m_Source->Back(1);
        // The name runs to the "=", the value from behind the opening quote
        // (whatever it is) to the next double quote; both are scanned in blocks.
        CXMLAttrValue& attribute = AddAttribute();
        if (!m_Source->AppendUntil('=', attribute.m_Name))
            return false;
        m_Source->Get(); // the "="
        m_Source->Get(); // the opening quote
        if (!m_Source->AppendUntil('"', attribute.m_Value))
            return false;
        m_Source->Get(); // the closing quote
    }
}

void CXMLElt::SkipBlanks() {
    int c;
    while ((c = m_Source->Get()) != kEnd) {
        if (!IsBlank(c) && c != '\0') {
            m_Source->Back(1);
            return;
        }
    }
}

void CXMLElt::ReadText() {
    // Up to the next "<", which is left in the stream; in blocks, not byte by
    // byte: the frames of a card are long texts.
    m_Source->AppendUntil('<', m_Text);
}

CXMLElt* CXMLElt::ReadOwnContent(const std::string& tag, bool& done) {
    done = false;
    m_Name = tag;
    bool empty = ReadAttributes();
    SkipBlanks();
    if (empty) {
        done = true;
        return this;
    }
    int c = m_Source->Get();
    if (c == kEnd)
        return this;
    if (c == '<') {
        if (CanNest())
            return CreateFirstChild(done);
        m_State->m_DepthLimitMet = true;
        m_Source->Back(1); // too deep: the next start tag is read into this element
        return this;
    }
    m_Source->Back(1);
    ReadText();
    return this;
}

CXMLElt* CXMLElt::CreateFirstChild(bool& done) {
    // The first word behind the "<": the child's name, read once here and
    // handed to the child as its start tag (the stream stays behind it).
    std::string word;
    const bool ended = m_Source->AppendUntilBlankOr('>', word);
    if (word.empty() || word[0] == '/') {
        if (ended)
            m_Source->Get(); // the terminator
        done = true;         // no content: the end tag has been read
        return this;
    }
    m_FirstChild = NewNode(m_Level + 1);
    return m_FirstChild->ParseFrom(word, &word);
}

CXMLElt* CXMLElt::CreateNextSibling(CXMLElt* last, const std::string& tag) {
    // The sibling ends at the end tag of its first word: its name, or nothing
    // when the tag begins with a blank or ">".
    const std::string_view word =
        IsBlank(tag[0]) || tag[0] == '>' ? std::string_view() : std::string_view(tag);
    last->m_NextSibling = NewNode(last->m_Level);
    return last->m_NextSibling->ParseFrom(word, &tag);
}

CXMLElt* CXMLElt::ParseStartTag() {
    int c;
    while ((c = m_Source->Get()) != kEnd && c != '<') {
    }
    if (c == kEnd)
        return this;
    std::string tag;
    ReadTagName(tag);
    if (tag.empty() || tag[0] == '/')
        return this;
    m_Name = std::move(tag);
    ReadAttributes();
    return this;
}

CXMLElt* CXMLElt::Parse(const std::string& name) {
    return ParseFrom(name, nullptr);
}

CXMLElt* CXMLElt::ParseFrom(std::string_view name, const std::string* tag) {
    CXMLParseState& state = *m_State;
    ++state.m_ParseDepth;
    CXMLElt* last = nullptr;
    if (tag == nullptr || TakeTag(name, *tag, last)) {
        std::string next;
        for (int c; (c = m_Source->Get()) != kEnd;) {
            if (c != '<')
                continue;
            ReadTagName(next);
            if (!TakeTag(name, next, last))
                break;
        }
    }
    --state.m_ParseDepth;
    return this;
}

bool CXMLElt::TakeTag(std::string_view name, const std::string& tag, CXMLElt*& last) {
    const CXMLParseState& state = *m_State;
    if (tag.empty() || tag[0] == '/') {
        const bool ownEnd = tag.size() == name.size() + 1 && tag.compare(1, name.size(), name) == 0;
        return !(m_Level == 0 || m_Level == state.m_DeepestLevel || ownEnd);
    }
    const bool sibling = m_Level < state.m_DeepestLevel && !m_Name.empty() && last != nullptr;
    if (sibling && state.m_ParseDepth >= kMaxParseDepth)
        m_State->m_DepthLimitMet = true;
    if (sibling && state.m_ParseDepth < kMaxParseDepth) {
        last = CreateNextSibling(last, tag);
        return true;
    }
    bool done = false;
    last = ReadOwnContent(tag, done);
    return !done;
}
