// The element reader: the trees that the reading rules give for the shapes the
// trace writers produce and for damaged input, and hostile input that must
// neither crash nor exhaust the stack.
#include "TestSupport.h"

#include "TrManage/CXMLElt.h"
#include "platform/TraceStream.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <unistd.h>

namespace {

// A stream over a file holding the given text.
class TextStream {
public:
    explicit TextStream(const std::string& text) {
        char pattern[] = "/tmp/sesmark-xmlelt-XXXXXX";
        const int fd = mkstemp(pattern);
        if (fd >= 0)
            ::close(fd);
        m_Path = pattern;
        WriteFile(m_Path, text);
        m_Stream.Open(m_Path, TraceStream::kRead);
    }
    ~TextStream() { std::remove(m_Path.c_str()); }
    TraceStream& Stream() { return m_Stream; }

private:
    std::string m_Path;
    TraceStream m_Stream;
};

// name[attr=value]...|text|(child,child) with children in document order.
std::string Dump(const CXMLElt& e) {
    std::string s = e.GetName();
    for (int i = 0; i < e.GetAttrCount(); ++i)
        s += "[" + e.GetAttrName(i) + "=" + e.GetAttrValue(i) + "]";
    s += "|" + e.GetText() + "|";
    if (const CXMLElt* child = e.GetFirstChild()) {
        s += "(";
        for (; child != nullptr; child = child->GetNextSibling())
            s += Dump(*child) + (child->GetNextSibling() ? "," : "");
        s += ")";
    }
    return s;
}

TEST(XmlEltTest, TreesGivenByTheReadingRules) {
    struct Case {
        const char* what;
        std::string input;
        const char* name; // end name given to Parse
        std::string tree;
    };
    const Case cases[] = {
        {"empty element with attributes", "<VERSION A=\"1\" B=\"two\"/>", "VERSION",
         "VERSION[A=1][B=two]||"},
        {"attributes on separate lines, CRLF", "<VERSION\r\nA=\"1\"\r\nB=\"2\"\r\n/>\r\n",
         "VERSION", "VERSION[A=1][B=2]||"},
        {"values holding > / and an entity", "<E V=\"a>b/c\" W=\"x&amp;y\"/>", "E",
         "E[V=a>b/c][W=x&amp;y]||"},
        {"single quotes: the value runs to a double quote", "<E V='a b\"/>", "E", "E[V=a b]||"},
        {"blanks before = belong to the name", "<E A =\"1\" B\t=\"2\"/>", "E", "E[A =1][B\t=2]||"},
        {"a double quote ends the value", "<E V=\"say \"hi\" W=\"2\"/>", "E",
         "E[V=say ][hi\" W=2]||"},
        {"a / behind a name belongs to it", "<E/>", "E", "E/||"},
        {"text keeps its line break and trailing blanks", "<E>two\nlines  </E>", "E",
         "E|two\nlines  |"},
        {"blanks before the text are skipped", "<E>\n  x y</E>", "E", "E|x y|"},
        {"CRLF text keeps its carriage return", "<E>a\r\nb</E>\r\n", "E", "E|a\r\nb|"},
        {"no content", "<E N=\"1\"></E>", "E", "E[N=1]||"},
        {"anything before the first < is skipped", "junk > \" <E />", "E", "E||"},
        {"byte 0xFF is a letter", "<E V=\"\xff\">\xff\xff</E>", "E", "E[V=\xff]|\xff\xff|"},
        {"card shape: children in document order",
         "<CARD NAME=\"1\" CALLER=\"\">\n<PARAM>\n<ATTRIBUT TAG=\"A\">1</ATTRIBUT>\n"
         "<ATTRIBUT TAG=\"B\">2</ATTRIBUT>\n</PARAM>\n<STATUS>s1</STATUS>\n"
         "<PARAM>\n<ATTRIBUT TAG=\"C\">3</ATTRIBUT>\n</PARAM>\n<STATUS></STATUS>\n"
         "<STATUS>s3</STATUS>\n</CARD>\n",
         "CARD",
         "CARD[NAME=1][CALLER=]||(PARAM||(ATTRIBUT[TAG=A]|1|,ATTRIBUT[TAG=B]|2|),STATUS|s1|,"
         "PARAM||(ATTRIBUT[TAG=C]|3|),STATUS||,STATUS|s3|)"},
        {"missing end tag reads to the end", "<A>\n<B>text", "A", "A||(B|text|)"},
        {"start tag in the text of the deepest element", "<A><B>x<C k=\"1\">y</C></A>", "A",
         "A||(C[k=1]|xy|)"},
        {"nothing at all", "", "E", "||"},
        {"truncated inside an attribute", "<E A=\"1\" B=\"va", "E", "E[A=1][B=va]||"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextStream in(c.input);
        CXMLParseState state;
        CXMLElt root(&in.Stream(), 0, state);
        EXPECT_EQ(root.Parse(c.name), &root);
        EXPECT_EQ(Dump(root), c.tree);
        root.DeleteTree();
        EXPECT_EQ(root.GetFirstChild(), nullptr);
    }
}

TEST(XmlEltTest, AttributeIndexOutOfRangeGivesEmptyText) {
    TextStream in("<E A=\"1\"/>");
    CXMLParseState state;
    CXMLElt root(&in.Stream(), 0, state);
    root.Parse("E");
    ASSERT_EQ(root.GetAttrCount(), 1);
    for (int i : {-1, 1, 2}) {
        EXPECT_EQ(root.GetAttrName(i), "");
        EXPECT_EQ(root.GetAttrValue(i), "");
    }
}

TEST(XmlEltTest, ParseStopsWhereTheElementEnds) {
    // An empty element stops at the next non-blank; one with content just past
    // its end tag. The trace reader goes on from there.
    struct Case {
        std::string input;
        long stop;
    };
    const Case cases[] = {
        {"<E />\n\n<F />", 7},
        {"<E>t</E>\n<F/>", 8},
        {"<E><C /></E><F />", 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        TextStream in(c.input);
        CXMLParseState state;
        CXMLElt root(&in.Stream(), 0, state);
        root.Parse("E");
        EXPECT_EQ(in.Stream().Tell(), c.stop);
    }
}

TEST(XmlEltTest, DeepNestingIsReadIntoTheDeepestElement) {
    const int depth = 100000;
    std::string input;
    for (int i = 0; i < depth; ++i)
        input += "<a n=\"" + std::to_string(i) + "\">";
    input += "x";
    for (int i = 0; i < depth; ++i)
        input += "</a>";
    TextStream in(input);
    CXMLParseState state;
    CXMLElt root(&in.Stream(), 0, state);
    root.Parse("a");
    int levels = 1;
    const CXMLElt* deepest = &root;
    while (deepest->GetFirstChild() != nullptr) {
        deepest = deepest->GetFirstChild();
        ++levels;
    }
    EXPECT_EQ(levels, CXMLElt::kMaxLevel + 1);
    EXPECT_EQ(deepest->GetLevel(), CXMLElt::kMaxLevel);
    // Every deeper start tag added its attribute to the deepest element.
    EXPECT_EQ(deepest->GetAttrCount(), depth - CXMLElt::kMaxLevel);
    EXPECT_EQ(deepest->GetAttrValue(deepest->GetAttrCount() - 1), std::to_string(depth - 1));
    EXPECT_EQ(deepest->GetText(), "x");
    // Released by the destructor, flat.
}

TEST(XmlEltTest, LongSiblingChainsAreBuiltAndReleasedFlat) {
    const int count = 200000;
    std::string siblings;
    for (int i = 0; i < count; ++i)
        siblings += "<S />\n";
    for (bool withDeleteTree : {true, false}) {
        SCOPED_TRACE(withDeleteTree ? "DeleteTree" : "destructor");
        TextStream in("<R>\n" + siblings + "</R>\n");
        CXMLParseState state;
        CXMLElt root(&in.Stream(), 0, state);
        root.Parse("R");
        int n = 0;
        for (const CXMLElt* e = root.GetFirstChild(); e != nullptr; e = e->GetNextSibling())
            ++n;
        EXPECT_EQ(n, count);
        if (withDeleteTree) {
            root.DeleteTree();
            EXPECT_EQ(root.GetFirstChild(), nullptr);
        }
    }
}

// The nodes of a released tree are kept for the next tree with the room of
// their texts, but not with the room of texts that grew large: what a parse
// state keeps stays small whatever the trees it read.
TEST(XmlEltTest, ReleasedTreesKeepNoLargeRoom) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator does not count the heap in use";
#else
    const std::string large(100 * 1024, 'v');
    std::string input = "<R>";
    for (int i = 0; i < 100; ++i)
        input += "<T A=\"" + large + "\">" + large + "</T>";
    input += "</R>";
    TextStream in(input);
    // The parse state, which keeps the released nodes, outlives the tree.
    CXMLParseState state;
    const std::size_t before = mallinfo2().uordblks;
    {
        CXMLElt root(&in.Stream(), 0, state);
        root.Parse("R");
        ASSERT_NE(root.GetFirstChild(), nullptr);
        EXPECT_EQ(root.GetFirstChild()->GetText(), large);
        root.DeleteTree();
    }
    const std::size_t after = mallinfo2().uordblks;
    EXPECT_LT(after, before + 1024 * 1024) << "bytes kept: " << after - before;
#endif
}

TEST(XmlEltTest, ElementsThatEachAddTheirOwnSiblingDoNotExhaustTheStack) {
    // An element with text at a level above the deepest adds the next start tag
    // as its own sibling, nesting one parse per element; past a limit the tags
    // are read into the current element instead.
    std::string input = "<R><A><B /></A>";
    const int count = 100000;
    for (int i = 0; i < count; ++i)
        input += "<A>t";
    TextStream in(input);
    CXMLParseState state;
    CXMLElt root(&in.Stream(), 0, state);
    root.Parse("R");
    int n = 0;
    for (const CXMLElt* e = root.GetFirstChild(); e != nullptr; e = e->GetNextSibling())
        ++n;
    EXPECT_GT(n, 2);
    EXPECT_LT(n, count);
}

} // namespace
