// The element reader: a small parser that reads one element of a stored trace
// straight from the trace stream, character by character, with its attributes,
// its text and its children. No entity decoding, no validation: it reads what
// the trace writers produce, by rules that must agree with them.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TraceStream;

// One attribute, name and value as read.
class CXMLAttrValue {
public:
    std::string m_Name;
    std::string m_Value;
};

class CXMLElt;

// The state of the parses of one reader, which the reader owns and hands to
// every root it parses: the deepest level of any element constructed since
// the last release (one tree is alive at a time in a reader), how deep Parse
// calls are nested now, whether a parse met the depth limit, and the nodes of
// released trees, emptied, kept for the next trees (a trace is thousands of
// small trees of the same shape). Readers in other threads have their own.
// It must outlive every element parsed with it.
class CXMLParseState {
public:
    CXMLParseState();
    ~CXMLParseState();
    CXMLParseState(const CXMLParseState&) = delete;
    CXMLParseState& operator=(const CXMLParseState&) = delete;

    // Whether a parse met the nesting limit since the last call (a start tag
    // read into an element instead of nested below it); clears the flag.
    bool TakeDepthLimitMet();

private:
    friend class CXMLElt;
    int m_DeepestLevel = 0;
    int m_ParseDepth = 0;
    bool m_DepthLimitMet = false;
    std::vector<std::unique_ptr<CXMLElt>> m_SpareNodes;
};

class CXMLElt {
public:
    // Elements nest at most this deep; a start tag met deeper is read as content
    // of the deepest element (its name and attributes replace that element's).
    static constexpr int kMaxLevel = 64;

    // An element parsed with state (its reader's, Parse state above).
    CXMLElt(TraceStream* source, int level, CXMLParseState& state);
    ~CXMLElt();
    CXMLElt(const CXMLElt&) = delete;
    CXMLElt& operator=(const CXMLElt&) = delete;

    // Reads one element from the stream; name only serves to recognise its end
    // tag. Returns this element.
    CXMLElt* Parse(const std::string& name);

    // Reads only the next start tag: its name and attributes, no content, no
    // children. The stream is left just after the start tag's attributes. For
    // an element whose content the caller reads on its own (a command holds
    // the cards that follow it).
    CXMLElt* ParseStartTag();

    // The texts stay the element's: valid until the tree is released.
    const std::string& GetName() const { return m_Name; }
    const std::string& GetText() const { return m_Text; }
    // Exchanges the element's text with `other`: a long text taken without a
    // copy, the element keeping the room of the other.
    void SwapText(std::string& other) { m_Text.swap(other); }
    int GetAttrCount() const { return static_cast<int>(m_AttrCount); }
    // An index out of range gives an empty text.
    const std::string& GetAttrName(int index) const;
    const std::string& GetAttrValue(int index) const;
    // Hands the text over to a caller that keeps it (a card keeps its
    // frames); the element's text is left empty.
    std::string TakeText() { return std::move(m_Text); }
    CXMLElt* GetFirstChild() const { return m_FirstChild.get(); }
    CXMLElt* GetNextSibling() const { return m_NextSibling.get(); }
    int GetLevel() const { return m_Level; }

    // Releases every element below and beside this one without recursion.
    void DeleteTree();

    // Makes this element read a new tree: the tree below it released, its
    // name, text and attributes emptied, the room of its texts kept. A reader
    // reads one element after another into one root.
    void Reset();

private:
    // Parse, with the element's own start tag already read (tag, the stream
    // just after it) or, when tag is null, read first.
    CXMLElt* ParseFrom(std::string_view name, const std::string* tag);
    // One tag met by the parse of element `name` (last: the element read last);
    // false when the parse of this element ends with it.
    bool TakeTag(std::string_view name, const std::string& tag, CXMLElt*& last);
    void ReadTagName(std::string& name);
    bool ReadAttributes(); // true when the element is empty ("/>")
    // The next attribute's place, emptied: one kept from an earlier tree when
    // there is one.
    CXMLAttrValue& AddAttribute();
    void SkipBlanks();
    void ReadText();
    CXMLElt* ReadOwnContent(const std::string& tag, bool& done);
    CXMLElt* CreateFirstChild(bool& done);
    CXMLElt* CreateNextSibling(CXMLElt* last, const std::string& tag);
    // Empties a released node for another tree, keeping the room of its
    // texts unless one grew large.
    void Empty();
    bool CanNest() const;
    // A node for a child or sibling of this tree: one released by an earlier
    // tree of this reader when there is one (with the room of its texts), else
    // a new one.
    std::unique_ptr<CXMLElt> NewNode(int level);

    TraceStream* m_Source;
    std::string m_Name;
    int m_Level;
    std::string m_Text;
    // The first m_AttrCount are this element's; those after are kept from an
    // earlier tree for their room.
    std::vector<CXMLAttrValue> m_Attributes;
    std::size_t m_AttrCount = 0;
    std::unique_ptr<CXMLElt> m_FirstChild;
    std::unique_ptr<CXMLElt> m_NextSibling;
    bool m_KeepLinks = false;
    // The reader's parse state, handed down from the root to every node.
    CXMLParseState* m_State;
};
