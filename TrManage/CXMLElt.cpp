#include "TrManage/CXMLElt.h"

#include "platform/TraceStream.h"

struct CXMLElt::ThreadState {
    int deepestLevel = 0;
    int parseDepth = 0;
    bool depthLimitMet = false;
    std::vector<std::unique_ptr<CXMLElt>> spareNodes;
};

thread_local CXMLElt::ThreadState CXMLElt::s_Thread;

bool CXMLElt::TakeDepthLimitMet() {
    const bool met = s_Thread.depthLimitMet;
    s_Thread.depthLimitMet = false;
    return met;
}

namespace {
constexpr int kEnd = -1;
// Parse calls nest once per level for children and, on malformed input, once per
// element for siblings that an element adds to itself; past this depth start tags
// are read into the current element instead, so hostile input cannot exhaust the
// stack.
constexpr int kMaxParseDepth = 2 * CXMLElt::kMaxLevel + 8;
// Released nodes kept per thread, at most: more than a card's tree holds.
constexpr std::size_t kMaxSpareNodes = 256;

bool IsBlank(int c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
} // namespace

CXMLElt::CXMLElt(TraceStream* source, int level)
    : m_Source(source), m_Level(level), m_Thread(&s_Thread) {
    if (level > m_Thread->deepestLevel)
        m_Thread->deepestLevel = level;
}

CXMLElt::~CXMLElt() {
    // A node whose links are kept has been released by DeleteTree, which set
    // the thread's state; the kept nodes are destroyed with that state itself.
    if (!m_KeepLinks)
        DeleteTree();
}

void CXMLElt::DeleteTree() {
    // Collect everything reachable, level by level, taking each link out of its
    // element so that no destructor below has anything left to release.
    std::vector<std::unique_ptr<CXMLElt>> all;
    if (m_FirstChild)
        all.push_back(std::move(m_FirstChild));
    if (m_NextSibling)
        all.push_back(std::move(m_NextSibling));
    for (std::size_t i = 0; i < all.size(); ++i) {
        CXMLElt* e = all[i].get();
        e->m_KeepLinks = true;
        if (e->m_FirstChild)
            all.push_back(std::move(e->m_FirstChild));
        if (e->m_NextSibling)
            all.push_back(std::move(e->m_NextSibling));
    }
    // Every node now stands alone; the first ones are kept, emptied, for the
    // next tree of the thread releasing them (a kept node keeps m_KeepLinks:
    // it has nothing to release).
    ThreadState& here = s_Thread;
    for (std::unique_ptr<CXMLElt>& e : all) {
        if (here.spareNodes.size() >= kMaxSpareNodes)
            break;
        e->m_Name.clear();
        e->m_Text.clear();
        e->m_Attributes.clear();
        here.spareNodes.push_back(std::move(e));
    }
    all.clear();
    here.deepestLevel = 0;
    m_KeepLinks = true;
}

std::string CXMLElt::GetAttrName(int index) const {
    if (index < 0 || index >= GetAttrCount())
        return std::string();
    return m_Attributes[static_cast<std::size_t>(index)].m_Name;
}

std::string CXMLElt::GetAttrValue(int index) const {
    if (index < 0 || index >= GetAttrCount())
        return std::string();
    return m_Attributes[static_cast<std::size_t>(index)].m_Value;
}

std::string_view CXMLElt::AttrNameView(int index) const {
    if (index < 0 || index >= GetAttrCount())
        return {};
    return m_Attributes[static_cast<std::size_t>(index)].m_Name;
}

std::string_view CXMLElt::AttrValueView(int index) const {
    if (index < 0 || index >= GetAttrCount())
        return {};
    return m_Attributes[static_cast<std::size_t>(index)].m_Value;
}

std::unique_ptr<CXMLElt> CXMLElt::NewNode(int level) {
    std::vector<std::unique_ptr<CXMLElt>>& spare = m_Thread->spareNodes;
    if (spare.empty())
        return std::make_unique<CXMLElt>(m_Source, level);
    std::unique_ptr<CXMLElt> node = std::move(spare.back());
    spare.pop_back();
    // As the constructor makes it.
    node->m_Source = m_Source;
    node->m_Level = level;
    node->m_Thread = m_Thread;
    node->m_KeepLinks = false;
    if (level > m_Thread->deepestLevel)
        m_Thread->deepestLevel = level;
    return node;
}

bool CXMLElt::CanNest() const {
    return m_Level < kMaxLevel && m_Thread->parseDepth < kMaxParseDepth;
}

// After a "<": an end tag reads as "/" and everything up to the ">" (consumed,
// not kept); a start tag name runs up to a blank, ">" or the end, which is put back.
std::string CXMLElt::ReadTagName() {
    std::string name;
    int c = m_Source->Get();
    if (c == kEnd)
        return name;
    if (c == '/') {
        name.push_back('/');
        if (m_Source->AppendUntil('>', name))
            m_Source->Get(); // the ">"
        return name;
    }
    name.push_back(static_cast<char>(c));
    m_Source->AppendUntilBlankOr('>', name); // the terminator stays in the stream
    return name;
}

// Up to a blank, ">" or the end; the terminator is consumed.
std::string CXMLElt::ReadWord() {
    std::string word;
    if (m_Source->AppendUntilBlankOr('>', word))
        m_Source->Get(); // the terminator
    return word;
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
        std::string name;
        if (!m_Source->AppendUntil('=', name)) {
            m_Attributes.emplace_back(std::move(name), std::string());
            return false;
        }
        m_Source->Get(); // the "="
        m_Source->Get(); // the opening quote
        std::string value;
        const bool closed = m_Source->AppendUntil('"', value);
        m_Attributes.emplace_back(std::move(name), std::move(value));
        if (!closed)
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
        m_Thread->depthLimitMet = true;
        m_Source->Back(1); // too deep: the next start tag is read into this element
        return this;
    }
    m_Source->Back(1);
    ReadText();
    return this;
}

CXMLElt* CXMLElt::CreateFirstChild(bool& done) {
    const long lt = m_Source->Tell() - 1;
    std::string word = ReadWord();
    if (word.empty() || word[0] == '/') {
        done = true; // no content: the end tag has been read
        return this;
    }
    m_Source->Seek(lt);
    m_FirstChild = NewNode(m_Level + 1);
    return m_FirstChild->Parse(word);
}

CXMLElt* CXMLElt::CreateNextSibling(CXMLElt* last) {
    const long lt = m_Source->Tell();
    m_Source->Get(); // the "<"
    std::string word = ReadWord();
    m_Source->Seek(lt);
    last->m_NextSibling = NewNode(last->m_Level);
    return last->m_NextSibling->Parse(word);
}

CXMLElt* CXMLElt::ParseStartTag() {
    int c;
    while ((c = m_Source->Get()) != kEnd && c != '<') {
    }
    if (c == kEnd)
        return this;
    std::string tag = ReadTagName();
    if (tag.empty() || tag[0] == '/')
        return this;
    m_Name = std::move(tag);
    ReadAttributes();
    return this;
}

CXMLElt* CXMLElt::Parse(const std::string& name) {
    ThreadState& thread = *m_Thread;
    ++thread.parseDepth;
    const std::string endName = "/" + name;
    CXMLElt* last = nullptr;
    for (;;) {
        int c = m_Source->Get();
        if (c == kEnd)
            break;
        if (c != '<')
            continue;
        const long afterLt = m_Source->Tell();
        std::string tag = ReadTagName();
        if (!tag.empty() && tag[0] != '/') {
            const bool sibling =
                m_Level < thread.deepestLevel && !m_Name.empty() && last != nullptr;
            if (sibling && thread.parseDepth >= kMaxParseDepth)
                thread.depthLimitMet = true;
            if (sibling && thread.parseDepth < kMaxParseDepth) {
                m_Source->Seek(afterLt - 1);
                last = CreateNextSibling(last);
            } else {
                bool done = false;
                last = ReadOwnContent(tag, done);
                if (done)
                    break;
            }
        } else if (m_Level == 0 || m_Level == thread.deepestLevel || tag == endName) {
            break;
        }
    }
    --thread.parseDepth;
    return this;
}
