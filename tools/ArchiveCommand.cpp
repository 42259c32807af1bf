// sesmark archive add|search|stats|show|remove|prune: traces indexed into an
// SQLite file (archive.sqlite in the tool directory unless --db is given) or a
// PostgreSQL server (--db postgresql://...), and the questions asked of them.
#include "Commands.h"
#include "Common.h"
#include "EntryJson.h"
#include "JsonReport.h"
#include "PathText.h"
#include "ReaderOutput.h"
#include "TextReport.h"

#include <ArchiveIndexer.h>
#include <ArchiveQuery.h>
#include <ArchiveStore.h>
#include <ArchiveTrace.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace sesmark::archive;

namespace cli {

namespace {

// Runs the archive subcommands. AddArchiveCommands binds the options to one shared ArchiveArgs;
// parsing a subcommand only stores a closure in the context, and the matching Run function does
// its work when that closure is called. It opens the store through DatabaseTarget and OpenStore,
// works through the indexer, the query or the replay, and returns the exit status. Refusals leave
// as CliError. Results go to stdout, notes and progress to stderr, so that stdout can be piped.
struct ArchiveArgs {
    // Empty when --db was not given; DatabaseTarget then falls back to the tool directory.
    std::string m_Db;
    // add
    std::vector<std::string> m_Paths;
    bool m_Recursive = false;
    int m_Jobs = 1;
    // This default and those of m_Limit and m_Top are repeated by hand in the option texts of
    // AddArchiveCommands, so a change here needs one there too.
    std::int64_t m_Batch = 500;
    // search and stats
    std::string m_Vin, m_From, m_To, m_Fault, m_Ecu;
    // -1 stands for "not given". RunSearch sets a criterion only from 0 up, because 0 is a value
    // that can be searched for.
    int m_Type = -1, m_Command = -1;
    std::vector<std::string> m_Fields;
    bool m_TracesOnly = false;
    // Must be at least 1, whereas m_Top also takes 0, which lifts the cut and gives every row.
    std::int64_t m_Limit = 1000;
    bool m_Explain = false;
    std::int64_t m_Top = 20;
    bool m_Json = false;
    bool m_Tsv = false; // search: tab-separated fields
    // show, remove, prune
    std::string m_Id;
    std::vector<std::string> m_Targets;
    bool m_DryRun = false;
};

// A database named with --db wins, and then the tool directory need not exist at all.
std::string DatabaseTarget(const CliContext& context, const ArchiveArgs& args) {
    if (!args.m_Db.empty())
        return args.m_Db;
    const std::string dir = context.ToolDir();
    std::error_code ec;
    // The error_code form answers false for a directory that cannot be examined instead of
    // throwing, so that case gets the same message as a missing one.
    if (!fs::is_directory(dir, ec))
        context.NeedToolDir("its archive (or name one with --db FILE)");
    // The name is appended without a separator, so this relies on ToolDir() ending in one.
    return dir + "archive.sqlite";
}

// An archive to read: an SQLite file must exist already (only add creates one).
std::unique_ptr<ArchiveStore> OpenStore(const std::string& target, bool create = false) {
    std::error_code ec;
    // The create flag does nothing but lift this check; Open is called the same way in both cases.
    // A missing file therefore has to be refused before Open is reached. A server target is no
    // file and skips the test.
    if (!create && !ArchiveStore::IsServerTarget(target) && !fs::exists(target, ec))
        throw CliError(kExitRefused, target + ": no such archive (\"sesmark archive add\" "
                                              "creates it)");
    try {
        // Errors of opening become a refusal here; those raised later, while a command works on
        // the store, are turned into the same refusal by the wrapper in AddArchiveCommands.
        return ArchiveStore::Open(target);
    } catch (const ArchiveError& e) {
        throw CliError(kExitRefused, e.what());
    }
}

// Control characters of a stored text shown as \xNN, never sent to the terminal.
std::string Shown(const std::string& text) {
    std::string out;
    // The byte must be unsigned: where char is signed, bytes from 0x80 up would be negative, pass
    // the test for less than 0x20 and be escaped, which would break up every accented letter.
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F) {
            static const char kHex[] = "0123456789abcdef";
            out += "\\x";
            // High half first, then low half: the escape byte 0x1B gives 1 and 11, written as
            // \x1b.
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}
std::string Shown(const OptText& text, const char* absent = "-") {
    return text ? Shown(*text) : absent;
}
// Keeps an absent text (null) apart from an empty one (""), which the text outputs do not always
// do.
nlohmann::json Json(const OptText& text) {
    return text ? nlohmann::json(*text) : nlohmann::json(nullptr);
}
// Every JSON document carries its schema_version (docs/json-formats.md).
void WriteJson(nlohmann::json j) {
    // The document must be a JSON object, since a key cannot be set on an array; lists are
    // therefore wrapped under a key such as "results" by the callers. The parameter is a copy, so
    // the caller's value stays unchanged.
    j["schema_version"] = kJsonSchemaVersion;
    // Stored texts may hold bytes that are not valid UTF-8. With the replace handler they come out
    // as the replacement character; the default handler would throw and lose the whole document.
    std::cout << j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

// Indexes the named paths and reports while it goes: the indexer calls back for the files,
// problems are written as they come, and the summary line and the exit status follow from the
// counts it returns.
int RunAdd(const CliContext& context, const ArchiveArgs& args) {
    // Both numbers are checked before the store is opened, so that a mistyped option does not
    // leave a new archive behind.
    if (args.m_Jobs < 1)
        throw CliError(kExitBadInput, "--jobs: give at least 1");
    if (args.m_Batch < 1)
        throw CliError(kExitBadInput, "--batch: give at least 1");
    const std::string target = DatabaseTarget(context, args);
    // The one place that passes create, so add alone may start with a file that does not exist.
    const std::unique_ptr<ArchiveStore> store = OpenStore(target, true);
    ArchiveIndexer indexer(target, *store);
    // The progress line overwrites itself with control sequences, which would only litter a log
    // file. Problem lines are written whether or not stderr is a terminal.
    const bool progress = isatty(STDERR_FILENO) == 1;
    const auto start = std::chrono::steady_clock::now();
    auto lastShown = start;
    // True while an unfinished progress line stands on the terminal, which a problem line has to
    // wipe before it is written.
    bool progressShown = false;
    IndexOptions options;
    options.m_Recursive = args.m_Recursive;
    options.m_Jobs = args.m_Jobs;
    options.m_BatchTraces = args.m_Batch;
    // The callback refers to locals of this function, so it must not be called once RunAdd has
    // returned. It also changes lastShown and progressShown without a lock and so relies on its
    // calls not overlapping, whatever the number of jobs.
    options.m_OnFile = [&](const FileReport& r, std::int64_t done, std::int64_t total) {
        // Names the outcomes that need no word to the user. A value added to FileOutcome is
        // reported as a problem until it is listed here.
        const bool problem =
            r.m_Outcome != FileOutcome::Added && r.m_Outcome != FileOutcome::Copy &&
            r.m_Outcome != FileOutcome::Replaced && r.m_Outcome != FileOutcome::Unchanged;
        if (problem) {
            // Return to the start of the line and erase it, so that the message does not land
            // behind the rest of a longer progress text.
            if (progressShown)
                std::cerr << "\r\x1b[K";
            std::cerr << "sesmark: " << ShownPath(r.m_Path) << ": "
                      << ArchiveIndexer::OutcomeName(r.m_Outcome);
            if (!r.m_Message.empty())
                std::cerr << ": " << Shown(r.m_Message);
            // The word in brackets is the count of the summary line the file
            // went to: a file that is no trace is skipped only when a
            // directory brought it, a named one fails the run.
            const bool skipped = r.m_Outcome == FileOutcome::NotATrace && r.m_Found;
            std::cerr << (r.m_Stored ? " (indexed as far as it reads)"
                          : skipped  ? " (skipped)"
                                     : " (failed)")
                      << '\n';
        }
        const auto now = std::chrono::steady_clock::now();
        // At most one update in 200 ms, except that the last file is shown however soon it comes;
        // otherwise the line could stop short of the total and never get its line end.
        if (progress && (now - lastShown > std::chrono::milliseconds(200) || done == total)) {
            // The rate is an average since the start, not the current speed: 300 files done after
            // 2.5 seconds show as 120. The test for a positive time avoids a division by zero on
            // the first files.
            const double seconds = std::chrono::duration<double>(now - start).count();
            std::cerr << "\r\x1b[K" << done << "/" << total << " files, "
                      << static_cast<long long>(seconds > 0 ? done / seconds : 0) << " traces/s";
            if (done == total)
                std::cerr << '\n';
            progressShown = done != total;
            lastShown = now;
        }
    };
    const IndexSummary s = indexer.Add(args.m_Paths, options);
    std::cout << "added " << s.m_Added << ", copies " << s.m_Copies << ", replaced " << s.m_Replaced
              << ", unchanged " << s.m_Unchanged << ", damaged " << s.m_Damaged << ", skipped "
              << s.m_Skipped << ", failed " << s.m_Failed << " (" << s.m_Files << " files)\n";
    // Files of a directory that are no traces (settings, point-of-sale files)
    // are reported but fail nothing; damaged and unreadable ones do.
    return s.m_Damaged + s.m_Failed > 0 ? kExitBadInput : kExitDone;
}

// Builds the restriction that search and stats share. An option not given leaves its member unset.
// Both callers do this before opening the store, so a bad date is reported first.
TraceFilter Filter(const ArchiveArgs& args) {
    TraceFilter f;
    if (!args.m_Vin.empty())
        f.m_VinPrefix = args.m_Vin;
    if (!args.m_From.empty()) {
        f.m_From = ArchiveQuery::RangeStart(args.m_From);
        // A date that cannot be read must stop the command: left unset, the bound would silently
        // widen the search to all dates.
        if (!f.m_From)
            throw CliError(kExitBadInput, "--from: \"" + args.m_From +
                                              "\" is no date (give YYYY-MM-DD or "
                                              "YYYY-MM-DDTHH:MM:SS)");
    }
    if (!args.m_To.empty()) {
        f.m_To = ArchiveQuery::RangeEnd(args.m_To);
        if (!f.m_To)
            throw CliError(kExitBadInput, "--to: \"" + args.m_To +
                                              "\" is no date (give YYYY-MM-DD or "
                                              "YYYY-MM-DDTHH:MM:SS)");
    }
    return f;
}

// Every path of a trace, the first first, separated by " | ".
std::string ShownPaths(const TraceHit& t) {
    std::string out;
    for (const std::string& p : t.m_Paths)
        out += (out.empty() ? "" : " | ") + ShownPath(p);
    return out;
}

// The one JSON form of a trace, used both as a result of its own and as "trace" inside a card's
// result, so a key added here appears in both.
nlohmann::json TraceJson(const TraceHit& t) {
    nlohmann::json paths = nlohmann::json::array();
    for (const std::string& p : t.m_Paths)
        paths.push_back(PathText(p));
    return {{"id", t.m_Id},
            {"path", PathText(t.m_Path)},
            {"paths", paths},
            {"vin", Json(t.m_Vin)},
            {"first_date", Json(t.m_FirstDate)},
            {"last_date", Json(t.m_LastDate)},
            {"cards", t.m_Cards},
            {"problems", t.m_Problems}};
}

// Turns the options into criteria, refusing bad ones before the archive is opened, then writes the
// result in one of three layouts. Finding nothing is no error but has its own exit status, which
// scripts can test.
int RunSearch(const CliContext& context, const ArchiveArgs& args) {
    SearchCriteria c;
    c.m_Trace = Filter(args);
    if (args.m_Type >= 0)
        c.m_CardType = args.m_Type;
    if (args.m_Command >= 0)
        c.m_Command = args.m_Command;
    for (const std::string& field : args.m_Fields) {
        FieldMatch m;
        if (!FieldMatch::Parse(field, m))
            throw CliError(kExitBadInput,
                           "--field: \"" + field + "\" is neither TAG=VALUE nor TAG~TEXT");
        c.m_Fields.push_back(m);
    }
    if (!args.m_Fault.empty())
        c.m_Fault = args.m_Fault;
    if (!args.m_Ecu.empty())
        c.m_Ecu = args.m_Ecu;
    c.m_TracesOnly = args.m_TracesOnly;
    if (args.m_Limit < 1)
        throw CliError(kExitBadInput, "--limit: give at least 1");
    c.m_Limit = args.m_Limit;
    const std::unique_ptr<ArchiveStore> store = OpenStore(DatabaseTarget(context, args));
    // Comes before the choice of layout: with --explain the plan is written as plain lines even
    // under --json or --tsv, and the status is that of success since nothing was searched.
    if (args.m_Explain) {
        for (const std::string& line : ArchiveQuery(*store).Explain(c))
            std::cout << Shown(line) << '\n';
        return kExitDone;
    }
    const SearchResult r = ArchiveQuery(*store).Search(c);
    // The result holds either cards or traces, and m_Cards tells which of the two lists to read.
    // Every branch below makes the same choice.
    const std::size_t found = r.m_Cards ? r.m_CardHits.size() : r.m_Traces.size();
    if (args.m_Json) {
        // Started as an explicit array so that a search without a match writes [] and not null.
        nlohmann::json list = nlohmann::json::array();
        if (r.m_Cards) {
            for (const CardHit& h : r.m_CardHits)
                list.push_back({{"trace", TraceJson(h.m_Trace)},
                                {"card", h.m_Seq},
                                {"type", h.m_Type},
                                {"label", Json(h.m_Label)},
                                {"command", h.m_Command},
                                {"date", Json(h.m_Date)},
                                {"date_text", h.m_DateText},
                                {"ecu", Json(h.m_Ecu)},
                                {"family", Json(h.m_Family)}});
        } else {
            for (const TraceHit& t : r.m_Traces)
                list.push_back(TraceJson(t));
        }
        WriteJson({{"matches", r.m_Cards ? "cards" : "traces"}, {"results", list}});
    } else if (args.m_Tsv) {
        // One line a match under a header line; a tab or line end of a text
        // is shown as \x09 or \x0a, never a field or a line of its own.
        if (r.m_Cards) {
            // The header is written even when no line follows. Its names and the fields streamed
            // below must keep the same order, as nothing else ties them together.
            std::cout << "trace\tcard\ttype\tlabel\tcommand\tdate\tecu\tfamily\tvin\tpaths\n";
            for (const CardHit& h : r.m_CardHits)
                std::cout << h.m_Trace.m_Id << '\t' << h.m_Seq << '\t' << h.m_Type << '\t'
                          << Shown(h.m_Label, "") << '\t' << h.m_Command << '\t'
                          << Shown(h.m_Date, "") << '\t' << Shown(h.m_Ecu, "") << '\t'
                          << Shown(h.m_Family, "") << '\t' << Shown(h.m_Trace.m_Vin, "") << '\t'
                          << ShownPaths(h.m_Trace) << '\n';
        } else {
            std::cout << "trace\tvin\tfirst_date\tlast_date\tcards\tproblems\tpaths\n";
            for (const TraceHit& t : r.m_Traces)
                std::cout << t.m_Id << '\t' << Shown(t.m_Vin, "") << '\t'
                          << Shown(t.m_FirstDate, "") << '\t' << Shown(t.m_LastDate, "") << '\t'
                          << t.m_Cards << '\t' << t.m_Problems << '\t' << ShownPaths(t) << '\n';
        }
    } else if (r.m_Cards) {
        // The result begins with the trace id and the card's number in it: 17:4 is card 4 of trace
        // 17. The show command takes only the 17.
        for (const CardHit& h : r.m_CardHits)
            std::cout << h.m_Trace.m_Id << ":" << h.m_Seq << "  card " << h.m_Type << " ("
                      << Shown(h.m_Label, "?") << ")  command " << h.m_Command << "  "
                      << Shown(h.m_Date) << "  ECU " << Shown(h.m_Ecu) << "  "
                      << Shown(h.m_Trace.m_Vin) << "  " << ShownPaths(h.m_Trace) << '\n';
    } else {
        for (const TraceHit& t : r.m_Traces)
            std::cout << t.m_Id << "  " << Shown(t.m_Vin) << "  " << Shown(t.m_FirstDate) << "  "
                      << Shown(t.m_LastDate) << "  " << t.m_Cards << " cards  " << t.m_Problems
                      << " problems  " << ShownPaths(t) << '\n';
    }
    // A full result looks the same whether or not more matches exist, so the note also appears
    // when there are exactly as many as the limit. The limit is at least 1, hence the cast loses
    // nothing and this note never comes together with the next one.
    if (found == static_cast<std::size_t>(c.m_Limit))
        std::cerr << "sesmark: the first " << c.m_Limit << " matches (--limit N for more)\n";
    if (found == 0)
        std::cerr << "sesmark: no match\n";
    return found > 0 ? kExitDone : kExitNoMatch;
}

// Names the keys of each row by position: with "ecu" and "code", the first key of a row becomes
// "ecu" and the second "code". No row may have fewer keys than there are names. An absent key
// becomes null, also for "type", where only a present one is converted to a number.
nlohmann::json CountsJson(const RankedCounts& rows, const std::vector<const char*>& keys,
                          bool dates) {
    nlohmann::json list = nlohmann::json::array();
    for (const CountRow& r : rows.m_Rows) {
        nlohmann::json item;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            // The card type is a number; every other key is a text.
            if (std::string(keys[i]) == "type" && r.m_Keys[i])
                item[keys[i]] = std::stoll(*r.m_Keys[i]);
            else
                item[keys[i]] = Json(r.m_Keys[i]);
        }
        item["count"] = r.m_Count;
        item["traces"] = r.m_Traces;
        // Lists without dates leave these two keys out altogether; in a list with dates, an
        // unknown date is null.
        if (dates) {
            item["first_date"] = Json(r.m_First);
            item["last_date"] = Json(r.m_Last);
        }
        list.push_back(item);
    }
    return list;
}

int RunStats(const CliContext& context, const ArchiveArgs& args) {
    const TraceFilter filter = Filter(args);
    const std::unique_ptr<ArchiveStore> store = OpenStore(DatabaseTarget(context, args));
    // Only negative values are refused, as 0 asks for the full lists. This runs after the store is
    // opened, so a missing archive is reported before a bad --top.
    if (args.m_Top < 0)
        throw CliError(kExitBadInput, "--top: give 0 (all) or more");
    const ArchiveStats s = ArchiveQuery(*store).Stats(filter, args.m_Top);
    if (args.m_Json) {
        // "ranked_totals" gives the rows each list has before the --top cut. A reader that finds
        // 20 rows against a total of 57 knows that the list is not complete.
        WriteJson({{"traces", s.m_Traces},
                   {"paths", s.m_Paths},
                   {"top", args.m_Top},
                   {"ranked_totals",
                    {{"cards_by_type", s.m_CardsByType.m_Total},
                     {"faults_by_ecu", s.m_FaultsByEcu.m_Total},
                     {"faults_by_family", s.m_FaultsByFamily.m_Total},
                     {"downloads_by_result", s.m_DownloadsByResult.m_Total}}},
                   {"damaged_traces", s.m_DamagedTraces},
                   {"cards", s.m_Cards},
                   {"frames", s.m_Frames},
                   {"contexts", s.m_Contexts},
                   {"problems", s.m_Problems},
                   {"faults", s.m_Faults},
                   {"downloads", s.m_Downloads},
                   {"cards_by_type", CountsJson(s.m_CardsByType, {"type", "label"}, false)},
                   {"faults_by_ecu", CountsJson(s.m_FaultsByEcu, {"ecu", "code"}, true)},
                   {"faults_by_family", CountsJson(s.m_FaultsByFamily, {"family"}, true)},
                   {"downloads_by_result", CountsJson(s.m_DownloadsByResult, {"result"}, false)}});
        return kExitDone;
    }
    // A ranked list's heading, and how many of its rows are shown.
    const auto heading = [&args](const char* title, const RankedCounts& r) {
        std::cout << '\n' << title;
        // Says so only when rows were left out, for instance the first 20 of 57. The size is cast
        // to a signed type to compare like with like.
        if (static_cast<std::int64_t>(r.m_Rows.size()) < r.m_Total)
            std::cout << " (the first " << r.m_Rows.size() << " of " << r.m_Total
                      << ", --top N for more)";
        std::cout << '\n';
    };
    std::cout << "traces " << s.m_Traces << " (" << s.m_DamagedTraces << " with problems, "
              << s.m_Paths << " paths), cards " << s.m_Cards << ", frames " << s.m_Frames
              << ", contexts " << s.m_Contexts << ", problems " << s.m_Problems << ", faults "
              << s.m_Faults << ", downloads " << s.m_Downloads << '\n';
    heading("cards by type", s.m_CardsByType);
    // The keys are read by position, type and then label, in the order that the JSON branch names
    // them. A type without a label leaves its place empty.
    for (const CountRow& r : s.m_CardsByType.m_Rows)
        std::cout << "  " << Shown(r.m_Keys[0]) << " " << Shown(r.m_Keys[1], "") << ": "
                  << r.m_Count << " in " << r.m_Traces << " traces\n";
    heading("fault codes per ECU", s.m_FaultsByEcu);
    for (const CountRow& r : s.m_FaultsByEcu.m_Rows)
        std::cout << "  " << Shown(r.m_Keys[0]) << " " << Shown(r.m_Keys[1]) << ": " << r.m_Count
                  << " in " << r.m_Traces << " traces, " << Shown(r.m_First) << " to "
                  << Shown(r.m_Last) << '\n';
    heading("faults per family", s.m_FaultsByFamily);
    for (const CountRow& r : s.m_FaultsByFamily.m_Rows)
        std::cout << "  " << Shown(r.m_Keys[0]) << ": " << r.m_Count << " in " << r.m_Traces
                  << " traces, " << Shown(r.m_First) << " to " << Shown(r.m_Last) << '\n';
    heading("downloads by result", s.m_DownloadsByResult);
    for (const CountRow& r : s.m_DownloadsByResult.m_Rows)
        std::cout << "  " << Shown(r.m_Keys[0], "(none)") << ": " << r.m_Count << " in "
                  << r.m_Traces << " traces\n";
    return kExitDone;
}

// What names a trace in show and remove: an id (a number from search) that
// the archive has, else a path it holds, else a prefix of a content hash (at
// least 6 hex digits) that names exactly one trace.
struct Named {
    // Unset means that nothing was found, and m_Problem then says why. Whenever m_Path is set,
    // this is set as well.
    std::optional<std::int64_t> m_Id;
    // More than a record of how the trace was found: remove takes away just this path when it is
    // set, and the whole trace when it is not; show prints it as the trace's path.
    std::optional<std::string> m_Path; // when named by its path
    std::string m_Problem;             // why nothing is named
};

// Tries the readings from the most definite to the least, and the first that the archive confirms
// wins. A text like 123456 is an id if such a trace exists, else it may still be a file name, else
// the start of a hash.
Named Resolve(ArchiveStore& store, const std::string& text) {
    Named n;
    ArchiveQuery query(store);
    const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    // At most 18 digits are converted: even eighteen nines fit a 64-bit integer, whose largest
    // value has 19 digits, so stoll cannot throw for being out of range. Longer numbers go on to
    // the other readings.
    if (digits && text.size() < 19 && query.TraceById(std::stoll(text))) {
        n.m_Id = std::stoll(text);
        return n;
    }
    // Converted to the form in which the archive keeps paths before it is looked up; RunRemove
    // needs that same form, which is why it is kept in m_Path instead of the text typed.
    const std::string path = ArchiveIndexer::StoredPath(text);
    if (const auto stored = store.Find(path)) {
        n.m_Id = stored->m_Id;
        n.m_Path = path;
        return n;
    }
    const bool hex = text.size() >= 6 && text.size() <= 64 &&
                     text.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
    if (hex) {
        // Two hits are enough to know that the prefix is ambiguous, so no more are asked for. With
        // none, the general message below applies.
        const std::vector<std::int64_t> ids = query.TracesByHashPrefix(text, 2);
        if (ids.size() == 1) {
            n.m_Id = ids[0];
            return n;
        }
        if (ids.size() > 1) {
            n.m_Problem = "names more than one trace (give more of the hash)";
            return n;
        }
    }
    n.m_Problem = "not in the archive (give an id, a path or a content hash prefix)";
    return n;
}

// Prints a trace from the database alone; the file it came from is not opened.
int RunShow(const CliContext& context, const ArchiveArgs& args) {
    const std::unique_ptr<ArchiveStore> store = OpenStore(DatabaseTarget(context, args));
    const Named named = Resolve(*store, args.m_Id);
    if (!named.m_Id)
        throw CliError(kExitRefused, ShownPath(args.m_Id) + ": " + named.m_Problem);
    const std::int64_t id = *named.m_Id;
    const std::optional<TraceHit> hit = ArchiveQuery(*store).TraceById(id);
    // Resolve and this query are separate reads, so a trace that another process removed in
    // between ends here instead of in an empty dereference.
    if (!hit)
        throw CliError(kExitRefused, "no trace " + args.m_Id + " in the archive");
    // The archive's rows, through the renderer of print: also once the file is
    // gone. The path shown is the one named, else the first; the others where
    // the same content was found go to stderr, so that stdout stays what
    // print gives for the file.
    const std::string path = named.m_Path.value_or(hit->m_Path);
    for (const std::string& other : hit->m_Paths)
        if (other != path)
            std::cerr << "sesmark: the same trace also at " << ShownPath(other) << '\n';
    std::unique_ptr<TraceReport> report;
    if (args.m_Json)
        report = std::make_unique<JsonReport>(std::cout);
    else
        report = std::make_unique<TextReport>(std::cout);
    // Both report kinds are driven in the same order: Begin once, Add for the replayed entries,
    // then End.
    report->Begin(path, path);
    ArchiveTrace(*store).Replay(id, [&report](const sesmark::Entry& e) { report->Add(e); });
    report->End();
    FinishStandardOutput();
    return kExitDone;
}

// Takes the targets one after another. A target that fails does not stop the rest or undo those
// already removed, but it makes the final status a refusal. Each is resolved only when its turn
// comes, so "remove 17 17" removes the trace and then reports the second 17 as not in the archive.
int RunRemove(const CliContext& context, const ArchiveArgs& args) {
    const std::unique_ptr<ArchiveStore> store = OpenStore(DatabaseTarget(context, args));
    int status = kExitDone;
    for (const std::string& target : args.m_Targets) {
        const Named named = Resolve(*store, target);
        bool removed = false;
        // This test has to come first because a trace found by path has its id set too. Tested the
        // other way round, naming one of three paths would delete the trace with all of them.
        if (named.m_Path) {
            // A path: that path, and the trace with it when it was its last.
            const PathRemoval r = store->RemovePath(*named.m_Path);
            removed = r != PathRemoval::NotFound;
            if (r == PathRemoval::PathOnly)
                std::cout << "removed the path " << ShownPath(target)
                          << " (its trace stays, at its other paths)\n";
            else if (removed)
                std::cout << "removed " << ShownPath(target) << '\n';
        } else if (named.m_Id && store->RemoveTrace(*named.m_Id)) {
            removed = true;
            std::cout << "removed " << ShownPath(target) << '\n';
        }
        // m_Problem is empty if the target was found but was gone by the time of the removal,
        // which is why there is a message of its own for that.
        if (!removed) {
            std::cerr << "sesmark: " << ShownPath(target) << ": "
                      << (named.m_Problem.empty() ? "not in the archive" : named.m_Problem) << '\n';
            status = kExitRefused;
        }
    }
    return status;
}

int RunPrune(const CliContext& context, const ArchiveArgs& args) {
    const std::unique_ptr<ArchiveStore> store = OpenStore(DatabaseTarget(context, args));
    // The missing paths are collected first and removed afterwards, so that the archive is not
    // changed while ForEachPath is still going through it.
    std::vector<std::pair<std::int64_t, std::string>> gone;
    ArchiveQuery(*store).ForEachPath([&gone](std::int64_t id, const std::string& path) {
        std::error_code ec;
        // A path counts as gone only if the system says clearly that it does not exist. If the
        // check itself fails, say for lack of permission on a directory, ec is set and the path is
        // kept.
        if (!fs::exists(path, ec) && !ec)
            gone.emplace_back(id, path);
    });
    std::int64_t traces = 0;
    std::map<std::int64_t, std::int64_t> goneOf; // trace -> its paths gone
    for (const auto& [id, path] : gone)
        ++goneOf[id];
    for (const auto& [id, path] : gone) {
        bool last = false;
        if (args.m_DryRun) {
            const std::optional<TraceHit> hit = ArchiveQuery(*store).TraceById(id);
            last = hit && static_cast<std::int64_t>(hit->m_Paths.size()) == goneOf[id] &&
                   --goneOf[id] == 0;
        } else {
            // The store tells whether the trace went with this path. For a trace whose two paths
            // are both gone, the first call leaves the trace and the second takes it, so it is
            // counted once.
            last = store->RemovePath(path) == PathRemoval::WithTrace;
        }
        traces += last;
        std::cout << (args.m_DryRun ? "would remove " : "removed ") << id << "  " << ShownPath(path)
                  << (last ? "" : "  (the path only: the trace has other paths)") << '\n';
    }
    std::cout << gone.size() << (args.m_DryRun ? " paths gone from disk, " : " paths pruned, ")
              << traces << (args.m_DryRun ? " traces would go with them\n" : " traces removed\n");
    return kExitDone;
}

} // namespace

void AddArchiveCommands(CLI::App& app, CliContext& context) {
    // Shared ownership is needed because the options write into this object and the closures read
    // it after this function has returned. The context is held by reference only and must outlive
    // the app.
    auto args = std::make_shared<ArchiveArgs>();
    auto* archive = app.add_subcommand(
        "archive", "index traces into an archive (SQLite, or a PostgreSQL server) and search it");
    archive->require_subcommand(1);
    // Lets --db stand behind the subcommand as well, as in "archive search --db FILE". Subcommands
    // take this setting over when they are created, so it must come before them.
    archive->fallthrough();
    archive->add_option("--db", args->m_Db,
                        "the archive: an SQLite file, or a postgresql://... URI (default: "
                        "archive.sqlite in the tool directory)");
    // Wraps a Run function twice: the outer closure is what CLI11 calls during parsing, and it
    // merely stores the inner one, which does the work later. Both hold args by value, which keeps
    // the options alive until then.
    const auto action = [&context, args](int (*run)(const CliContext&, const ArchiveArgs&)) {
        return [&context, args, run] {
            context.m_Action = [&context, args, run] {
                try {
                    return run(context, *args);
                } catch (const ArchiveError& e) {
                    throw CliError(kExitRefused, e.what());
                }
            };
        };
    };

    auto* add = archive->add_subcommand(
        "add", "index trace files and directories of traces (*.xml); an unchanged trace is "
               "left as it is, a changed one replaced");
    add->add_option("PATH", args->m_Paths, "trace files or directories")->required();
    add->add_flag("--recursive,-r", args->m_Recursive, "also the subdirectories' traces");
    add->add_option("--jobs,-j", args->m_Jobs, "traces read in parallel (one writer)");
    add->add_option("--batch", args->m_Batch,
                    "traces written a transaction (default 500; fewer for 64 MiB of files)");
    add->callback(action(RunAdd));

    // Search and stats fill the same members through this helper, and Filter reads them for both.
    const auto filters = [&args](CLI::App* sub) {
        sub->add_option("--vin", args->m_Vin, "VIN prefix, without regard to case");
        sub->add_option("--from", args->m_From, "from this date (YYYY-MM-DD[THH:MM:SS])");
        sub->add_option("--to", args->m_To, "up to this date, included");
        sub->add_flag("--json", args->m_Json, "write JSON (UTF-8)");
    };
    auto* search = archive->add_subcommand(
        "search", "find traces, or cards when a card criterion is given (every criterion must "
                  "hold); exit 1 when nothing matches");
    // Has to run before --tsv is added: excludes looks --json up by name and throws if that option
    // is not there yet.
    filters(search);
    search
        ->add_flag("--tsv", args->m_Tsv,
                   "write tab-separated fields, one line a match under a header line")
        ->excludes("--json");
    search->add_option("--type", args->m_Type, "card type");
    search->add_option("--command", args->m_Command, "command number the card belongs to");
    search->add_option("--field", args->m_Fields,
                       "TAG=VALUE (exact) or TAG~TEXT (containing, without regard to case), "
                       "a parameter of the card; may be repeated");
    search->add_option("--fault", args->m_Fault, "fault code of a fault list card");
    search->add_option("--ecu", args->m_Ecu, "ECU reference of the card");
    search->add_flag("--traces", args->m_TracesOnly, "one result a trace, also for card criteria");
    search->add_option("--limit", args->m_Limit, "at most this many results (default 1000)");
    search->add_flag("--explain", args->m_Explain,
                     "print the database's plan of the search instead of its results");
    search->callback(action(RunSearch));

    auto* stats = archive->add_subcommand(
        "stats", "count traces, cards by type, fault codes per ECU and per family, downloads by "
                 "result");
    filters(stats);
    // Range checks are left to RunStats, as those of the other numbers are to their Run functions;
    // here the text only has to parse as a number.
    stats->add_option("--top", args->m_Top,
                      "the first N rows of each ranked list, by count (default 20, 0: all)");
    stats->callback(action(RunStats));

    auto* show = archive->add_subcommand(
        "show", "print an indexed trace as print does, from the archive's rows (also once the "
                "file is gone)");
    show->add_option("TRACE", args->m_Id, "trace id (from search), path, or content hash prefix")
        ->required();
    show->add_flag("--json", args->m_Json, "write JSON (UTF-8), as print --json does");
    show->callback(action(RunShow));

    auto* remove =
        archive->add_subcommand("remove", "remove traces from the archive (not from disk)");
    remove
        ->add_option("TRACE", args->m_Targets,
                     "trace ids, paths (the path only, and its trace with its last path), or "
                     "content hash prefixes")
        ->required();
    // Several targets may be given, and they go to m_Targets; show takes a single one in m_Id.
    // Both are resolved by the same rules.
    remove->callback(action(RunRemove));

    auto* prune =
        archive->add_subcommand("prune", "remove the paths gone from disk, and the traces with "
                                         "their last path");
    prune->add_flag("--dry-run", args->m_DryRun, "only list them");
    prune->callback(action(RunPrune));
}

} // namespace cli
