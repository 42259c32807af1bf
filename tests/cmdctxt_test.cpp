// Command and context elements: kind validation, the bracket chosen by the
// command phase at write time, the context text, and loading both back.
#include "TestSupport.h"

#include "TrManage/CTrCmd.h"
#include "TrManage/CTrCtxt.h"
#include "platform/TextBuffer.h"
#include "platform/TraceStream.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>

namespace {

// The kept range has both its edges tested from each side: 1 and 53 are stored, while 0 and 54
// read back as 0. The -53 case shows that the sign is not dropped before the range check.
TEST(CmdTest, SetCommandKeepsOneTo53) {
    const std::pair<int, int> cases[] = {{1, 1},  {7, 7},   {53, 53},     {54, 0},  {0, 0},
                                         {-1, 0}, {-53, 0}, {INT_MAX, 0}, {100, 0}, {INT_MIN, 0}};
    for (auto [given, stored] : cases) {
        SCOPED_TRACE(given);
        CTrCmd cmd;
        // Storing 5 first separates a reset from a refusal: a rejected 54 must read back as 0, and
        // a setter that merely ignored it would leave 5.
        cmd.SetCommand(5);
        cmd.SetCommand(given);
        EXPECT_EQ(cmd.GetCommand(), stored);
    }
}

TEST(CmdTest, SetAttributTakesTheLeadingNumberOfAttributeOne) {
    struct Case {
        int n;
        const char* value;
        int kind;
    };
    // Leading blanks, a tab and a plus sign are skipped and reading stops at the first non-digit,
    // so "  +12abc" gives 12. 4294967303 is 2^32 + 7: cut to 32 bits it would pass as the valid
    // kind 7, so it must give 0. A number other than 1 also clears the kind, even with the valid
    // value "7".
    const Case cases[] = {
        {1, "7", 7},           {1, "  +12abc", 12},  {1, "\t53", 53}, {1, "54", 0},
        {1, "-3", 0},          {1, "x5", 0},         {1, "", 0},      {1, " ", 0},
        {1, "99999999999", 0}, {1, "4294967303", 0}, {2, "7", 0},     {0, "7", 0},
        {-1, "7", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " '" << c.value << "'");
        CTrCmd cmd;
        cmd.SetCommand(5);
        cmd.SetAttribut(c.n, c.value);
        EXPECT_EQ(cmd.GetCommand(), c.kind);
    }
}

TEST(CmdTest, AttributesByNumberAndByName) {
    CTrCmd cmd;
    cmd.SetCommand(7);
    std::string value = "untouched";
    // Reading and writing use different numbers: the kind is set through attribute 1 but read
    // through attribute 0. A failed read returns 0 and leaves the caller's string alone.
    EXPECT_EQ(cmd.GetAttribut(1, value), 0);
    EXPECT_EQ(value, "untouched");
    EXPECT_EQ(cmd.GetAttribut(0, value), 1);
    EXPECT_EQ(value, "7");

    // Names must match exactly, including case and trailing blanks. Unlike an unknown number,
    // which clears the kind, an unknown name leaves the 7 in place.
    for (const char* ignored : {"name", "NAME ", "KIND", ""}) {
        cmd.SetAttributByName(ignored, "9");
        EXPECT_EQ(cmd.GetCommand(), 7) << ignored;
    }
    cmd.SetAttributByName("NAME", "12");
    EXPECT_EQ(cmd.GetCommand(), 12);
    cmd.SetAttributByName("NAME", "60");
    EXPECT_EQ(cmd.GetCommand(), 0);

    EXPECT_EQ(cmd.GetType(), 1);
    EXPECT_EQ(cmd.GetParam(), nullptr);
}

TEST(CmdTest, BracketFollowsThePhaseWhenTheTextIsAskedFor) {
    struct Case {
        int phase;
        int kind;
        std::string text;
    };
    const Case cases[] = {
        {-1, 7, "<COMMAND NAME=\"7\">\n"}, {-1, 53, "<COMMAND NAME=\"53\">\n"},
        {-1, 0, "<COMMAND NAME=\"0\">\n"}, {0, 7, "</COMMAND>\n\n"},
        {0, 0, "</COMMAND>\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The command must see later changes to this variable, so it has to outlive cmd. Starting
        // from the opposite phase makes a value copied at construction produce the wrong bracket.
        int phase = c.phase == -1 ? 0 : -1; // the phase at creation does not count
        CTrCmd cmd(phase);
        cmd.SetCommand(c.kind);
        phase = c.phase;
        // An arbitrary start value proves that XMLFormat itself sets the position to kAtEnd.
        long pos = 1234;
        EXPECT_EQ(cmd.XMLFormat(pos), c.text);
        EXPECT_EQ(pos, CTrElmt::kAtEnd);
        TextBuffer appended;
        cmd.AppendXML(appended, pos);
        EXPECT_EQ(appended.View(), c.text);
    }
}

// Markup characters are written unescaped, and a name or text that was never set is written as
// empty.
TEST(CtxtTest, TextIsWrittenAsItIs) {
    struct Case {
        std::optional<std::string> name;
        std::optional<std::string> text;
        std::string xml;
    };
    const Case cases[] = {
        {"note", "two words", "<CONTEXT NAME=\"note\">two words</CONTEXT>\n\n"},
        {std::nullopt, std::nullopt, "<CONTEXT NAME=\"\"></CONTEXT>\n\n"},
        {"a&b", "x < y & z\n", "<CONTEXT NAME=\"a&b\">x < y & z\n</CONTEXT>\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        CTrCtxt ctx;
        if (c.name)
            ctx.SetAttribut(1, *c.name);
        if (c.text)
            ctx.SetAttribut(2, *c.text);
        // Setting the unknown numbers after the real ones would expose any overwrite of the name
        // or text.
        ctx.SetAttribut(3, "ignored");
        ctx.SetAttribut(0, "ignored");
        long pos = 99;
        EXPECT_EQ(ctx.XMLFormat(pos), c.xml);
        EXPECT_EQ(pos, CTrElmt::kAtEnd);
        TextBuffer appended;
        ctx.AppendXML(appended, pos);
        EXPECT_EQ(appended.View(), c.xml);
        std::string value = "untouched";
        // Even numbers 1 and 2, which SetAttribut accepts, cannot be read back this way.
        for (int n : {0, 1, 2})
            EXPECT_EQ(ctx.GetAttribut(n, value), 0);
        EXPECT_EQ(value, "untouched");
    }
    CTrCtxt ctx;
    EXPECT_EQ(ctx.GetType(), 5);
    EXPECT_EQ(ctx.GetParam(), nullptr);
}

class LoadTest : public ::testing::Test {
protected:
    // Opens a file holding text with the stream at offset.
    TraceStream& At(const std::string& text, long offset) {
        // Each call rewrites the same file and reopens the one shared stream, so a reference from
        // an earlier call then reads the new text.
        WriteFile(m_Tool.Path("load.xml"), text);
        m_Stream.Open(m_Tool.Path("load.xml"), TraceStream::kRead);
        m_Stream.Seek(offset);
        return m_Stream;
    }
    // Declared before the stream, so it is destroyed after it.
    TempToolDir m_Tool;
    TraceStream m_Stream;
};

TEST_F(LoadTest, ContextFromJustAfterItsTagAndBlank) {
    struct Case {
        const char* what;
        std::string before;
        std::string element;
        std::optional<std::string> name;
        std::string text;
    };
    // A missing NAME stays unset, whereas NAME="" gives an empty string. A body of just a newline
    // loads as empty text, yet the line end after real text is kept.
    const Case cases[] = {
        {"name and two words", "</CARD>\n", "<CONTEXT NAME=\"note\">two words</CONTEXT>\n\n",
         "note", "two words"},
        {"other attributes are ignored", "\n\n", "<CONTEXT KIND=\"k\" NAME=\"n\">t</CONTEXT>", "n",
         "t"},
        {"no attributes, at the start of the file", "", "<CONTEXT>two words</CONTEXT>",
         std::nullopt, "two words"},
        {"text taken raw", ">\n", "<CONTEXT NAME=\"a\">x &amp; y \xff\r\n</CONTEXT>", "a",
         "x &amp; y \xff\r\n"},
        {"no text", "\n\n", "<CONTEXT NAME=\"\">\n</CONTEXT>", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 9 covers "<CONTEXT" and the character after it; with "</CARD>\n" in front the offset is
        // 8 + 9 = 17. Without attributes that ninth character is the closing bracket, so loading
        // starts right on the text.
        TraceStream& s = At(c.before + c.element, static_cast<long>(c.before.size()) + 9);
        CTrCtxt ctx;
        ctx.XMLLoad(s);
        EXPECT_EQ(ctx.GetName(), c.name);
        EXPECT_EQ(ctx.GetText(), std::optional<std::string>(c.text));
    }
}

TEST_F(LoadTest, CommandFromItsTag) {
    struct Case {
        std::string element;
        int kind;
    };
    // In the first case the nested card's NAME="1" must not replace the command's own 12.
    const Case cases[] = {
        {"<COMMAND NAME=\"12\">\n<CARD NAME=\"1\">\n<PARAM>\n</PARAM>\n</CARD>\n</COMMAND>\n", 12},
        {"<COMMAND NAME=\"54\">\n</COMMAND>\n", 0},
        {"<COMMAND>\n</COMMAND>\n", 5}, // no attribute: nothing applied
        {"<COMMAND NAME=\"3\">\n<CONTEXT NAME=\"a\">b</CONTEXT>", 3}, // truncated
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        TraceStream& s = At("\n" + c.element, 1);
        CTrCmd cmd;
        // The preset 5 survives only when the tag has no attribute; an out-of-range 54 replaces it
        // with 0.
        cmd.SetCommand(5);
        cmd.XMLLoad(s);
        EXPECT_EQ(cmd.GetCommand(), c.kind);
    }
}

TEST_F(LoadTest, CommandWithManyElementsIsDiscardedFlat) {
    // Discarding a parsed command releases its whole content without recursing
    // once per element inside it.
    std::string element = "<COMMAND NAME=\"9\">\n<CARD NAME=\"1\">\n<PARAM>\n</PARAM>\n</CARD>\n";
    // The elements are siblings, so a release that recursed from one to the next would go 200000
    // calls deep and could exhaust the stack.
    for (int i = 0; i < 200000; ++i)
        element += "<S />\n";
    element += "</COMMAND>\n";
    TraceStream& s = At(element, 0);
    CTrCmd cmd;
    cmd.XMLLoad(s);
    EXPECT_EQ(cmd.GetCommand(), 9);
}

} // namespace
