// The public reader run ahead in a thread (tools/TraceReadAhead.h) and the
// trace's order the command's replay walk takes from it (tools/TraceOrder.h):
// the reader's own entries and order, past the number of entries the reader
// may be ahead, and a walk left early stops the reader instead of waiting for
// it.
#include "../tools/TraceOrder.h"
#include "../tools/TraceReadAhead.h"

#include "TestSupport.h"

#include <sesmark/reader.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using cli::TraceOrder;
using sesmark::EntryKind;

// A trace of `commands` commands, each of `cards` cards of alternating types
// with a context after every seventh card.
std::string ManyElements(int commands, int cards) {
    std::string text = "<?xml version=\"1.0\" ?>\n<SESMARK>\n";
    for (int c = 1; c <= commands; ++c) {
        text += "<COMMAND NAME=\"" + std::to_string(c) + "\">\n";
        for (int k = 0; k < cards; ++k) {
            text += "<CARD NAME=\"" + std::to_string(k % 2 ? 11 : 105) +
                    "\" CALLER=\"\" RECIPIENT=\"\" DATE_HOUR=\"\">\n<PARAM>\n"
                    "<ATTRIBUT NAME=\"VIN\">KZX1</ATTRIBUT>\n</PARAM>\n</CARD>\n";
            if (k % 7 == 6)
                text += "<CONTEXT NAME=\"n\">t</CONTEXT>\n";
        }
        text += "</COMMAND>\n";
    }
    return text + "</SESMARK>\n";
}

std::vector<TraceOrder::Item> ReaderOrder(const std::string& path) {
    std::vector<TraceOrder::Item> items;
    sesmark::TraceReader reader(path);
    sesmark::Entry e;
    while (reader.Next(e)) {
        if (e.kind == EntryKind::CommandStart)
            items.push_back({e.kind, e.command});
        else if (e.kind == EntryKind::Card)
            items.push_back({e.kind, e.card.type});
        else if (e.kind == EntryKind::Context)
            items.push_back({e.kind, 0});
    }
    return items;
}

TEST(TraceOrderTest, IsTheReadersOrderPastTheBound) {
    TempToolDir tool;
    const std::string path = tool.Path("many.xml");
    WriteFile(path, ManyElements(5, 2000));
    const std::vector<TraceOrder::Item> expected = ReaderOrder(path);
    ASSERT_GT(expected.size(), 100 * cli::TraceReadAhead::kAhead);
    for (int run = 0; run < 3; ++run) {
        TraceOrder order(path);
        TraceOrder::Item item{};
        std::size_t i = 0;
        for (; order.Next(item); ++i) {
            ASSERT_LT(i, expected.size());
            ASSERT_EQ(item.kind, expected[i].kind) << "element " << i;
            ASSERT_EQ(item.number, expected[i].number) << "element " << i;
        }
        EXPECT_EQ(i, expected.size());
        EXPECT_FALSE(order.Next(item)); // and stays at its end
    }
}

TEST(TraceOrderTest, TheReadAheadHandsOverTheReadersEntries) {
    TempToolDir tool;
    const std::string path = tool.Path("many.xml");
    WriteFile(path, ManyElements(3, 300));
    for (const bool frames : {false, true}) {
        sesmark::TraceReader reader(path);
        reader.SetFrameEntries(frames);
        cli::TraceReadAhead ahead(path, frames);
        sesmark::Entry mine, theirs;
        std::size_t n = 0;
        while (reader.Next(theirs)) {
            ASSERT_TRUE(ahead.Next(mine)) << "entry " << n;
            ASSERT_EQ(mine.kind, theirs.kind) << "entry " << n;
            ASSERT_EQ(mine.offset, theirs.offset) << "entry " << n;
            if (mine.kind == EntryKind::Card) {
                ASSERT_EQ(mine.card.offset, theirs.card.offset);
                ASSERT_EQ(mine.card.parameters.size(), theirs.card.parameters.size());
                ASSERT_EQ(mine.card.parameters[0].value, theirs.card.parameters[0].value);
            }
            ++n;
        }
        EXPECT_FALSE(ahead.Next(mine));
        EXPECT_GT(n, 900u);
    }
}

TEST(TraceOrderTest, AWalkLeftEarlyOrOnNoTraceEnds) {
    TempToolDir tool;
    const std::string path = tool.Path("many.xml");
    WriteFile(path, ManyElements(5, 2000));
    for (const int taken : {0, 1, 100, 5000}) {
        TraceOrder order(path);
        TraceOrder::Item item{};
        for (int i = 0; i < taken; ++i)
            ASSERT_TRUE(order.Next(item));
    } // the reader, blocked ahead, is stopped and joined here
    TraceOrder none(tool.Path("absent.xml"));
    TraceOrder::Item item{};
    EXPECT_FALSE(none.Next(item));
}

} // namespace
