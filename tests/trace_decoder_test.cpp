// The card decoder: its quick path for cards as the recorder writes them
// gives exactly what the element reader's tree gives, record and stream
// position alike, on sound cards in both line ends and on every way a card can
// differ from the recorder's shape; the quick path is the one sound cards take.
#include "TestSupport.h"

#include "TrManage/TraceDecoder.h"
#include "platform/TraceStream.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Everything a record holds, and where the stream stands after it.
std::string Describe(const CardRecord& r, long position) {
    const sesmark::Card& c = r.card;
    std::string text = "type " + std::to_string(c.type) + " [" + c.caller + "][" + c.recipient +
                       "][" + c.dateHour + "] flags " + std::to_string(r.hasKind) +
                       std::to_string(r.hasCaller) + std::to_string(r.hasRecipient) +
                       std::to_string(r.hasParam) + " date [" + std::string(r.dateField) + "]" +
                       std::to_string(r.dateCovered) + " last " + std::to_string(r.lastParamLines) +
                       "/" + std::to_string(r.lastParamFrames) + " at " + std::to_string(position);
    for (const std::string& s : c.status)
        text += " status[" + s + "]";
    for (const sesmark::Parameter& p : c.parameters)
        text += " " + p.tag + "(" + std::to_string(p.number) + (p.list ? "*" : "") + ")=[" +
                p.value + "]";
    for (const std::string& f : c.frames)
        text += " frame[" + f + "]";
    return text;
}

const std::string kLines = "<ATTRIBUT NAME=\"FAMILY\">Injection</ATTRIBUT>\n"
                           "<ATTRIBUT NAME=\"DEFCODE\">P0123</ATTRIBUT>\n"
                           "<ATTRIBUT NAME=\"DEFCODE\">P0420</ATTRIBUT>\n"
                           "<ATTRIBUT NAME=\"UNKNOWN\">x</ATTRIBUT>\n"
                           "<ATTRIBUT NAME=\"COMTRAME\">7E0 03 19 02 09</ATTRIBUT>\n"
                           "<ATTRIBUT NAME=\"NBDEF\"></ATTRIBUT>\n";
const std::string kStart =
    "<CARD NAME=\"102\" CALLER=\"DIAG\" RECIPIENT=\"\" DATE_HOUR=\"24/12/2026 12:53:5\">\n";
const std::string kStatuses = "<STATUS>done</STATUS>\n<STATUS></STATUS>\n";
const std::string kWritten = kStart + "<PARAM>\n" + kLines + "</PARAM>\n" + kStatuses + "</CARD>\n";

struct Case {
    const char* name;
    std::string card;
    bool quick; // the recorder's shape: read without the tree
};

const Case kCases[] = {
    {"as the recorder writes it", kWritten, true},
    {"without parameter lines or statuses",
     "<CARD NAME=\"1\" CALLER=\"\" RECIPIENT=\"\" DATE_HOUR=\"                   \">\n<PARAM>\n"
     "</PARAM>\n<STATUS></STATUS>\n<STATUS></STATUS>\n</CARD>\n",
     true},
    {"statuses first, three of them, two PARAM children",
     kStart + "<STATUS>a</STATUS>\n<STATUS>b</STATUS>\n<PARAM>\n" + kLines +
         "</PARAM>\n<STATUS>c</STATUS>\n<PARAM>\n<ATTRIBUT NAME=\"NBDEF\">2</ATTRIBUT>\n"
         "</PARAM>\n</CARD>\n",
     true},
    {"DATE_HOUR twice, the second shorter, and NAME last",
     "<CARD DATE_HOUR=\"24/12/2026 12:53:59\" DATE_HOUR=\"1/2/2027\" NAME=\"12\">\n<PARAM>\n"
     "<ATTRIBUT NAME=\"KM\">84250</ATTRIBUT>\n</PARAM>\n</CARD>\n",
     true},
    {"no NAME: kind 0, no class", "<CARD CALLER=\"X\">\n<PARAM>\n" + kLines + "</PARAM>\n</CARD>\n",
     true},
    {"a kind without parameter class",
     "<CARD NAME=\"16\">\n<PARAM>\n" + kLines + "</PARAM>\n</CARD>\n", true},
    {"texts with leading blanks, NUL bytes, > and an entity",
     kStart + "<PARAM>\n<ATTRIBUT NAME=\"FAMILY\"> \t" + std::string(1, '\0') +
         "a > b &amp; c </ATTRIBUT>\n</PARAM>\n<STATUS>  spaced  </STATUS>\n</CARD>\n",
     true},
    {"a line without attribute, one with two",
     kStart + "<PARAM>\n<ATTRIBUT>lost</ATTRIBUT>\n"
              "<ATTRIBUT TAG=\"NBDEF\" NAME=\"FAMILY\">3</"
              "ATTRIBUT>\n</PARAM>\n</CARD>\n",
     true},
    {"blanks before = and single quotes",
     "<CARD NAME =\"1\" CALLER='Q\" RECIPIENT=\"R\">\n<PARAM>\n</PARAM>\n</CARD>\n", true},
    {"no content at all", "<CARD NAME=\"1\"></CARD>\n", true},
    {"a long frame past the stream's buffer",
     kStart + "<PARAM>\n<ATTRIBUT NAME=\"COMTRAME\">" + std::string(200000, 'A') +
         "</ATTRIBUT>\n<ATTRIBUT NAME=\"FAMILY\">F</ATTRIBUT>\n</PARAM>\n</CARD>\n",
     true},
    // Shapes the recorder never writes: read by the tree.
    {"an unknown child", kStart + "<EXTRA>x</EXTRA>\n" + kStatuses + "</CARD>\n", false},
    {"text straight in the card", kStart + "loose text<STATUS>a</STATUS>\n</CARD>\n", false},
    {"an element inside a line's text",
     kStart + "<PARAM>\n<ATTRIBUT NAME=\"FAMILY\">a<B>c</B></ATTRIBUT>\n</PARAM>\n</CARD>\n",
     false},
    {"end tags with a blank",
     kStart + "<STATUS>a</STATUS >\n<PARAM>\n<ATTRIBUT NAME=\"X\">v</ATTRIBUT >\n"
              "</PARAM >\n</CARD >\n",
     false},
    {"an empty element", "<CARD NAME=\"1\"/>\n<CARD NAME=\"2\">\n</CARD>\n", false},
    {"a stray end tag in PARAM", kStart + "<PARAM>\n" + kLines + "</STATUS>\n</PARAM>\n</CARD>\n",
     false},
    {"attributes on PARAM and STATUS",
     kStart + "<PARAM A=\"1\">\n" + kLines + "</PARAM>\n<STATUS B=\"2\">s</STATUS>\n</CARD>\n",
     true},
    {"a missing end tag", kStart + "<PARAM>\n" + kLines + "</PARAM>\n<STATUS>s</STATUS>\n", false},
};

// Decodes bytes as the file reader does (from the "<" of the card) both ways.
void Compare(const TempToolDir& tool, const std::string& bytes, bool quick,
             const std::string& what) {
    tool.Write("card.xml", bytes);
    TraceStream byTree, byDecoder;
    ASSERT_TRUE(byTree.Open(tool.Path("card.xml"), TraceStream::kRead));
    ASSERT_TRUE(byDecoder.Open(tool.Path("card.xml"), TraceStream::kRead));
    TraceDecoder tree, decoder;
    CardRecord expected, got;
    tree.DecodeByTree(byTree, expected);
    decoder.Decode(byDecoder, got);
    EXPECT_EQ(Describe(got, byDecoder.Tell()), Describe(expected, byTree.Tell())) << what;
    EXPECT_EQ(byDecoder.TakeEndMet(), byTree.TakeEndMet()) << what;
    EXPECT_EQ(decoder.TreeReads(), quick ? 0u : 1u) << what;
}

TEST(TraceDecoder, TheQuickPathReadsWhatTheTreeReads) {
    TempToolDir tool;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Compare(tool, c.card + "<CARD NAME=\"1\">", c.quick, "LF");
        Compare(tool, WithCrlf(c.card) + "<CARD NAME=\"1\">", c.quick, "CR LF");
    }
}

// A card that the stream's buffer ends inside, at every byte of it: the quick
// tests of the texts the recorder writes stop at the buffer's end and read on
// byte by byte, as the tree does.
TEST(TraceDecoder, ACardAcrossTheStreamsBufferReadsAsTheTreeReadsIt) {
    const std::size_t buffer = 64 * 1024;
    const std::string card = kWritten;
    TempToolDir tool;
    for (std::size_t before = buffer - card.size() - 2; before <= buffer; ++before) {
        SCOPED_TRACE(before);
        Compare(tool, std::string(before, ' ') + card, true, "across the buffer");
        if (::testing::Test::HasFailure())
            break;
    }
}

// A card cut at every offset: the quick path gives way to the tree, which
// reads what the cut leaves; a record filled before keeps nothing of it.
TEST(TraceDecoder, ACardCutAnywhereReadsAsTheTreeReadsIt) {
    const std::string card = WithCrlf(kWritten);
    TempToolDir tool;
    TraceDecoder decoder;
    CardRecord reused;
    for (std::size_t cut = 0; cut <= card.size(); ++cut) {
        SCOPED_TRACE(cut);
        tool.Write("card.xml", card.substr(0, cut));
        TraceStream byTree, byDecoder;
        ASSERT_TRUE(byTree.Open(tool.Path("card.xml"), TraceStream::kRead));
        ASSERT_TRUE(byDecoder.Open(tool.Path("card.xml"), TraceStream::kRead));
        TraceDecoder tree;
        CardRecord expected;
        tree.DecodeByTree(byTree, expected);
        decoder.Decode(byDecoder, reused);
        ASSERT_EQ(Describe(reused, byDecoder.Tell()), Describe(expected, byTree.Tell()));
        ASSERT_EQ(byDecoder.TakeEndMet(), byTree.TakeEndMet());
        // The whole card once more into the same record: as new.
        TraceStream whole;
        tool.Write("whole.xml", card);
        ASSERT_TRUE(whole.Open(tool.Path("whole.xml"), TraceStream::kRead));
        CardRecord fresh;
        TraceDecoder other;
        other.Decode(whole, fresh);
        TraceStream again;
        ASSERT_TRUE(again.Open(tool.Path("whole.xml"), TraceStream::kRead));
        decoder.Decode(again, reused);
        ASSERT_EQ(Describe(reused, 0), Describe(fresh, 0));
    }
}

} // namespace
