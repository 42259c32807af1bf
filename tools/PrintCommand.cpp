// sesmark print (SLOT | TRACE | -) [--json | --html FILE|-] and sesmark list
// [--vin PREFIX] [--json]: both read traces straight from their files through
// the public trace reader, in one pass.
#include "Commands.h"
#include "Common.h"
#include "EntryJson.h"
#include "HtmlReport.h"
#include "JsonReport.h"
#include "PathText.h"
#include "ReaderOutput.h"
#include "ReplacingFile.h"
#include "TextReport.h"

#include "JsonWriter.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <strings.h>

namespace fs = std::filesystem;

namespace cli {

namespace {

// One history or memo slot as the list shows it.
struct SlotRow {
    std::string m_Kind; // "history" or "memo"
    int m_Slot = 0;
    std::string m_Path;
    // Starts true and is cleared in two places: ReadSlot, when the first entry says the file is no
    // trace or cannot be read, and CollectSlots, when the file is damaged.
    bool m_IsTrace = true;
    bool m_Cut = false;   // a memo slot cut short
    std::string m_Damage; // empty, or NUL bytes where its text should be
    std::string m_Date;   // the trace's own: first card (history) or memo block (memo)
    // Empty when the VEHICLE block or the attribute is missing, and for a damaged file, which is
    // not parsed at all.
    std::string m_Type, m_Vin, m_Km, m_Dam;
    // Taken from an INFO_MEMO block whatever the kind of the row; the JSON list and the table use
    // them for memo rows alone.
    std::string m_Companion, m_Model, m_Registration;
};

// An absent attribute and a blank one both come back as "", so callers cannot tell them apart.
std::string Attr(const sesmark::HeaderBlock& block, const char* name) {
    const std::string* value = block.Find(name);
    return value != nullptr ? TrimRight(*value) : std::string();
}

// The header of a trace and, for a history trace, the date of its first card;
// reads no further than that card.
void ReadSlot(SlotRow& row) {
    sesmark::TraceReader reader(row.m_Path);
    reader.SetFrameEntries(false);
    sesmark::Entry e;
    bool first = true;
    // Only the very first entry can disown the file. A problem met later, of whatever kind, is
    // passed over and reading goes on with the fields gathered so far.
    while (reader.Next(e)) {
        if (first && e.kind == sesmark::EntryKind::Problem &&
            (e.problem.kind == sesmark::ProblemKind::NotATrace ||
             e.problem.kind == sesmark::ProblemKind::Unreadable)) {
            row.m_IsTrace = false;
            return;
        }
        first = false;
        if (e.kind == sesmark::EntryKind::HeaderBlock) {
            if (e.block.tag == "VEHICLE") {
                row.m_Type = Attr(e.block, "TYPE");
                row.m_Vin = Attr(e.block, "VIN");
                row.m_Km = Attr(e.block, "KM");
                row.m_Dam = Attr(e.block, "DAM");
            } else if (e.block.tag == "INFO_MEMO") {
                row.m_Companion = Attr(e.block, "COMPANION");
                row.m_Model = Attr(e.block, "MODELE_OF_VEHICLE");
                row.m_Registration = Attr(e.block, "REGISTRATION");
                // A memo row is dated by its memo block. The card branch below checks the kind as
                // well, so that the date of the first card does not replace this one.
                if (row.m_Kind == "memo")
                    row.m_Date = Attr(e.block, "DATE_HOUR");
            }
        } else if (e.kind == sesmark::EntryKind::Card) {
            if (row.m_Kind == "history")
                row.m_Date = TrimRight(e.card.dateHour);
            // Both kinds stop at the first card, so a header block that came after it would not be
            // seen. This keeps the list quick on long traces.
            return;
        }
    }
}

// Slot numbers of the files "<prefix><digits>.xml" of a directory, in order.
std::vector<int> SlotsOf(const std::string& directory, const std::string& prefix) {
    std::vector<int> slots;
    std::error_code ec;
    // With the error code, a directory that cannot be opened gives an empty list instead of an
    // exception.
    for (const auto& entry : fs::directory_iterator(directory, ec)) {
        const std::string name = entry.path().filename().string();
        // At least one character must stand between the prefix and ".xml": "trace.xml" has 9
        // characters, not more than 5 + 4, and is skipped. The same test keeps the lengths given
        // to substr from wrapping below zero.
        if (name.size() > prefix.size() + 4 && name.rfind(prefix, 0) == 0 &&
            name.substr(name.size() - 4) == ".xml") {
            const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - 4);
            // The prefix "trace" also fits "traceS3.xml" and "traceta.xml", should both kinds
            // share a directory; their middles "S3" and "ta" are not digits and drop out. At most
            // nine digits pass, so std::stoi cannot overflow an int.
            if (IsSlotText(digits))
                slots.push_back(std::stoi(digits));
        }
    }
    // A directory is iterated in no set order. Sorting the numbers rather than the names puts slot
    // 2 before slot 10.
    std::sort(slots.begin(), slots.end());
    return slots;
}

// Builds the rows in the order the list shows them: histories by number, then memo slot 0, then
// the other memo slots by number. The files are opened in a second pass, once the rows are known.
std::vector<SlotRow> CollectSlots(const std::string& toolDir) {
    const ToolPaths paths = ReadToolPaths(toolDir);
    std::vector<SlotRow> rows;
    for (const int slot : SlotsOf(paths.m_Histo, "trace")) {
        SlotRow row;
        row.m_Kind = "history";
        row.m_Slot = slot;
        // Directory and name are joined with nothing between them, so the directory texts must
        // already end in a separator.
        row.m_Path = paths.m_Histo + "trace" + std::to_string(slot) + ".xml";
        rows.push_back(row);
    }
    std::error_code ec;
    // Slot 0 has a name of its own that the "traceS" scan below does not find, so it is looked up
    // directly. Its row keeps the default slot number 0.
    if (fs::is_regular_file(paths.m_Memo + MemoFileName(0), ec)) {
        SlotRow row;
        row.m_Kind = "memo";
        row.m_Path = paths.m_Memo + MemoFileName(0);
        rows.push_back(row);
    }
    for (const int slot : SlotsOf(paths.m_Memo, "traceS")) {
        // Without this a file "traceS0.xml" would add a second row for slot 0, pointing at
        // "traceta.xml".
        if (slot == 0)
            continue; // slot 0 is the copy "traceta.xml"
        SlotRow row;
        row.m_Kind = "memo";
        row.m_Slot = slot;
        row.m_Path = paths.m_Memo + MemoFileName(slot);
        rows.push_back(row);
    }
    for (SlotRow& row : rows) {
        // Checked before parsing: a damaged file keeps its row, with the reason in m_Damage and
        // the trace fields empty, and ListSlots turns that into a failing exit code.
        row.m_Damage = TraceFileDamage(row.m_Path);
        if (!row.m_Damage.empty()) {
            row.m_IsTrace = false;
            continue;
        }
        ReadSlot(row);
        // Must follow ReadSlot, which settles m_IsTrace. History rows are not tested for a cut.
        row.m_Cut = row.m_Kind == "memo" && row.m_IsTrace && MemoSlotIsCut(row.m_Path);
    }
    return rows;
}

// The characters a text takes on the terminal (UTF-8 lead bytes).
std::size_t ShownWidth(const std::string& text) {
    // Bytes of the form 10xxxxxx continue a character and are not counted: "é" is C3 A9 in UTF-8
    // and counts as 1. The count is of the text as shown, after ShownText, because that is what
    // gets padded.
    std::size_t count = 0;
    for (const char c : ShownText(text))
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    return count;
}

std::string Column(const std::string& text, std::size_t width) {
    // A text that fills or exceeds the width still gets one blank, so that two columns never
    // touch.
    const std::size_t count = ShownWidth(text);
    return ShownText(text) + std::string(count < width ? width - count : 1, ' ');
}

bool VinMatches(const std::string& vin, const std::string& prefix) {
    // A VIN shorter than the prefix never matches; this includes the empty VIN of a damaged file
    // or of one that is no trace.
    return vin.size() >= prefix.size() &&
           strncasecmp(vin.c_str(), prefix.c_str(), prefix.size()) == 0;
}

int RunPrint(const CliContext& context, const std::string& target, bool json,
             const std::string& html, bool support) {
    // A trace given by its path is read without a tool directory; a memo slot
    // lies in one.
    if (IsSlotText(target) && !context.HasToolDir())
        context.NeedToolDir("a memo slot");
    // The parameters change order here: PrintReport takes the HTML target before the JSON flag.
    return PrintReport(context.ReadingToolDir(), target, html, json, support);
}

} // namespace

int PrintReport(const std::string& toolDir, const std::string& target, const std::string& html,
                bool json, bool support) {
    // Declared first so that it outlives the report: for standard input it owns the temporary
    // directory holding the copy that is read below.
    const TraceTarget trace(target, toolDir);
    // The warning goes to standard error, so the report on standard output stays whole for a
    // script, and printing goes on.
    if (IsSlotText(target) && MemoSlotIsCut(trace.Path()))
        std::cerr << "sesmark: warning: memo slot " << target << " is " << kCutSlotNote << '\n';
    if (html.empty() || html == "-") {
        {
            // The inner scope matters: leaving it destroys the report and then the stream, whose
            // destructor hands its last block to std::cout. FinishStandardOutput, called after it,
            // can then see a failure of that last write too.
            BlockStream out(std::cout);
            std::unique_ptr<TraceReport> report;
            // A non-empty html is "-" at this point. It is tested before json, so HTML wins should
            // a caller ask for both.
            if (!html.empty())
                report = std::make_unique<HtmlReport>(out, support);
            else if (json)
                report = std::make_unique<JsonReport>(out);
            else
                report = std::make_unique<TextReport>(out);
            WriteTraceReport(*report, trace.Path(), trace.Title(), trace.ReportFile());
        }
        FinishStandardOutput();
        return kExitDone;
    }
    // Written beside the file and renamed over it: a run that fails leaves
    // the page there was.
    ReplacingFile page(html);
    HtmlReport report(page.Stream(), support);
    WriteTraceReport(report, trace.Path(), trace.Title(), trace.ReportFile());
    // Reached only when the whole report was written; an exception on the way leaves this function
    // before the rename.
    page.Commit();
    std::cout << "wrote " << ShownPath(html) << '\n';
    FinishStandardOutput();
    return kExitDone;
}

int PrintReport(const std::string& toolDir, const std::string& target, const std::string& html) {
    // Leaves JSON off and takes the declared default for support. With an empty html this prints
    // the text report, as the demo does.
    return PrintReport(toolDir, target, html, false);
}

// Collects all rows, filters them by VIN, writes one of three forms, then reports damaged files.
// When both json and tsv are set, tsv is tested first; the command line does not allow the pair.
int ListSlots(const std::string& toolDir, const std::string& vin, bool json, bool tsv) {
    std::vector<SlotRow> rows = CollectSlots(toolDir);
    std::string prefix;
    // The VINs in the rows are in the trace's character set, so the prefix is converted to it once
    // before comparing.
    if (!vin.empty() && !Utf8ToTraceText(vin, prefix))
        throw CliError(kExitBadInput, "--vin: not a text of the trace's character set");
    if (!vin.empty())
        std::erase_if(rows, [&prefix](const SlotRow& r) { return !VinMatches(r.m_Vin, prefix); });
    // An empty list counts as "no match" only when a VIN was asked for. JSON still writes its
    // array in that case, empty, so a parser gets a valid document along with the exit code.
    const bool noMatch = rows.empty() && !vin.empty();
    if (noMatch && !json) {
        // Nothing on standard output, as grep: what a script reads is empty.
        std::cerr << "sesmark: no trace of VIN " << ShownText(prefix) << "...\n";
    } else if (tsv) {
        // Every field shown as the terminal shows it: a tab or a line end of
        // a text is \x09 or \x0a, never a field or a line of its own.
        std::cout << "kind\tslot\tdate\tdate_iso\tvehicle\tvin\tkm\tdam\tcompanion\tmodel\t"
                     "registration\ttrace\tcut\tpath\n";
        // The columns must keep the order of the header line above. A date that IsoDateTime does
        // not accept leaves date_iso empty, while the date column still shows the original text.
        for (const SlotRow& r : rows)
            std::cout << r.m_Kind << '\t' << r.m_Slot << '\t' << ShownText(r.m_Date) << '\t'
                      << IsoDateTime(r.m_Date) << '\t' << ShownText(r.m_Type) << '\t'
                      << ShownText(r.m_Vin) << '\t' << ShownText(r.m_Km) << '\t'
                      << ShownText(r.m_Dam) << '\t' << ShownText(r.m_Companion) << '\t'
                      << ShownText(r.m_Model) << '\t' << ShownText(r.m_Registration) << '\t'
                      << (r.m_IsTrace ? "yes" : "no") << '\t' << (r.m_Cut ? "yes" : "no") << '\t'
                      << ShownPath(r.m_Path) << '\n';
    } else if (json) {
        std::string text;
        JsonWriter w(text);
        w.SetIndent(2);
        w.BeginArray();
        for (const SlotRow& r : rows) {
            w.BeginObject();
            w.MemberNumber("schema_version", kJsonSchemaVersion);
            w.Member("kind", r.m_Kind);
            w.MemberNumber("slot", r.m_Slot);
            w.MemberUtf8("path", PathText(r.m_Path));
            w.MemberBool("trace", r.m_IsTrace);
            w.MemberBool("cut", r.m_Cut);
            // Separate from "trace": a damaged file has trace false and damaged true, a file of
            // another kind has both false and true the other way only for a readable trace.
            w.MemberBool("damaged", !r.m_Damage.empty());
            w.Member("date", r.m_Date);
            w.Key("date_iso");
            w.StringOrNull(IsoDateTime(r.m_Date));
            w.Member("type", r.m_Type);
            w.Member("vin", r.m_Vin);
            w.Member("km", r.m_Km);
            w.Member("dam", r.m_Dam);
            // The memo object is left out for history rows, so a reader of the JSON must test
            // "kind" or the key itself.
            if (r.m_Kind == "memo") {
                w.Key("memo");
                w.BeginObject();
                w.Member("companion", r.m_Companion);
                w.Member("model", r.m_Model);
                w.Member("registration", r.m_Registration);
                w.EndObject();
            }
            w.EndObject();
        }
        w.EndArray();
        std::cout << text << '\n';
    } else {
        // Each column as wide as its longest text and two blanks (at least
        // the usual width), so that a long vehicle or memo text shifts the
        // columns after it rather than running into them.
        using Cells = std::array<std::string, 7>;
        std::vector<Cells> table{{"slot", "date", "vehicle", "VIN", "km", "memo", "path"}};
        for (const SlotRow& r : rows) {
            // A cut slot shows the mark instead of its memo texts; the note after the table
            // explains it.
            const std::string memo =
                r.m_Cut              ? std::string("CUT SHORT")
                : r.m_Kind == "memo" ? r.m_Companion + (r.m_Model.empty() ? "" : ", " + r.m_Model)
                                     : "";
            // The date column doubles as the state column: damage is tested within the case of no
            // trace, since damaged rows have m_IsTrace false as well.
            table.push_back({r.m_Kind + " " + std::to_string(r.m_Slot),
                             r.m_IsTrace           ? r.m_Date
                             : !r.m_Damage.empty() ? "DAMAGED"
                                                   : "(not a trace)",
                             r.m_Type, r.m_Vin, r.m_Km, memo, r.m_Path});
        }
        // Six widths for seven cells: the path comes last and needs no padding. "history 1" has 9
        // characters and fits the 11 with its two blanks; "history 12" widens the first column to
        // 12.
        std::array<std::size_t, 6> width{11, 21, 22, 19, 9, 24};
        for (const Cells& cells : table)
            for (std::size_t i = 0; i < width.size(); ++i)
                width[i] = std::max(width[i], ShownWidth(cells[i]) + 2);
        for (const Cells& cells : table) {
            for (std::size_t i = 0; i < width.size(); ++i)
                std::cout << Column(cells[i], width[i]);
            std::cout << ShownPath(cells[6]) << '\n';
        }
        if (rows.empty())
            std::cout << "(no traces)\n";
        for (const SlotRow& r : rows)
            if (r.m_Cut)
                std::cout << "memo " << r.m_Slot << ": " << kCutSlotNote << '\n';
    }
    // Comes before the damage messages, so the list is out before they appear. A write error
    // throws here and ends the command.
    FinishStandardOutput();
    // A trace damaged beyond reading is a failure of the list, said on
    // standard error too.
    bool damaged = false;
    for (const SlotRow& r : rows)
        if (!r.m_Damage.empty()) {
            std::cerr << "sesmark: " << ShownPath(r.m_Path) << ": damaged trace (" << r.m_Damage
                      << ")\n";
            damaged = true;
        }
    // Damage and no match cannot both hold, since no match means there are no rows left to be
    // damaged.
    return damaged ? kExitRefused : noMatch ? kExitNoMatch : kExitDone;
}

void AddPrintCommands(CLI::App& app, CliContext& context) {
    auto* print = app.add_subcommand(
        "print", "print a memo slot (0 is the slot-0 copy), a trace file or standard input (-)");
    // The option values are shared pointers because parsing fills them after this function has
    // returned; the callbacks hold copies of the pointers and keep them alive. The context is held
    // by reference and must outlive the parsed app.
    auto target = std::make_shared<std::string>();
    auto html = std::make_shared<std::string>();
    auto json = std::make_shared<bool>(false);
    auto support = std::make_shared<bool>(false);
    print
        ->add_option("TARGET", *target, "a memo slot number, a trace file, or - for standard input")
        ->required();
    auto* jsonFlag = print->add_flag("--json", *json, "write JSON (UTF-8, docs/json-formats.md)");
    print
        ->add_option("--html", *html,
                     "write a printable HTML page to this file (- for standard "
                     "output)")
        ->excludes(jsonFlag);
    print->add_flag("--support", *support,
                    "the page for support: with the trace's path and each card's line (the "
                    "customer's copy names no file)");
    print->callback([&context, target, html, json, support] {
        // Parsing only stores the action. The command itself runs when the action is called, and
        // its result is the exit code.
        context.m_Action = [&context, target, html, json, support] {
            return RunPrint(context, *target, *json, *html, *support);
        };
    });

    auto* list = app.add_subcommand("list", "list the history and memo slots (exit 1 when --vin "
                                            "matches none)");
    auto vin = std::make_shared<std::string>();
    auto listJson = std::make_shared<bool>(false);
    auto listTsv = std::make_shared<bool>(false);
    list->add_option("--vin", *vin, "only the traces whose VIN starts so (any case)");
    auto* jsonOption = list->add_flag("--json", *listJson, "write JSON (UTF-8)");
    list->add_flag("--tsv", *listTsv,
                   "write tab-separated fields, one line a slot under a header line")
        ->excludes(jsonOption);
    list->callback([&context, vin, listJson, listTsv] {
        context.m_Action = [&context, vin, listJson, listTsv] {
            // The strings and flags are read when the action runs, after parsing has filled them.
            return ListSlots(context.AttachedToolDir(), *vin, *listJson, *listTsv);
        };
    });
}

} // namespace cli
