// sesmark export PATH... [--recursive] [--format jsonl|csv]: every trace
// under the paths as records (trace header, card with its parameters by tag,
// context, frame, problem), each with the trace's path and VIN, written while
// the traces are read: memory stays flat whatever their number and size.
#include "Commands.h"
#include "Common.h"
#include "EntryJson.h"
#include "JsonWriter.h"
#include "PathText.h"
#include "ReaderOutput.h"
#include "TraceReadAhead.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace cli {

namespace {

// Entries kept back until the header is whole (the VIN comes with its last
// block); past this many the header record goes out as it stands.
constexpr std::size_t kMaxHeld = 64;

// The record writer of one format. `path` is the trace's path as text
// (PathText: valid UTF-8, escaped but not converted); the other texts are the
// trace's own ISO-8859-1 bytes.
class RecordSink {
public:
    virtual ~RecordSink() = default;
    // Begin and Finish are called once per run, around all traces. In between, each trace sends
    // its Header before its entries, and a card's frames directly after the card.
    virtual void Begin() {}
    virtual void Finish() {}
    virtual void Header(const std::string& path, const std::string& vin,
                        const std::vector<sesmark::HeaderBlock>& blocks) = 0;
    virtual void Entry(const std::string& path, const std::string& vin,
                       const sesmark::Entry& entry) = 0;
    // Takes the whole card entry because a frame record also carries the card's command and
    // offset. The index must be below the card's frame count.
    virtual void Frame(const std::string& path, const std::string& vin, const sesmark::Entry& card,
                       std::size_t index) = 0;
};

class JsonLinesSink : public RecordSink {
public:
    // The JSON writer appends to the buffer's own text, so m_Out has to be constructed before
    // m_Json.
    JsonLinesSink() : m_Out(std::cout), m_Json(m_Out.Text()) {}
    void Header(const std::string& path, const std::string& vin,
                const std::vector<sesmark::HeaderBlock>& blocks) override {
        // All blocks go into one record; a trace without header blocks still gets one, with an
        // empty array.
        Base("header", path, vin);
        m_Json.Key("blocks");
        m_Json.BeginArray();
        for (const sesmark::HeaderBlock& block : blocks) {
            m_Json.BeginObject();
            WriteBlockMembers(m_Json, block);
            m_Json.EndObject();
        }
        m_Json.EndArray();
        End();
    }
    void Entry(const std::string& path, const std::string& vin, const sesmark::Entry& e) override {
        using sesmark::EntryKind;
        switch (e.kind) {
        case EntryKind::Card:
            Base("card", path, vin);
            WriteCardMembers(m_Json, e.card, e.command, ParameterForm::kByTag);
            break;
        case EntryKind::Context:
            Base("context", path, vin);
            WriteContextMembers(m_Json, e.context, e.command);
            break;
        case EntryKind::Problem:
            Base("problem", path, vin);
            WriteProblemMembers(m_Json, e.problem);
            break;
        default:
            // Returns instead of breaking: no object has been opened for these kinds, so End must
            // not run.
            return;
        }
        End();
    }
    void Frame(const std::string& path, const std::string& vin, const sesmark::Entry& card,
               std::size_t index) override {
        // The most frequent record. What comes before its index is the same
        // for every frame of a card: written once per card, then copied.
        if (index == 0 || m_FramePrefix.empty()) {
            // Index 0 is the sign of a new card. Frames must therefore be sent from 0 upwards, or
            // the command and offset of the previous card would be copied into the records.
            m_FramePrefix.clear();
            // A writer of its own builds the prefix, and its object is deliberately left open: the
            // text stops after the "index" key, and each record adds the number, the frame and the
            // closing brace by hand.
            JsonWriter prefix(m_FramePrefix);
            prefix.BeginObject();
            WriteBase(prefix, "frame", path, vin);
            prefix.PlainKey("command");
            prefix.Number(card.command);
            prefix.PlainKey("card_offset");
            prefix.Unsigned(card.card.offset);
            prefix.PlainKey("index");
        }
        std::string& out = m_Out.Text();
        out += m_FramePrefix;
        // A 64-bit index has at most 20 digits, so the conversion cannot run out of room and its
        // error code can be ignored.
        char digits[24];
        const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, index);
        (void)ec;
        // to_chars writes no terminating zero, so the length comes from the end pointer.
        out.append(digits, static_cast<std::size_t>(end - digits));
        out += ",\"frame\":\"";
        JsonWriter::AppendEscaped(out, card.card.frames[index]);
        out += "\"}\n";
        m_Out.Step();
    }
    void Finish() override { m_Out.Flush(); }

private:
    // Opens the record's object, which End closes; each Base needs exactly one End.
    void Base(const char* kind, const std::string& path, const std::string& vin) {
        m_Json.BeginObject();
        WriteBase(m_Json, kind, path, vin);
    }
    // The members every record begins with, into the object `w` has open.
    void WriteBase(JsonWriter& w, const char* kind, const std::string& path,
                   const std::string& vin) {
        w.PlainKey("schema_version");
        w.Number(kJsonSchemaVersion);
        w.PlainKey("record");
        w.String(kind);
        w.Members(TraceMembers(path, vin));
    }
    // The trace's "path" and "vin" members, the same in each of its records:
    // escaped once per trace.
    const std::string& TraceMembers(const std::string& path, const std::string& vin) {
        // The test for empty text matters on the first call: with path "" (standard input) and no
        // VIN, both comparisons would already match the initial empty members, and nothing would
        // be built.
        if (m_TraceMembers.empty() || path != m_Path || vin != m_Vin) {
            m_Path = path;
            m_Vin = vin;
            // Builds the two members without braces, as in "path":"a.xml","vin":"X1", ready to be
            // inserted into an open object. The path is UTF-8 already, the VIN is still
            // ISO-8859-1, hence the two escaping functions.
            m_TraceMembers = "\"path\":\"";
            JsonWriter::AppendEscapedUtf8(m_TraceMembers, path);
            m_TraceMembers += "\",\"vin\":\"";
            JsonWriter::AppendEscaped(m_TraceMembers, vin);
            m_TraceMembers += '"';
        }
        return m_TraceMembers;
    }
    void End() {
        m_Json.EndObject();
        m_Out.Text() += '\n';
        m_Out.Step();
    }
    // Must stay declared before m_Json, which is initialized with a reference to its text.
    BufferedOut m_Out;
    JsonWriter m_Json;
    std::string m_Path, m_Vin, m_TraceMembers;
    std::string m_FramePrefix; // a frame record up to its index, for the current card
};

// Flattens each record into rows of the same 13 columns, all written through Row; columns that do
// not apply stay empty.
class CsvSink : public RecordSink {
public:
    CsvSink() : m_Out(std::cout) {}
    void Begin() override {
        // The column names must stay in the order in which Row writes its fields.
        m_Out.Text() += "path,vin,record,command,card_type,card_label,offset,line,date_hour,"
                        "date_hour_iso,name,number,value\r\n";
    }
    void Header(const std::string& path, const std::string& vin,
                const std::vector<sesmark::HeaderBlock>& blocks) override {
        // One row per attribute, named by block and attribute, such as VEHICLE.VIN; a block
        // without attributes leaves no row. A DATE_HOUR value fills the date columns as well as
        // the value column.
        for (const sesmark::HeaderBlock& block : blocks)
            for (const sesmark::Attribute& a : block.attributes) {
                const std::string value = TrimRight(a.value);
                const bool date = a.name == "DATE_HOUR";
                Row(path, vin, "header", "", "", "", std::to_string(block.offset),
                    std::to_string(block.line), date ? value : "", date ? IsoDateTime(value) : "",
                    block.tag + "." + a.name, "", value);
            }
    }
    void Entry(const std::string& path, const std::string& vin, const sesmark::Entry& e) override {
        using sesmark::EntryKind;
        const std::string command = std::to_string(e.command);
        switch (e.kind) {
        case EntryKind::Card: {
            const sesmark::Card& c = e.card;
            const sesmark::CardClass* cls = sesmark::FindCardClass(c.type);
            const std::string type = std::to_string(c.type);
            const std::string label = cls != nullptr ? cls->label : "";
            const std::string offset = std::to_string(c.offset), line = std::to_string(c.line);
            // Several status texts share one field: A and B become A|B, and a card without status
            // leaves it empty.
            std::string status;
            for (const std::string& s : c.status)
                status += (status.empty() ? "" : "|") + s;
            // The card's own row has its class name in the name column and its status in the value
            // column. The parameter rows that follow repeat command, type, label, offset and line,
            // so that each can be matched to its card.
            Row(path, vin, "card", command, type, label, offset, line, c.dateHour,
                IsoDateTime(c.dateHour), cls != nullptr ? cls->className : "", "", status);
            for (const sesmark::Parameter& p : c.parameters)
                Row(path, vin, "parameter", command, type, label, offset, line, "", "", p.tag,
                    p.number >= 0 ? std::to_string(p.number) : "", p.value);
            break;
        }
        case EntryKind::Context:
            Row(path, vin, "context", command, "", "", std::to_string(e.context.offset),
                std::to_string(e.context.line), "", "", e.context.name, "", e.context.text);
            break;
        case EntryKind::Problem:
            Row(path, vin, "problem", command, "", "", std::to_string(e.problem.offset),
                std::to_string(e.problem.line), "", "", sesmark::ProblemKindName(e.problem.kind),
                "", e.problem.message);
            break;
        default:
            break;
        }
    }
    void Frame(const std::string& path, const std::string& vin, const sesmark::Entry& card,
               std::size_t index) override {
        // The offset is the card's, not the frame's: together with the command it ties the row to
        // its card, and the number column holds the index, counted from 0.
        Row(path, vin, "frame", std::to_string(card.command), "", "",
            std::to_string(card.card.offset), "", "", "", "COMTRAME", std::to_string(index),
            card.card.frames[index]);
    }
    void Finish() override { m_Out.Flush(); }

private:
    // A text of the trace: UTF-8 with control characters shown as \xNN (so no
    // line break is left inside a field), quoted when it holds a comma or a quote.
    // The path is UTF-8 text already (kUtf8): shown the same way, not converted.
    template <bool kUtf8> void Field(std::string_view text) {
        std::string& out = m_Out.Text();
        const auto shown = [&out](std::string_view part) {
            if constexpr (kUtf8)
                AppendShownUtf8(out, part);
            else
                AppendShown(out, part);
        };
        // Line breaks need no quoting here, because they are already turned into visible text when
        // the field is shown.
        if (text.find_first_of(",\"") == std::string_view::npos) {
            shown(text);
            return;
        }
        out += '"';
        std::size_t start = 0;
        // Copies the pieces between quotes and doubles each quote: a"b,c becomes "a""b,c". A quote
        // is a single ASCII byte, never part of a longer UTF-8 sequence, so no character of the
        // path is split.
        for (std::size_t q; (q = text.find('"', start)) != std::string_view::npos; start = q + 1) {
            shown(text.substr(start, q - start));
            out += "\"\"";
        }
        shown(text.substr(start));
        out += '"';
    }
    void Row(const std::string& path, const std::string& vin, const char* record,
             const std::string& command, const std::string& type, const std::string& label,
             const std::string& offset, const std::string& line, const std::string& dateHour,
             const std::string& iso, const std::string& name, const std::string& number,
             const std::string& value) {
        // The path is the only field that is UTF-8 already, so it stays out of the loop; it also
        // comes first and takes no comma before it.
        Field<true>(path);
        const std::string_view fields[] = {vin,  record,   command, type, label,  offset,
                                           line, dateHour, iso,     name, number, value};
        for (const std::string_view field : fields) {
            m_Out.Text() += ',';
            Field<false>(field);
        }
        m_Out.Text() += "\r\n";
        m_Out.Step();
    }
    BufferedOut m_Out;
};

// Progress on standard error, when it is a terminal.
class Progress {
public:
    // Asked once; when standard error goes to a file or a pipe, the carriage returns stay out of
    // it.
    Progress() : m_Shown(::isatty(STDERR_FILENO) == 1) {}
    void Update(std::uint64_t traces, std::uint64_t bytes, bool force) {
        if (!m_Shown)
            return;
        const auto now = std::chrono::steady_clock::now();
        // At most about five updates a second, since this is called for each entry; force lets the
        // final totals through.
        if (!force && now - m_Last < std::chrono::milliseconds(200))
            return;
        m_Last = now;
        // The carriage return rewrites the same line. Whole MiB are shown, rounded down: 5500000
        // bytes give 5.
        std::cerr << "\rexport: " << traces << (traces == 1 ? " trace, " : " traces, ")
                  << bytes / (1024 * 1024) << " MiB read" << std::flush;
    }
    void Done() {
        // Ends the progress line, so that later output starts on a new one.
        if (m_Shown)
            std::cerr << '\n';
    }

private:
    bool m_Shown;
    std::chrono::steady_clock::time_point m_Last{};
};

// Walks the named paths and feeds each trace to the sink. One object serves the whole run, because
// the files seen, the totals and the exit status span all paths.
class Exporter {
public:
    explicit Exporter(RecordSink& sink) : m_Sink(sink) {}

    // A path named on the command line: a file that is no trace is an error.
    // "-" is standard input, spooled to a file first; its records have the
    // path "" (as print --json gives it) and its messages say "standard input".
    void Named(const std::string& path, bool recursive) {
        if (path == "-") {
            const InputFile input(path);
            // The spooled copy is removed together with input, so the reading has to finish inside
            // this block. It counts as named, so input that is no trace is an error.
            File(input.Path(), true, "", "standard input");
            return;
        }
        std::error_code ec;
        // Follows symbolic links, so a link to a directory named on the command line is walked,
        // unlike one found inside a directory.
        const fs::file_status status = fs::status(path, ec);
        if (ec || !fs::exists(status)) {
            std::cerr << "sesmark: " << ShownPath(path) << ": no such file or directory\n";
            // Keeps the highest status and goes on with the next path: a refused path (1) and a
            // bad trace (2) end in 2, in either order.
            m_Status = std::max(m_Status, static_cast<int>(kExitRefused));
            return;
        }
        // The .xml test applies only to files found in a directory; a named file is tried whatever
        // its extension. Normalizing works on the text alone: ./a//b.xml becomes a/b.xml.
        if (fs::is_directory(status))
            Directory(path, recursive);
        else
            File(fs::path(path).lexically_normal().string(), true);
    }

    int Finish() {
        m_Progress.Update(m_Traces, m_Bytes, true);
        m_Progress.Done();
        return m_Status;
    }

private:
    // The trace files of a directory in name order, and, when recursive, its
    // directories in turn (symbolic links to directories are not followed).
    void Directory(const fs::path& dir, bool recursive) {
        // Collected and sorted before any is read, because the iteration order of a directory is
        // unspecified and the output should not depend on it.
        std::vector<fs::path> files, dirs;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(dir, ec)) {
            std::error_code kind;
            // is_symlink looks at the link itself and is_directory at its target. Skipping such
            // links keeps the recursion out of cycles; links to regular files are still accepted.
            if (entry.is_symlink(kind) && entry.is_directory(kind))
                continue;
            if (entry.is_directory(kind))
                dirs.push_back(entry.path());
            else if (entry.is_regular_file(kind) && entry.path().extension() == ".xml")
                files.push_back(entry.path());
        }
        // When the directory cannot be opened, the loop has not run and both lists are empty, so
        // only the message and the status remain.
        if (ec) {
            std::cerr << "sesmark: " << ShownPath(dir.string()) << ": " << ec.message() << '\n';
            m_Status = std::max(m_Status, static_cast<int>(kExitRefused));
        }
        std::sort(files.begin(), files.end());
        std::sort(dirs.begin(), dirs.end());
        // The files of a directory come before those of its subdirectories. Passing false makes a
        // file that is no trace a skipped one, without effect on the exit status.
        for (const fs::path& file : files)
            File(file.lexically_normal().string(), false);
        if (recursive)
            for (const fs::path& sub : dirs)
                Directory(sub, true);
    }

    // Each file once, however it was reached.
    bool FirstTime(const std::string& path) {
        struct stat info {};
        // A file that cannot be examined counts as new, so that File goes on to the reader instead
        // of dropping it silently.
        if (::stat(path.c_str(), &info) != 0)
            return true;
        // Asking also records the file. Device and inode identify it, so a repeated path, a
        // symbolic link or a hard link to a file already read gives false.
        return m_Seen.insert({info.st_dev, info.st_ino}).second;
    }

    void File(const std::string& path, bool named) { File(path, named, path, path); }

    // Reads `path`; `shownPath` is the path its records carry, `named` the name
    // its messages give.
    void File(const std::string& path, bool named, const std::string& shownPath,
              const std::string& name) {
        // A file given by name and met again in a directory is exported once, where it was first
        // reached.
        if (!FirstTime(path))
            return;
        const std::string shown = PathText(shownPath); // once per trace, for every record
        TraceReadAhead reader(path);                   // each card's frames follow it below
        sesmark::Entry e;
        std::vector<sesmark::HeaderBlock> blocks;
        // Problems met before the header is written wait here, so that their records follow the
        // header and carry its VIN.
        std::vector<sesmark::Entry> held;
        std::string vin;
        bool headerDone = false, first = true;
        // Runs at most once per trace: on the first entry that cannot wait, or after the loop. The
        // header goes first, then the held problems in their order, all with the VIN known by
        // then.
        auto flushHeader = [&] {
            m_Sink.Header(shown, vin, blocks);
            for (const sesmark::Entry& h : held)
                m_Sink.Entry(shown, vin, h);
            held.clear();
            blocks.clear();
            headerDone = true;
        };
        while (reader.Next(e)) {
            if (first) {
                first = false;
                // Only the first entry can reject the file. The return below then leaves no record
                // and does not count the file in the totals.
                if (e.kind == sesmark::EntryKind::Problem &&
                    (e.problem.kind == sesmark::ProblemKind::NotATrace ||
                     e.problem.kind == sesmark::ProblemKind::Unreadable)) {
                    if (named) {
                        std::cerr << "sesmark: " << ShownPath(name) << ": "
                                  << ShownMessage(e.problem.kind == sesmark::ProblemKind::NotATrace
                                                      ? "not a trace (" + e.problem.message + ")"
                                                      : e.problem.message)
                                  << '\n';
                        // For a named file, content that is no trace is bad input (2), while an
                        // unreadable file is refused (1).
                        m_Status = std::max(
                            m_Status,
                            static_cast<int>(e.problem.kind == sesmark::ProblemKind::NotATrace
                                                 ? kExitBadInput
                                                 : kExitRefused));
                    } else {
                        std::cerr << "sesmark: " << ShownPath(name) << ": skipped, not a trace\n";
                    }
                    return;
                }
                ++m_Traces;
            }
            if (!headerDone) {
                if (e.kind == sesmark::EntryKind::HeaderBlock) {
                    if (e.block.tag == "VEHICLE") {
                        // Trailing blanks are dropped from the VIN; a VEHICLE block without one
                        // leaves it empty.
                        const std::string* value = e.block.Find("VIN");
                        vin = value != nullptr ? TrimRight(*value) : std::string();
                    }
                    // Copied, because the next read reuses e.
                    blocks.push_back(e.block);
                    continue;
                }
                // Bounds the memory spent on a damaged header: with 64 problems held, the next one
                // falls through, the header goes out with the blocks and VIN so far, and that
                // problem is written after them.
                if (e.kind == sesmark::EntryKind::Problem && held.size() < kMaxHeld) {
                    held.push_back(e);
                    continue;
                }
                flushHeader();
            }
            m_Sink.Entry(shown, vin, e);
            // The frames follow their card before the next read replaces e, counted from 0 as
            // JsonLinesSink needs to renew its prefix.
            if (e.kind == sesmark::EntryKind::Card)
                for (std::size_t i = 0; i < e.card.frames.size(); ++i)
                    m_Sink.Frame(shown, vin, e, i);
            // m_Bytes covers the finished traces and the reader's offset the current one, which is
            // added to m_Bytes only after the loop, so nothing is counted twice.
            m_Progress.Update(m_Traces, m_Bytes + reader.Offset(), false);
        }
        // Covers a trace that ends within its header, with only blocks and held problems. If the
        // reader gave no entry at all, first is still true and no header is written.
        if (!headerDone && !first)
            flushHeader();
        m_Bytes += reader.Offset();
        m_Progress.Update(m_Traces, m_Bytes, false);
    }

    // Not owned: the sink has to outlive the exporter.
    RecordSink& m_Sink;
    Progress m_Progress;
    std::set<std::pair<dev_t, ino_t>> m_Seen;
    std::uint64_t m_Traces = 0, m_Bytes = 0;
    int m_Status = kExitDone;
};

int RunExport(const std::vector<std::string>& paths, bool recursive, const std::string& format) {
    JsonLinesSink jsonl;
    CsvSink csv;
    // Any format but csv means JSON Lines; the option's check admits only these two. Only the
    // chosen sink receives records.
    RecordSink& sink = format == "csv" ? static_cast<RecordSink&>(csv) : jsonl;
    sink.Begin();
    Exporter exporter(sink);
    for (const std::string& path : paths)
        exporter.Named(path, recursive);
    const int status = exporter.Finish();
    // The sink empties its buffer into standard output first; only then can the output itself be
    // finished.
    sink.Finish();
    FinishStandardOutput();
    return status;
}

} // namespace

void AddExportCommands(CLI::App& app, CliContext& context) {
    auto* command = app.add_subcommand(
        "export", "write every trace under the paths as records (JSON Lines or CSV) for other "
                  "tools; docs/json-formats.md");
    // The option values are shared between the parser and the callbacks, which run after this
    // function has returned; local variables would be gone by then.
    auto paths = std::make_shared<std::vector<std::string>>();
    auto recursive = std::make_shared<bool>(false);
    auto format = std::make_shared<std::string>("jsonl");
    command
        ->add_option("PATH", *paths,
                     "trace files, or directories of traces (*.xml); - for standard input")
        ->required();
    command->add_flag("--recursive,-r", *recursive, "also the directories below each directory");
    command->add_option("--format", *format, "jsonl (default) or csv")
        ->check(CLI::IsMember({"jsonl", "csv"}));
    // Parsing only stores the action, so no trace is read before the caller runs it. The context
    // is captured by reference and must outlive the parsing; the action itself holds only the
    // shared values.
    command->callback([&context, paths, recursive, format] {
        context.m_Action = [paths, recursive, format] {
            return RunExport(*paths, *recursive, *format);
        };
    });
}

} // namespace cli
