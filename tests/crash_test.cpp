// Sessions recorded in child processes killed with SIGKILL at random moments.
// The library promises that every element handed over is in the file when the
// exported call returns, that the header blocks are rewritten in place with
// their exact lengths, and that "Kelvamo.ini" is replaced whole, never
// half-written. Each child reports every completed call through a pipe; after
// the kill the parent reads what was left and checks it against the reports.
#include "TestSupport.h"

#include "TrManage/CTrElmt.h"
#include "TrManage/CTrFile.h"
#include "TrManage/CTrParam.h"
#include "TrManage/CTrTableInfo.h"
#include "TrManage/InfoBlocks.h"

#include <sesmark/InfoPointDeVente.h>
#include <sesmark/sesmark.h>

#include <gtest/gtest.h>

#include <cctype>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <random>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const std::string kProlog = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\" ?>\n"
                            "<!DOCTYPE SESMARK SYSTEM \"kelvamo.dtd\">\n\n"
                            "<SESMARK>\n\n";

// The header blocks in document order: their opening tag and exact length, as
// their layouts give them.
struct HeaderBlock {
    std::string tag;
    std::size_t length;
};
std::vector<HeaderBlock> Header() {
    std::vector<HeaderBlock> blocks;
    for (InfoBlockIndex index : InfoBlocks::kDocumentOrder) {
        const InfoLayout& layout = InfoBlocks::Layout(index);
        blocks.push_back({std::string("<") + layout.element, layout.TextLength()});
    }
    return blocks;
}

void Report(int fd, const std::string& line) {
    const std::string text = line + "\n";
    (void)!write(fd, text.data(), text.size());
}

std::string Value(int i) {
    return "value " + std::to_string(i);
}

// The child's session: a trace with cards, frames, contexts, block refreshes
// and memo copies (which rewrite the header and write the settings), until it
// is killed. Reports "T<slot>" once the trace is open and "C<i>" after card i's
// "FIN" has returned.
[[noreturn]] void RecordUntilKilled(int fd, unsigned seed) {
    std::mt19937 random(seed);
    NewTrace();
    Report(fd, "T"); // NewTrace has returned
    for (int i = 0;; ++i) {
        const std::string frame(1 + random() % 300, 'A' + static_cast<char>(i % 26));
        Store(3, 100, frame.c_str(), 0);
        Store(2, 105, "DEBUT", 0);
        Store(3, 31, Value(i).c_str(), 0);
        Store(2, 105, "FIN", 0);
        Report(fd, "C" + std::to_string(i));
        switch (random() % 8) {
        case 0:
            Store(9, 0, "", 0); // vehicle block rewritten in place
            break;
        case 1:
            StoreContexte("ECU", Value(i).c_str());
            break;
        case 2: {
            std::string vin = "QZWAB0000" + std::to_string(i), km = "1200", dam = "01/01/2020";
            CopyTrToMemo(0, vin, km, dam, 1); // header rewritten, settings written
            break;
        }
        default:
            break;
        }
    }
}

// What the parent learns from a child's reports, line by line as they come:
// whether the trace is open, and the last card reported.
class Reports {
public:
    explicit Reports(int fd) : m_Fd(fd) {}

    bool traceOpen = false;
    int lastCard = -1;

    // Reads until `card` has been reported (-1: until the trace is open), or
    // the child is gone. True when it was reported.
    bool WaitForCard(int card) {
        while (!Reached(card) && ReadSome()) {
        }
        return Reached(card);
    }
    // Reads what is left once the child is gone.
    void ReadToEnd() {
        while (ReadSome()) {
        }
    }

private:
    bool Reached(int card) const { return card < 0 ? traceOpen : lastCard >= card; }

    bool ReadSome() {
        char buf[4096];
        const ssize_t n = read(m_Fd, buf, sizeof buf);
        if (n <= 0)
            return false;
        m_Pending.append(buf, static_cast<std::size_t>(n));
        for (std::size_t end; (end = m_Pending.find('\n')) != std::string::npos;) {
            const std::string line = m_Pending.substr(0, end);
            m_Pending.erase(0, end + 1);
            if (line.empty())
                continue;
            if (line[0] == 'T')
                traceOpen = true;
            else if (line[0] == 'C')
                lastCard = std::stoi(line.substr(1));
        }
        return true;
    }

    int m_Fd;
    std::string m_Pending;
};

bool IsNumber(const std::string& v) {
    if (v.empty())
        return false;
    for (char c : v)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// "Kelvamo.ini" parses line by line, and the bookkeeping keys hold numbers
// (a shifted history key may be empty).
void ExpectSettingsWhole(const std::string& text, const std::string& where) {
    SCOPED_TRACE(where);
    ASSERT_FALSE(text.empty()) << "settings file empty";
    EXPECT_EQ(text.back(), '\n') << "settings file cut inside a line";
    std::istringstream in(text);
    std::string section;
    for (std::string line; std::getline(in, line);) {
        if (line.empty())
            continue;
        if (line.front() == '[') {
            ASSERT_EQ(line.back(), ']') << line;
            section = line.substr(1, line.size() - 2);
            continue;
        }
        const std::size_t eq = line.find('=');
        ASSERT_NE(eq, std::string::npos) << "not a key line: " << line;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (section == "FichierFIFO" || (section == "JDD" && key == "LastSaved")) {
            EXPECT_TRUE(IsNumber(value)) << section << " " << key << "=" << value;
        } else if (section == "JDD" && key.rfind("Histo", 0) == 0) {
            // The rotation shifts a missing key as a single blank, which the
            // settings file keeps as an empty value.
            EXPECT_TRUE(IsNumber(value) || value.empty() || value == " ") << key << "=" << value;
        }
    }
}

std::string Dir(const std::string& path) {
    return path.substr(0, path.rfind('/') + 1);
}
std::string Name(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

// The killed trace: prolog and header blocks with their exact lengths, then
// every card reported as written, in order, with its value.
void ExpectTraceKeepsHandedOver(const std::string& path, int lastCard, const std::string& where) {
    SCOPED_TRACE(where);
    const std::string text = ReadFile(path);
    ASSERT_EQ(text.compare(0, kProlog.size(), kProlog), 0) << "prolog damaged";
    std::size_t at = kProlog.size();
    ASSERT_EQ(text.compare(at, 7, "<INFO>\n"), 0);
    at += 7;
    for (const HeaderBlock& block : Header()) {
        const std::string tag = block.tag;
        ASSERT_EQ(text.compare(at, tag.size(), tag), 0) << tag << " not at its place";
        ASSERT_EQ(text.compare(at + block.length - 3, 3, "/>\n"), 0)
            << tag << " has not kept its length " << block.length;
        at += block.length;
    }
    ASSERT_EQ(text.compare(at, 9, "</INFO>\n\n"), 0);
    EXPECT_EQ(text.find("</SESMARK>"), std::string::npos);

    // Each element goes to the file in one write, but a SIGKILL stops a write
    // between two pages: the element being written when the kill came may be
    // cut, at a page boundary and nowhere else. That last element is not
    // handed over; the cards before it are read from the whole part.
    std::string whole = text;
    const std::size_t lastCardStart = text.rfind("<CARD ");
    if (lastCardStart != std::string::npos &&
        text.find("</CARD>\n", lastCardStart) == std::string::npos)
        whole = text.substr(0, lastCardStart);
    else if (!text.empty() && text.back() != '\n')
        whole = text.substr(0, text.rfind('\n') + 1);
    std::string readPath = path;
    if (whole.size() != text.size()) {
        EXPECT_EQ(text.size() % static_cast<std::size_t>(sysconf(_SC_PAGESIZE)), 0u)
            << "the file ends inside an element, away from a page boundary";
        readPath = Dir(path) + "whole-part.xml";
        WriteFile(readPath, whole);
    }
    struct RemoveCopy {
        std::string copy, original;
        ~RemoveCopy() {
            if (copy != original)
                std::remove(copy.c_str());
        }
    } removeCopy{readPath, path};

    CTrFile reader(Dir(readPath), Name(readPath), TraceStream::kRead);
    int blocks = 0, cards = 0;
    while (auto element = reader.ReadElement(0)) {
        if (element->GetType() >= 6) {
            ++blocks;
        } else if (element->GetType() == 2) {
            std::string v;
            ASSERT_NE(element->GetParam(), nullptr);
            element->GetParam()->GetAttribut(31, v);
            ASSERT_EQ(v, Value(cards)) << "card " << cards << " out of order or damaged";
            ++cards;
        }
    }
    EXPECT_EQ(blocks, 5);
    // The card whose "FIN" returned just before the kill may be unreported.
    EXPECT_GE(cards, lastCard + 1) << "a card handed over before the kill is missing";
    EXPECT_LE(cards, lastCard + 2);
}

} // namespace

// 240 kills in three tool directories; each new child first runs NewTrace on
// what the killed one left (a short history, so the rotation's removals,
// renames and settings writes are killed too).
TEST(CrashTest, KilledRecordingsKeepEverythingHandedOver) {
    constexpr int kGroups = 3, kKillsPerGroup = 80;
    std::mt19937 random(20261222);
    int kills = 0, tracesChecked = 0, maxCards = 0;
    for (int group = 0; group < kGroups; ++group) {
        TempToolDir tool;
        tool.Write("Kelvamo.ini", "[FichierFIFO]\nFifoLength=3\n");
        tool.Reattach();
        for (int round = 0; round < kKillsPerGroup; ++round) {
            const std::string where =
                "group " + std::to_string(group) + ", kill " + std::to_string(round);
            int reports[2];
            ASSERT_EQ(pipe(reports), 0);
            // A fresh process, as after a crash of the host: the manager reads
            // the directories and the settings anew.
            const unsigned seed = static_cast<unsigned>(random());
            const int delayUs = static_cast<int>(random() % 4000);
            const int fromCard = static_cast<int>(random() % 41) - 1;
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                close(reports[0]);
                tool.Reattach();
                RecordUntilKilled(reports[1], seed);
            }
            close(reports[1]);
            // Every other kill is timed from the start and also hits NewTrace
            // and its rotation. The others are timed from a seeded card's
            // report (none: the end of NewTrace), so that they reach into the
            // session, and deep into it, however busy the machine is.
            Reports r(reports[0]);
            const bool reached = round % 2 == 0 || r.WaitForCard(fromCard);
            usleep(static_cast<useconds_t>(delayUs));
            kill(child, SIGKILL);
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
                << where << ": the child ended on its own";
            ASSERT_TRUE(reached) << where << ": the child never reported card " << fromCard;
            r.ReadToEnd();
            close(reports[0]);
            ++kills;

            if (FileExists(tool.Path("Kelvamo.ini")))
                ExpectSettingsWhole(ReadFile(tool.Path("Kelvamo.ini")), where);
            if (!r.traceOpen)
                continue; // killed inside NewTrace: the settings are what counts
            // The trace being recorded is the newest history slot.
            const std::string slot = [&] {
                std::istringstream in(ReadFile(tool.Path("Kelvamo.ini")));
                std::string section;
                for (std::string line; std::getline(in, line);) {
                    if (!line.empty() && line[0] == '[')
                        section = line;
                    else if (section == "[FichierFIFO]" && line.rfind("LastSaved=", 0) == 0)
                        return line.substr(10);
                }
                return std::string();
            }();
            ASSERT_TRUE(IsNumber(slot)) << where;
            ExpectTraceKeepsHandedOver(tool.Histo() + "trace" + slot + ".xml", r.lastCard, where);
            ++tracesChecked;
            maxCards = std::max(maxCards, r.lastCard + 1);
            if (HasFatalFailure())
                return;
        }

        // After the last kill, a new process records a whole trace.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            tool.Reattach();
            NewTrace();
            Store(2, 105, "DEBUT", 0);
            Store(3, 31, "after the crashes", 0);
            Store(2, 105, "FIN", 0);
            EndTrace(1);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        const std::string newest = tool.Histo() + "trace3.xml";
        const std::string text = ReadFile(newest);
        ASSERT_GE(text.size(), 10u);
        EXPECT_EQ(text.substr(text.size() - 10), "</SESMARK>");
        EXPECT_NE(text.find(">after the crashes</ATTRIBUT>"), std::string::npos);
        ExpectSettingsWhole(ReadFile(tool.Path("Kelvamo.ini")), "after the crashes");
    }
    EXPECT_GE(kills, 200);
    // The random moments must reach well into the sessions, not only NewTrace.
    EXPECT_GE(tracesChecked, kills / 2);
    EXPECT_GT(maxCards, 10);
}

namespace {

const char* const kVins[] = {"QZWKILL0000000001", "QZWKILL0000000002", "QZWKILL0000000003"};
const char* const kNames[] = {"GARAGE UN", "GARAGE DEUX", "GARAGE TROIS"};

// The child of the rewrite and copy kills: a recording of its own, then,
// until it is killed, a seeded mix of what a workshop does beside it: the
// vehicle data and the workplace of a stored trace rewritten, the recording
// copied into memo slot 0 and into a slot emptied first.
[[noreturn]] void RewriteAndCopyUntilKilled(const std::string& stored, unsigned seed, int ready) {
    std::mt19937 random(seed);
    NewTrace();
    Store(2, 105, "DEBUT", 0);
    Store(3, 31, "recording beside the rewrites", 0);
    Store(2, 105, "FIN", 0);
    Report(ready, "R"); // the kill is timed from here
    for (int i = 0;; ++i) {
        if (i > 0)
            Report(ready, "O"); // one more piece of work done
        switch (random() % 4) {
        case 0:
            SetTraceInfoVehicule(stored, kVins[random() % 3], "010120", std::to_string(i));
            break;
        case 1: {
            InfoPointDeVente record;
            record.SetCorporateName(kNames[random() % 3]);
            record.SetCity("Ville " + std::to_string(random() % 100));
            record.SauveGarder_Trace(stored);
            break;
        }
        case 2: {
            std::string vin = kVins[0], km = "1", dam = "010120";
            CopyTrToMemo(0, vin, km, dam, 1);
            break;
        }
        default: {
            const int slot = 5 + static_cast<int>(random() % 3);
            DeleteTrace(slot);
            std::string vin = kVins[1], km = "2", dam = "010120";
            CopyTrToMemo(slot, vin, km, dam, 1);
            break;
        }
        }
    }
}

// The header of a stored trace whose workplace lines the point-of-sale
// record has rewritten: the lines the recorder leaves empty (POSTBOX,
// INTERNATIONAL, COUNTRY) then hold 30 characters too.
std::vector<HeaderBlock> RewrittenHeader() {
    std::vector<HeaderBlock> blocks = Header();
    for (HeaderBlock& block : blocks)
        if (block.tag == "<WORKPLACE")
            for (const InfoLine& line : InfoBlocks::Layout(kWorkplaceBlock).lines)
                if (line.width == 0)
                    block.length += 30;
    return blocks;
}

// A stored trace after a killed rewrite: old or new, so whole, of the same
// size (once its workplace lines have been rewritten, every rewrite keeps each
// line's width), each header block at its place with its length, its VIN one
// of those written.
void ExpectStoredTraceWhole(const std::string& path, std::size_t size, const std::string& where) {
    SCOPED_TRACE(where);
    const std::string text = ReadFile(path);
    ASSERT_EQ(text.size(), size) << "the stored trace changed its size";
    ASSERT_EQ(text.compare(0, kProlog.size(), kProlog), 0) << "prolog damaged";
    std::size_t at = kProlog.size() + 7;
    for (const HeaderBlock& block : RewrittenHeader()) {
        ASSERT_EQ(text.compare(at, block.tag.size(), block.tag), 0) << block.tag;
        ASSERT_EQ(text.compare(at + block.length - 3, 3, "/>\n"), 0) << block.tag;
        at += block.length;
    }
    EXPECT_EQ(text.substr(text.size() - 10), "</SESMARK>");
    std::string type, dam, vin, km;
    ASSERT_EQ(GetTraceInfoVehicule(path, type, dam, vin, km), 1);
    EXPECT_TRUE(vin == "QZWSTORED00000001" || vin == kVins[0] || vin == kVins[1] || vin == kVins[2])
        << vin;
}

} // namespace

// 800 kills spread over the rewrites of a stored trace (vehicle set, pdv
// apply) and the memo copies beside a recording: after each, the stored trace
// and every memo slot are old or new, never cut, the settings whole, and the
// next start of the library leaves no temporary file of the killed process.
TEST(CrashTest, KilledRewritesAndCopiesLeaveOldOrNew) {
    constexpr int kKills = 800;
    std::mt19937 random(20261224);
    TempToolDir tool;
    tool.Write("Kelvamo.ini", "[FichierFIFO]\nFifoLength=50\n");
    tool.Reattach();
    NewTrace();
    SetVIN("QZWSTORED00000001");
    Store(2, 105, "DEBUT", 0);
    Store(3, 31, "stored", 0);
    Store(2, 105, "FIN", 0);
    EndTrace(1);
    const std::string stored = tool.Histo() + "trace1.xml";
    {
        // Its workplace lines take their full width once, before the kills.
        InfoPointDeVente record;
        ASSERT_EQ(record.SauveGarder_Trace(stored), 1);
    }
    const std::size_t size = ReadFile(stored).size();
    int copies = 0, rewritten = 0;
    std::string last = ReadFile(stored);
    for (int round = 0; round < kKills; ++round) {
        const std::string where = "kill " + std::to_string(round);
        // The history is kept short: each child records one more trace.
        tool.Write("Kelvamo.ini", "[FichierFIFO]\nFifoLength=50\nLastSaved=1\n");
        const unsigned seed = static_cast<unsigned>(random());
        const int delayUs = static_cast<int>(random() % 6000);
        const int afterWork = static_cast<int>(random() % 3);
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            tool.Reattach();
            RewriteAndCopyUntilKilled(stored, seed, ready[1]);
        }
        close(ready[1]);
        // Timed from the end of the child's start and a seeded number of
        // pieces of work done, so that a busy machine still kills inside the
        // work beside the recording, and after some of it.
        int reported = 0;
        for (char c; reported < 1 + afterWork && read(ready[0], &c, 1) == 1;)
            reported += c == 'R' || c == 'O';
        usleep(static_cast<useconds_t>(delayUs));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        close(ready[0]);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << where;
        ASSERT_EQ(reported, 1 + afterWork) << where << ": the child stopped working";

        ExpectStoredTraceWhole(stored, size, where);
        const std::string now = ReadFile(stored);
        rewritten += now != last;
        last = now;
        for (const char* slot : {"traceta.xml", "traceS5.xml", "traceS6.xml", "traceS7.xml"}) {
            const std::string memo = tool.Memo() + slot;
            if (!FileExists(memo))
                continue;
            ++copies;
            const std::string text = ReadFile(memo);
            ASSERT_GE(text.size(), 10u) << where << " " << slot;
            EXPECT_EQ(text.substr(text.size() - 10), "</SESMARK>")
                << where << " " << slot << " cut";
        }
        ExpectSettingsWhole(ReadFile(tool.Path("Kelvamo.ini")), where);
        // The next start clears what the killed process left half-written.
        tool.Reattach();
        EXPECT_EQ(TemporariesBeside(stored), "") << where;
        EXPECT_EQ(TemporariesBeside(tool.Memo() + "x"), "") << where;
        EXPECT_EQ(TemporariesBeside(tool.Path("Kelvamo.ini")), "") << where;
        if (HasFatalFailure())
            return;
    }
    // The kills must reach past the recording's start into the work beside it.
    EXPECT_GT(copies, kKills / 2) << "memo copies";
    EXPECT_GT(rewritten, kKills / 8) << "rewrites of the stored trace";
    std::cout << "kills " << kKills << ", stored trace rewritten before " << rewritten
              << " of them, memo slots found " << copies << "\n";
}
