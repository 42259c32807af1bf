// The public trace reader (sesmark/reader.h) and the public catalogue: traces
// the library records, read back with names and numbers as the catalogue gives
// them; CRLF files; every cut of a trace; readers in threads beside a
// recording; and the problems the reader reports.
#include "TestSupport.h"

#include "TrManage/CTrParamCatalogue.h"
#include "TrManage/LocalTime.h"

#include <sesmark/reader.h>
#include <sesmark/sesmark.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <thread>

namespace fs = std::filesystem;
using namespace sesmark;

namespace {

std::time_t FixedTime() {
    return LocalTimeOf(2026, 12, 24, 10, 5, 9);
}

// Every entry of a file; fails the test when the stream would not end.
std::vector<Entry> ReadAll(const std::string& path, std::size_t limit = 100000) {
    std::vector<Entry> entries;
    TraceReader reader(path);
    Entry entry;
    while (reader.Next(entry)) {
        entries.push_back(entry);
        if (entries.size() > limit) {
            ADD_FAILURE() << path << ": the reader does not end";
            break;
        }
    }
    return entries;
}

std::vector<Entry> Problems(const std::vector<Entry>& entries) {
    std::vector<Entry> out;
    for (const Entry& e : entries)
        if (e.kind == EntryKind::Problem)
            out.push_back(e);
    return out;
}

std::vector<ProblemKind> ProblemKinds(const std::vector<Entry>& entries) {
    std::vector<ProblemKind> kinds;
    for (const Entry& e : Problems(entries))
        kinds.push_back(e.problem.kind);
    return kinds;
}

std::string Describe(const std::vector<Entry>& entries) {
    std::string text;
    for (const Entry& e : entries) {
        switch (e.kind) {
        case EntryKind::HeaderBlock:
            text += "block " + e.block.tag + "\n";
            break;
        case EntryKind::CommandStart:
            text += "command " + std::to_string(e.command) + "\n";
            break;
        case EntryKind::CommandEnd:
            text += "end " + std::to_string(e.command) + (e.endSeen ? "" : " (unseen)") + "\n";
            break;
        case EntryKind::Card:
            text += "card " + std::to_string(e.card.type) + " in " + std::to_string(e.command);
            for (const Parameter& p : e.card.parameters)
                text += " " + p.tag + "(" + std::to_string(p.number) + (p.list ? "*" : "") +
                        ")=" + p.value;
            for (const std::string& s : e.card.status)
                text += " [" + s + "]";
            text += "\n";
            break;
        case EntryKind::Frame:
            text += "frame " + std::to_string(e.frameIndex) + " " + e.frame + "\n";
            break;
        case EntryKind::Context:
            text += "context " + e.context.name + "=" + e.context.text + "\n";
            break;
        case EntryKind::Problem:
            text += std::string("problem ") + ProblemKindName(e.problem.kind) + " line " +
                    std::to_string(e.problem.line) + "\n";
            break;
        }
    }
    return text;
}

// A tool directory in which sessions are recorded with a fixed clock.
class RecordedTrace : public ::testing::Test {
protected:
    void SetUp() override {
        SetClockForTests(FixedTime);
        tool.Write("Kelvamo.ini", "[InfoTrace]\nVersion=2.1\n");
        tool.Write("version.txt", "VSOFTVISU=21.00\n");
        tool.Reattach();
    }
    void TearDown() override { SetClockForTests(nullptr); }

    static void S(unsigned type, unsigned kind, const std::string& text) {
        Store(type, kind, text.c_str(), 0);
    }

    // The trace file last recorded in the history.
    std::string LastTrace() const {
        std::string newest;
        fs::file_time_type when{};
        for (const auto& f : fs::directory_iterator(tool.Histo()))
            if (f.path().extension() == ".xml" && (newest.empty() || f.last_write_time() > when)) {
                newest = f.path().string();
                when = f.last_write_time();
            }
        return newest;
    }

    // A short session: one command with a VIN card (two frames buffered before
    // it), a fault list, a context, and a card outside any command.
    std::string RecordShortSession() {
        NewTrace();
        S(1, 7, "DEBUT");
        S(3, 100, "10 22 F1 90");
        S(3, 100, "50 62 F1 90 4B 5A");
        S(2, 11, "DEBUT");
        S(3, 50, "KZX9Q8800TR012345");
        S(2, 11, "FIN");
        S(2, 102, "DEBUT");
        S(3, 12, "ENGINE");
        S(3, 18, "P0123");
        S(3, 18, "P0420");
        S(2, 102, "FIN");
        StoreContexte("ecu", "Dravex KM-3 injection");
        S(1, 7, "FIN");
        S(2, 1, "DEBUT");
        S(3, 1, "menu.sgml");
        S(2, 1, "FIN");
        EndTrace(0);
        return LastTrace();
    }

    TempToolDir tool;
};

} // namespace

// ---------------------------------------------------------------------------
// The catalogue.

TEST(Catalogue, EveryCardTypeOnceWithTheRowsTheLibraryRecordsWith) {
    std::vector<int> types;
    for (const CardClass& cls : CardClasses()) {
        types.push_back(cls.cardType);
        EXPECT_EQ(FindCardClass(cls.cardType), &cls);
        ASSERT_NE(cls.label, nullptr);
        EXPECT_NE(std::string(cls.label), "") << cls.cardType;
        const std::unique_ptr<CTrParam> param = CreateParamForCardKind(cls.cardType);
        if (cls.cardType == 16) {
            EXPECT_EQ(param, nullptr);
            EXPECT_TRUE(cls.rows.empty());
            continue;
        }
        auto* table = dynamic_cast<CTrTableParam*>(param.get());
        ASSERT_NE(table, nullptr) << cls.cardType;
        // The very rows the parameter is built from, not a copy.
        EXPECT_EQ(table->Description()->rows.data(), cls.rows.data()) << cls.cardType;
        EXPECT_EQ(table->Description()->rows.size(), cls.rows.size()) << cls.cardType;
        EXPECT_EQ(std::string(cls.className).substr(0, 3) == "CTr" ||
                      std::string(cls.className).substr(0, 3) == "Ctr",
                  true)
            << cls.className;
    }
    std::vector<int> expected;
    for (int t = 1; t <= 20; ++t)
        expected.push_back(t);
    for (int t = 100; t <= 141; ++t)
        expected.push_back(t);
    EXPECT_EQ(types, expected);
    EXPECT_EQ(FindCardClass(0), nullptr);
    EXPECT_EQ(FindCardClass(21), nullptr);
    EXPECT_EQ(FindCardClass(142), nullptr);
}

TEST(Catalogue, ClassesNamesLabelsAndRowLookups) {
    const struct {
        int type;
        const char* className;
        const char* label;
    } cases[] = {
        {1, "CTrPMenu", "menu"},
        {10, "CTrPLBox", "list box"},
        {102, "CTrPLDef", "fault list"},
        {117, "CTrPTchgtCalc", "ECU download"},
        {125, "CTrPTchgtCalc", "ECU download"},
        {140, "CTrPTGPvn", "PVN test over all families"},
    };
    for (const auto& c : cases) {
        const CardClass* cls = FindCardClass(c.type);
        ASSERT_NE(cls, nullptr);
        EXPECT_STREQ(cls->className, c.className);
        EXPECT_STREQ(cls->label, c.label);
    }
    const CardClass& faults = *FindCardClass(102);
    ASSERT_NE(FindRow(faults, "DEFCODE"), nullptr);
    EXPECT_EQ(FindRow(faults, "DEFCODE")->number, 18);
    EXPECT_TRUE(FindRow(faults, "DEFCODE")->list);
    EXPECT_FALSE(FindRow(faults, "FAMILY")->list);
    EXPECT_STREQ(FindRow(faults, 136)->tag, "SOURCE_LIBELLES");
    EXPECT_EQ(FindRow(faults, "defcode"), nullptr); // tags are exact
    EXPECT_EQ(FindRow(faults, 50), nullptr);
    // Two rows 50 in the connection card: the first is the one found.
    const CardClass& connection = *FindCardClass(111);
    EXPECT_EQ(FindRow(connection, 50), &connection.rows[2]);
}

// ---------------------------------------------------------------------------
// Recorded traces read back.

TEST_F(RecordedTrace, ShortSessionInFileOrderWithNamesNumbersFramesAndContexts) {
    const std::string path = RecordShortSession();
    const std::vector<Entry> entries = ReadAll(path);
    EXPECT_EQ(Describe(entries), "block INFO_MEMO\n"
                                 "block VERSION\n"
                                 "block WORKPLACE\n"
                                 "block CLIENT\n"
                                 "block VEHICLE\n"
                                 "command 7\n"
                                 "card 11 in 7 VIN(50)=KZX9Q8800TR012345 [] []\n"
                                 "frame 0 10 22 F1 90\n"
                                 "frame 1 50 62 F1 90 4B 5A\n"
                                 "card 102 in 7 FAMILY(12)=ENGINE CALCULO(19)= NBDEF(21)= "
                                 "HASJDD(22)= SOURCE_LIBELLES(136)= DEFCODE(18*)=P0123 "
                                 "DEFCODE(18*)=P0420 [] []\n"
                                 "context ecu=Dravex KM-3 injection\n"
                                 "end 7\n"
                                 "card 1 in 0 SGMLFILE(1)=menu.sgml ITEMSELECT(2)= ITEMTITLE(3)= "
                                 "PHRASETHESAUR(4)= KEYPRESS(5)= [] []\n");
    // Offsets and lines point at the elements' "<".
    const std::string bytes = ReadFile(path);
    for (const Entry& e : entries) {
        if (e.kind == EntryKind::Card) {
            EXPECT_EQ(bytes.compare(e.card.offset, 6, "<CARD "), 0);
            EXPECT_EQ(e.card.line,
                      1 + std::count(bytes.begin(), bytes.begin() + e.card.offset, '\n'));
            EXPECT_EQ(e.card.dateHour, "24/12/2026 10:5:9");
        }
        if (e.kind == EntryKind::HeaderBlock) {
            EXPECT_EQ(bytes.compare(e.block.offset, e.block.tag.size() + 1, "<" + e.block.tag), 0);
            EXPECT_EQ(e.block.length, e.block.expectedLength) << e.block.tag;
            EXPECT_EQ(bytes.compare(e.block.offset + e.block.length - 2, 3, "/>\n"), 0);
        }
        if (e.kind == EntryKind::CommandStart) {
            EXPECT_EQ(bytes.compare(e.offset, 9, "<COMMAND "), 0);
        }
    }
    // Each frame entry is its card's: at the card's offset, the frames in order.
    const Entry* card = nullptr;
    std::size_t frames = 0;
    for (const Entry& e : entries) {
        if (e.kind == EntryKind::Card) {
            card = &e;
            frames = 0;
        } else if (e.kind == EntryKind::Frame) {
            ASSERT_NE(card, nullptr);
            ASSERT_LT(frames, card->card.frames.size());
            EXPECT_EQ(e.offset, card->card.offset);
            EXPECT_EQ(e.frameIndex, frames);
            EXPECT_EQ(e.frame, card->card.frames[frames]);
            ++frames;
        }
    }
    EXPECT_EQ(frames, 0u); // the last card has no frame
    const Entry& vehicle = entries[4];
    ASSERT_NE(vehicle.block.Find("VIN"), nullptr);
    EXPECT_EQ(vehicle.block.Find("VIN")->substr(0, 17), "KZX9Q8800TR012345");
    EXPECT_EQ(vehicle.block.Find("NOPE"), nullptr);
    EXPECT_EQ(vehicle.block.attributes.front().name, "TYPE");
}

// Without frame entries the stream is the same but for them, and each card
// still holds its frames.
TEST_F(RecordedTrace, FramesOnlyWithTheirCardWhenFrameEntriesAreOff) {
    const std::string path = RecordShortSession();
    std::string withoutFrames;
    std::vector<std::vector<std::string>> frames;
    for (const Entry& e : ReadAll(path)) {
        if (e.kind != EntryKind::Frame)
            withoutFrames += Describe({e});
        if (e.kind == EntryKind::Card)
            frames.push_back(e.card.frames);
    }
    TraceReader reader(path);
    reader.SetFrameEntries(false);
    Entry entry;
    std::string seen;
    std::vector<std::vector<std::string>> seenFrames;
    while (reader.Next(entry)) {
        EXPECT_NE(entry.kind, EntryKind::Frame);
        seen += Describe({entry});
        if (entry.kind == EntryKind::Card)
            seenFrames.push_back(entry.card.frames);
    }
    EXPECT_EQ(seen, withoutFrames);
    EXPECT_EQ(seenFrames, frames);
    EXPECT_EQ(frames[0].size(), 2u);
}

// Every card type, every row of its class set to a value of its own: the reader
// gives each line its tag, number and list flag as the catalogue has them.
TEST_F(RecordedTrace, EveryCardKindReadsBackWithTheCatalogueNamesAndNumbers) {
    NewTrace();
    S(1, 12, "DEBUT");
    for (const CardClass& cls : CardClasses()) {
        S(3, 100, "v100"); // a frame, handed to the next card
        S(2, static_cast<unsigned>(cls.cardType), "DEBUT");
        for (const CatalogueRow& row : cls.rows)
            if (row.number != 32 && row.number != 100) // 32: the data set names a copied file
                S(3, static_cast<unsigned>(row.number), "v" + std::to_string(row.number));
        S(2, static_cast<unsigned>(cls.cardType), "FIN");
    }
    S(1, 12, "FIN");
    EndTrace(0);
    const std::vector<Entry> entries = ReadAll(LastTrace());
    EXPECT_TRUE(Problems(entries).empty()) << Describe(Problems(entries));

    std::size_t card = 0;
    for (const Entry& e : entries) {
        if (e.kind != EntryKind::Card)
            continue;
        ASSERT_LT(card, CardClasses().size());
        const CardClass& cls = CardClasses()[card++];
        EXPECT_EQ(e.card.type, cls.cardType);
        EXPECT_EQ(e.command, 12);
        std::map<std::string, int> seen;
        for (const Parameter& p : e.card.parameters) {
            const CatalogueRow* row = FindRow(cls, p.tag);
            ASSERT_NE(row, nullptr) << cls.cardType << " " << p.tag;
            EXPECT_EQ(p.number, row->number) << cls.cardType << " " << p.tag;
            EXPECT_EQ(p.list, row->list) << cls.cardType << " " << p.tag;
            if (p.number != 32) {
                EXPECT_EQ(p.value, "v" + std::to_string(p.number)) << cls.cardType << " " << p.tag;
            }
            ++seen[p.tag];
        }
        for (const CatalogueRow& row : cls.rows) {
            if (row.number == 100)
                continue;
            // The PVN telecoding card never writes its KEYPRESSED line.
            const bool written = !(cls.cardType == 20 && std::string(row.tag) == "KEYPRESSED");
            EXPECT_EQ(seen.count(row.tag) > 0, written) << cls.cardType << " " << row.tag;
        }
        const bool hasFrames = FindRow(cls, 100) != nullptr;
        EXPECT_EQ(e.card.frames,
                  hasFrames ? std::vector<std::string>{"v100"} : std::vector<std::string>{})
            << cls.cardType;
    }
    EXPECT_EQ(card, CardClasses().size());
}

TEST_F(RecordedTrace, CrlfTraceReadsTheSameBodyWithItsBlocksWhole) {
    const std::string path = RecordShortSession();
    std::string crlf;
    for (const char c : ReadFile(path)) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    WriteFile(tool.Path("crlf.xml"), crlf);
    const std::vector<Entry> lf = ReadAll(path);
    const std::vector<Entry> cr = ReadAll(tool.Path("crlf.xml"));
    std::string body;
    for (std::size_t i = 0; i < lf.size(); ++i)
        if (lf[i].kind != EntryKind::HeaderBlock && lf[i].kind != EntryKind::Problem)
            body += Describe({lf[i]});
    std::string crBody;
    const std::string lfText = ReadFile(path);
    std::vector<const HeaderBlock*> lfBlocks;
    for (const Entry& e : lf)
        if (e.kind == EntryKind::HeaderBlock)
            lfBlocks.push_back(&e.block);
    std::size_t blocks = 0;
    for (const Entry& e : cr) {
        if (e.kind == EntryKind::HeaderBlock) {
            ASSERT_LT(blocks, lfBlocks.size());
            const HeaderBlock& l = *lfBlocks[blocks++];
            // Values read whole, without the carriage returns around them.
            for (const Attribute& a : e.block.attributes)
                EXPECT_EQ(a.name.find('\r'), std::string::npos);
            // Each line one byte longer: the lines before "/>" hold one
            // carriage return each.
            const std::string_view text = std::string_view(lfText).substr(l.offset, l.length);
            const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
            EXPECT_EQ(e.block.length, l.length + lines) << e.block.tag;
            EXPECT_EQ(e.block.expectedLength, e.block.length) << e.block.tag;
        } else if (e.kind != EntryKind::Problem) {
            crBody += Describe({e});
        }
    }
    EXPECT_EQ(blocks, 5u);
    EXPECT_EQ(crBody, body);
    // The blocks are sound in the file's own line ends: nothing to report.
    EXPECT_EQ(ProblemKinds(cr), std::vector<ProblemKind>{});
}

// Every line a trace's entries give is its offset's line, in LF and CRLF
// files, past frames longer than the reader's buffer, and for a problem found
// only after a long element.
TEST_F(RecordedTrace, LinesAreExactPastLongFramesAndInCrlf) {
    NewTrace();
    S(1, 7, "DEBUT");
    for (int i = 0; i < 60; ++i) {
        S(3, 100, "10 22 F1 90");
        S(2, 11, "DEBUT");
        S(3, 50, "KZX9Q8800TR0" + std::to_string(10000 + i));
        S(2, 11, "FIN");
        if (i % 10 == 0)
            StoreContexte("ecu", "Dravex KM-3");
    }
    S(1, 7, "FIN");
    EndTrace(0);
    // Every seventh frame made 70 000 characters long (longer than a card's
    // frames may be when recorded, as a hand-made file may have them).
    std::string lf = ReadFile(LastTrace());
    const std::string shortFrame = "10 22 F1 90", longFrame(70000, 'A');
    int frame = 0;
    for (std::size_t at = lf.find(shortFrame); at != std::string::npos;
         at = lf.find(shortFrame, at + 1))
        if (frame++ % 7 == 3)
            lf.replace(at, shortFrame.size(), longFrame);
    std::string crlf;
    for (const char c : lf) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    // Cut inside the last long frame, of the last card: the cut is found at
    // the end of the file, the problem given at the card.
    const std::string cut = lf.substr(0, lf.rfind(longFrame) + 69000);
    const std::string crlfCut = crlf.substr(0, crlf.rfind(longFrame) + 69000);
    for (const auto& [name, bytes] : {std::pair<std::string, std::string>{"lf", lf},
                                      {"crlf", crlf},
                                      {"cut", cut},
                                      {"crlf-cut", crlfCut}}) {
        const std::string path = tool.Path(name + ".xml");
        WriteFile(path, bytes);
        const auto lineOf = [&](std::uint64_t offset) {
            return 1 + static_cast<std::uint64_t>(std::count(
                           bytes.begin(), bytes.begin() + static_cast<long>(offset), '\n'));
        };
        std::size_t cards = 0, problems = 0;
        for (const Entry& e : ReadAll(path)) {
            if (e.kind == EntryKind::Card) {
                ++cards;
                EXPECT_EQ(e.card.line, lineOf(e.card.offset)) << name << " card " << cards;
            } else if (e.kind == EntryKind::HeaderBlock) {
                EXPECT_EQ(e.block.line, lineOf(e.block.offset)) << name << " " << e.block.tag;
            } else if (e.kind == EntryKind::Context) {
                EXPECT_EQ(e.context.line, lineOf(e.context.offset)) << name << " context";
            } else if (e.kind == EntryKind::Problem) {
                ++problems;
                EXPECT_EQ(e.problem.line, lineOf(e.problem.offset))
                    << name << " " << e.problem.message;
            }
        }
        EXPECT_EQ(cards, 60u) << name; // the cut card still shows, flagged
        EXPECT_EQ(problems > 0, name.ends_with("cut")) << name;
    }
}

// Every prefix of a recorded trace, as a crash would leave it: the reader
// never crashes or hangs, and ends with a problem.
TEST_F(RecordedTrace, EveryCutOfATraceEndsWithAProblem) {
    const std::string full = RecordShortSession();
    const std::string bytes = ReadFile(full);
    const std::string cut = tool.Path("cut.xml");
    std::size_t cardsAtFull = 0;
    for (const Entry& e : ReadAll(full))
        cardsAtFull += e.kind == EntryKind::Card ? 1 : 0;
    // Only the line feed after the closing root tag may go without a problem.
    const std::size_t whole = bytes.rfind("</SESMARK>") + 10;
    std::size_t lastCards = 0;
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        WriteFile(cut, bytes.substr(0, n));
        const std::vector<Entry> entries = ReadAll(cut, 1000);
        ASSERT_FALSE(entries.empty()) << n;
        if (n < whole) {
            ASSERT_EQ(entries.back().kind, EntryKind::Problem) << "cut at " << n;
        }
        std::size_t cards = 0;
        for (const Entry& e : entries)
            cards += e.kind == EntryKind::Card ? 1 : 0;
        // Cards only appear as the cut moves on (a cut card still shows, flagged).
        EXPECT_GE(cards, lastCards) << n;
        lastCards = cards;
    }
    EXPECT_EQ(lastCards, cardsAtFull);
    WriteFile(cut, bytes);
    EXPECT_TRUE(Problems(ReadAll(cut)).empty());
}

// Readers in several threads at once, one of them on the trace being recorded.
TEST_F(RecordedTrace, ReadersInThreadsBesideARecording) {
    const std::string fixed = tool.Path("fixed.xml");
    WriteFile(fixed, ReadFile(RecordShortSession()));
    const std::string expected = Describe(ReadAll(fixed));

    NewTrace();
    const std::string live = LastTrace();
    ASSERT_TRUE(FileExists(live)) << live;
    std::atomic<bool> recording{true};
    std::atomic<int> mismatches{0};
    std::atomic<int> liveReads{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t)
        readers.emplace_back([&] {
            while (recording)
                if (Describe(ReadAll(fixed)) != expected)
                    ++mismatches;
        });
    readers.emplace_back([&] {
        while (recording) {
            const std::vector<Entry> entries = ReadAll(live, 1000000);
            if (entries.empty() || entries.back().kind != EntryKind::Problem)
                ++mismatches; // the live trace has no epilogue yet
            ++liveReads;
        }
    });
    S(1, 3, "DEBUT");
    for (int i = 0; i < 400; ++i) {
        S(3, 100, "62 F1 90 " + std::to_string(i));
        S(2, 11, "DEBUT");
        S(3, 50, "KZX9Q8800TR0" + std::to_string(10000 + i));
        S(2, 11, "FIN");
        StoreContexte("step", std::to_string(i).c_str());
    }
    S(1, 3, "FIN");
    // Let the readers see the trace a few more times before it ends.
    while (liveReads < 3)
        std::this_thread::yield();
    recording = false;
    for (std::thread& t : readers)
        t.join();
    EndTrace(0);
    EXPECT_EQ(mismatches, 0);
    const std::vector<Entry> finished = ReadAll(live);
    EXPECT_TRUE(Problems(finished).empty()) << Describe(Problems(finished));
    std::size_t cards = 0;
    for (const Entry& e : finished)
        cards += e.kind == EntryKind::Card ? 1 : 0;
    EXPECT_EQ(cards, 400u);
}

// A reader made and read in one thread goes on in another once the first has
// ended, and is destroyed in a third: it reads with the state of the thread it
// is in, not with that of the thread that ended.
TEST_F(RecordedTrace, OneReaderReadInTurnByThreadsThatEnd) {
    const std::string path = RecordShortSession();
    const std::vector<Entry> expected = ReadAll(path);
    ASSERT_GT(expected.size(), 8u);
    std::unique_ptr<TraceReader> reader;
    std::vector<Entry> seen;
    const auto readSome = [&](std::size_t count) {
        Entry entry;
        for (std::size_t i = 0; i < count && reader->Next(entry); ++i)
            seen.push_back(entry);
    };
    std::thread first([&] {
        reader = std::make_unique<TraceReader>(path);
        readSome(8);
    });
    // The second thread starts while the first still runs, so that it does not
    // take over the first one's stack and thread-local storage.
    std::atomic<bool> firstEnded{false};
    std::thread second([&] {
        while (!firstEnded)
            std::this_thread::yield();
        readSome(expected.size());
    });
    first.join();
    firstEnded = true;
    second.join();
    std::thread([&] { reader.reset(); }).join();
    EXPECT_EQ(Describe(seen), Describe(expected));
}

// ---------------------------------------------------------------------------
// Problems on small damaged files.

namespace {
const std::string kRoot = "<?xml version=\"1.0\" ?>\n<SESMARK>\n";
const std::string kCard = "<CARD NAME=\"11\" CALLER=\"\" RECIPIENT=\"\" DATE_HOUR=\"\">\n<PARAM>\n"
                          "<ATTRIBUT NAME=\"VIN\">KZX1</ATTRIBUT>\n</PARAM>\n"
                          "<STATUS></STATUS>\n<STATUS></STATUS>\n</CARD>\n";
const std::string kEnd = "</SESMARK>\n";

std::string Nested(int depth) {
    std::string text = "<CARD NAME=\"1\">\n<PARAM>\n";
    for (int i = 0; i < depth; ++i)
        text += "<N>";
    for (int i = 0; i < depth; ++i)
        text += "</N>";
    return text + "\n</PARAM>\n</CARD>\n";
}

// A version block of the library's layout, with values of the given widths.
std::string VersionBlock(std::size_t width) {
    return "<VERSION VERSION_TRACE=\"" + std::string(width, 'x') + "\"\n            VERSION_CD=\"" +
           std::string(width, 'y') + "\"\n/>\n";
}
} // namespace

TEST(TraceReaderProblems, EachDamageIsReportedWithItsLine) {
    const struct {
        const char* name;
        std::string content;
        std::vector<ProblemKind> problems;
        std::uint64_t firstLine; // of the first problem
        std::size_t cards;
    } cases[] = {
        {"clean", kRoot + kCard + kEnd, {}, 0, 1},
        {"unknown element",
         kRoot + "<EXTRA A=\"1\"/>\n" + kCard + kEnd,
         {ProblemKind::UnknownElement},
         3,
         1},
        {"cut card",
         kRoot + kCard + kCard.substr(0, 60),
         {ProblemKind::CutElement, ProblemKind::MissingEpilogue},
         10,
         2},
        {"cut tag",
         kRoot + kCard + "<CAR",
         {ProblemKind::CutElement, ProblemKind::MissingEpilogue},
         10,
         1},
        {"missing epilogue", kRoot + kCard, {ProblemKind::MissingEpilogue}, 10, 1},
        {"tag cut inside an open command",
         kRoot + "<COMMAND NAME=\"7\">\n" + kCard + "</",
         {ProblemKind::CutElement, ProblemKind::MissingEpilogue},
         11,
         1},
        {"content after the epilogue", kRoot + kEnd + kCard, {ProblemKind::MissingEpilogue}, 11, 1},
        {"text after the epilogue",
         kRoot + kCard + kEnd + "ABE/",
         {ProblemKind::MissingEpilogue},
         11,
         1},
        {"blanks after the epilogue", kRoot + kCard + kEnd + " \t\r\n\n", {}, 0, 1},
        {"depth limit", kRoot + Nested(80) + kEnd, {ProblemKind::DepthLimit}, 3, 1},
        {"nesting within the limit", kRoot + Nested(20) + kEnd, {}, 0, 1},
        {"sound block", kRoot + VersionBlock(30) + kEnd, {}, 0, 0},
        {"short block", kRoot + VersionBlock(29) + kEnd, {ProblemKind::BlockLength}, 3, 0},
        {"sound block with CR LF line ends", kRoot + WithCrlf(VersionBlock(30)) + kEnd, {}, 0, 0},
        {"short block with CR LF line ends",
         kRoot + WithCrlf(VersionBlock(29)) + kEnd,
         {ProblemKind::BlockLength},
         3,
         0},
        {"block with CR LF after \"/>\" only",
         kRoot + VersionBlock(30).substr(0, 114) + "\r\n" + kEnd,
         {ProblemKind::BlockLength},
         3,
         0},
        {"block without its line feed",
         kRoot + VersionBlock(30).substr(0, 114) + " " + kEnd,
         {ProblemKind::BlockLength},
         3,
         0},
        {"not a trace", "root:x:0:0:root:/root:/bin/bash\n", {ProblemKind::NotATrace}, 1, 0},
        {"empty file", "", {ProblemKind::NotATrace}, 1, 0},
    };
    TempToolDir tool;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = tool.Path("damaged.xml");
        WriteFile(path, c.content);
        const std::vector<Entry> entries = ReadAll(path);
        EXPECT_EQ(ProblemKinds(entries), c.problems) << Describe(entries);
        if (!c.problems.empty()) {
            EXPECT_EQ(Problems(entries).front().problem.line, c.firstLine) << Describe(entries);
            EXPECT_FALSE(Problems(entries).front().problem.message.empty());
            // A damaged file's stream ends with its problems.
            if (c.content.find(kEnd) == std::string::npos) {
                EXPECT_EQ(entries.back().kind, EntryKind::Problem) << Describe(entries);
            }
        }
        std::size_t cards = 0;
        for (const Entry& e : entries)
            cards += e.kind == EntryKind::Card ? 1 : 0;
        EXPECT_EQ(cards, c.cards) << Describe(entries);
        TraceReader reader(path);
        Entry entry;
        while (reader.Next(entry)) {
        }
        EXPECT_EQ(reader.IsTrace(), c.problems != std::vector<ProblemKind>{ProblemKind::NotATrace});
        EXPECT_EQ(reader.Size(), c.content.size());
    }
}

TEST(TraceReaderProblems, UnopenableFilesGiveOneUnreadableEntry) {
    TempToolDir tool;
    for (const std::string& path : {tool.Path("missing.xml"), tool.Histo()}) {
        const std::vector<Entry> entries = ReadAll(path);
        ASSERT_EQ(entries.size(), 1u) << path;
        EXPECT_EQ(entries[0].problem.kind, ProblemKind::Unreadable) << path;
        TraceReader reader(path);
        EXPECT_EQ(reader.Path(), path);
        EXPECT_FALSE(reader.IsTrace());
    }
}

TEST(TraceReaderProblems, CommandsClosedByTheNextCommandOrTheEnd) {
    TempToolDir tool;
    const std::string path = tool.Path("commands.xml");
    WriteFile(path, kRoot + "<COMMAND NAME=\"4\">\n" + kCard + "<COMMAND NAME=\"99\">\n" +
                        "<CONTEXT NAME=\"a\">b</CONTEXT>\n" + "</COMMAND>\n</COMMAND>\n" +
                        "<COMMAND NAME=\"5\">\n" + kEnd);
    EXPECT_EQ(Describe(ReadAll(path)), "command 4\n"
                                       "card 11 in 4 VIN(50)=KZX1 [] []\n"
                                       "end 4 (unseen)\n"
                                       "command 0\n" // out of range, recorded as 0
                                       "context a=b\n"
                                       "end 0\n"
                                       "command 5\n"
                                       "end 5 (unseen)\n");
}
