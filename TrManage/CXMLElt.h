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
    CXMLAttrValue(std::string name, std::string value)
        : m_Name(std::move(name)), m_Value(std::move(value)) {}
    std::string m_Name;
    std::string m_Value;
};

class CXMLElt {
public:
    // Elements nest at most this deep; a start tag met deeper is read as content
    // of the deepest element (its name and attributes replace that element's).
    static constexpr int kMaxLevel = 64;

    CXMLElt(TraceStream* source, int level);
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

    std::string GetName() const { return m_Name; }
    std::string GetText() const { return m_Text; }
    int GetAttrCount() const { return static_cast<int>(m_Attributes.size()); }
    std::string GetAttrName(int index) const;
    std::string GetAttrValue(int index) const;
    // The same texts seen where the element keeps them, without a copy; valid
    // while the element stands as parsed.
    std::string_view NameView() const { return m_Name; }
    std::string_view TextView() const { return m_Text; }
    std::string_view AttrNameView(int index) const;
    std::string_view AttrValueView(int index) const;
    // Hands the text over to a caller that keeps it; the element's text is
    // left empty.
    std::string TakeText() { return std::move(m_Text); }
    CXMLElt* GetFirstChild() const { return m_FirstChild.get(); }
    CXMLElt* GetNextSibling() const { return m_NextSibling.get(); }
    int GetLevel() const { return m_Level; }

    // Releases every element below and beside this one without recursion.
    void DeleteTree();

    // Whether a parse in this thread met the nesting limit since the last
    // call (a start tag read into an element instead of nested below it);
    // clears the flag.
    static bool TakeDepthLimitMet();

private:
    std::string ReadTagName();
    std::string ReadWord();
    bool ReadAttributes(); // true when the element is empty ("/>")
    void SkipBlanks();
    void ReadText();
    CXMLElt* ReadOwnContent(const std::string& tag, bool& done);
    CXMLElt* CreateFirstChild(bool& done);
    CXMLElt* CreateNextSibling(CXMLElt* last);
    bool CanNest() const;
    // A node for a child or sibling of this tree: one released by an earlier
    // tree of this thread when there is one (with the room of its texts), else
    // a new one.
    std::unique_ptr<CXMLElt> NewNode(int level);

    // The state of the parses of one thread: the deepest level of any element
    // constructed since the last destruction (one tree is alive at a time in a
    // thread), how deep Parse calls are nested now, whether a parse met the
    // depth limit, and the nodes of released trees, emptied, kept for the next
    // trees (a trace is thousands of small trees of the same shape). Per
    // thread, so that readers in other threads parse on their own.
    struct ThreadState;
    static thread_local ThreadState s_Thread;

    TraceStream* m_Source;
    std::string m_Name;
    int m_Level;
    std::string m_Text;
    std::vector<CXMLAttrValue> m_Attributes;
    std::unique_ptr<CXMLElt> m_FirstChild;
    std::unique_ptr<CXMLElt> m_NextSibling;
    bool m_KeepLinks = false;
    // This thread's state, looked up once for a tree by its root and handed
    // down to every node: not once for every node.
    ThreadState* m_Thread;
};
