// sesmark check TRACE...|-: what is wrong with stored traces, each read in
// flat memory, whatever its size: what the library's own reader sees (the
// public reader: framing, header block lengths, cut and unknown elements),
// whether the library loads and replays every element, control characters
// that XML does not allow, and a streaming well-formedness check by libxml2.
#include "Commands.h"
#include "Common.h"
#include "ReaderOutput.h"
#include "TraceReading.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace fs = std::filesystem;

namespace cli {

namespace {

constexpr std::size_t kChunk = 1 << 16;
constexpr std::size_t kMaxXmlErrors = 5;

// A problem of one trace: its line (0 when it has none) and text.
struct Finding {
    std::uint64_t m_Line = 0;
    std::string m_Text;
    int m_Column = 0; // 0 when it has none
};

struct ReaderCounts {
    std::uint64_t m_Commands = 0, m_Cards = 0, m_Contexts = 0;
    bool m_IsTrace = false;
};

// What the library's reader sees, and the header blocks that are missing.
ReaderCounts CheckWithReader(const std::string& path, std::vector<Finding>& findings) {
    static const char* const kBlocks[] = {"INFO_MEMO", "VERSION", "WORKPLACE", "CLIENT", "VEHICLE"};
    bool seen[5] = {};
    ReaderCounts counts;
    sesmark::TraceReader reader(path);
    reader.SetFrameEntries(false);
    sesmark::Entry e;
    bool body = false;
    auto missingBlocks = [&] {
        for (int i = 0; i < 5; ++i)
            if (!seen[i])
                findings.push_back({0, std::string("header block ") + kBlocks[i] + " missing"});
    };
    while (reader.Next(e)) {
        using sesmark::EntryKind;
        switch (e.kind) {
        case EntryKind::HeaderBlock:
            for (int i = 0; i < 5; ++i)
                if (e.block.tag == kBlocks[i])
                    seen[i] = true;
            break;
        case EntryKind::CommandStart:
            ++counts.m_Commands;
            break;
        case EntryKind::Card:
            ++counts.m_Cards;
            break;
        case EntryKind::Context:
            ++counts.m_Contexts;
            break;
        case EntryKind::Problem: {
            const bool placeless = e.problem.kind == sesmark::ProblemKind::MissingEpilogue ||
                                   e.problem.kind == sesmark::ProblemKind::NotATrace ||
                                   e.problem.kind == sesmark::ProblemKind::Unreadable;
            findings.push_back({placeless ? 0 : e.problem.line, e.problem.message});
            break;
        }
        default:
            break;
        }
        if (!body && e.kind != EntryKind::HeaderBlock && e.kind != EntryKind::Problem) {
            body = true;
            missingBlocks();
        }
    }
    if (!body && reader.IsTrace())
        missingBlocks();
    counts.m_IsTrace = reader.IsTrace();
    return counts;
}

// What the library loads (its print walk) and replays (its replay walk).
struct LibraryCounts {
    LoadCounts m_Loaded;
    std::uint64_t m_Walked = 0, m_Missed = 0;
};

// The library's print walk (GetInfoDiag), run in a child process: the library
// keeps one trace manager per process, and so the walk goes on beside the
// replay walk of this process. Started before any thread of the check.
class LoadCountChild {
public:
    explicit LoadCountChild(const std::string& path) : m_Path(path) {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        std::cout.flush();
        m_Pid = ::fork();
        if (m_Pid == 0) {
            ::close(fds[0]);
            const LoadCounts counts = CountLoadedElements(path);
            const ssize_t n = ::write(fds[1], &counts, sizeof counts);
            ::_exit(n == static_cast<ssize_t>(sizeof counts) ? 0 : 1);
        }
        ::close(fds[1]);
        if (m_Pid < 0)
            ::close(fds[0]);
        else
            m_Fd = fds[0];
    }
    ~LoadCountChild() { Wait(); }
    LoadCountChild(const LoadCountChild&) = delete;
    LoadCountChild& operator=(const LoadCountChild&) = delete;

    // The child's counts; the walk is made here when the child could not be.
    LoadCounts Wait() {
        if (m_Done)
            return m_Counts;
        m_Done = true;
        bool got = false;
        if (m_Fd >= 0) {
            std::size_t have = 0;
            auto* bytes = reinterpret_cast<char*>(&m_Counts);
            for (ssize_t n; have < sizeof m_Counts &&
                            (n = ::read(m_Fd, bytes + have, sizeof m_Counts - have)) != 0;) {
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0)
                    break;
                have += static_cast<std::size_t>(n);
            }
            got = have == sizeof m_Counts;
            ::close(m_Fd);
        }
        int status = 0;
        if (m_Pid > 0)
            while (::waitpid(m_Pid, &status, 0) < 0 && errno == EINTR) {
            }
        if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            m_Counts = CountLoadedElements(m_Path);
        return m_Counts;
    }

private:
    std::string m_Path;
    pid_t m_Pid = -1;
    int m_Fd = -1;
    bool m_Done = false;
    LoadCounts m_Counts;
};

// What the library replays, walking in the trace's own order.
LibraryCounts ReadWithLibrary(const std::string& path, LoadCountChild& loading) {
    LibraryCounts counts;
    {
        ReplayWalk walk(path);
        walk.SetValues(false); // where each element is found, not what it holds
        ReplayStep step;
        while (walk.Next(step)) {
            if (step.m_Kind == sesmark::EntryKind::Context)
                continue;
            ++counts.m_Walked;
            counts.m_Missed += step.m_Replayed ? 0 : 1;
        }
    }
    counts.m_Loaded = loading.Wait();
    return counts;
}

// The body elements the file holds against those the library loads and replays.
void CompareLoading(const ReaderCounts& inFile, const LibraryCounts& library,
                    std::vector<Finding>& findings) {
    const LoadCounts& loaded = library.m_Loaded;
    if (!loaded.m_Loaded) {
        findings.push_back({0, "the library finds no version block: the trace does not load"});
        return;
    }
    const struct {
        std::uint64_t m_File, m_Loaded;
        const char* m_Name;
    } kinds[] = {{inFile.m_Commands, loaded.m_Commands, "commands"},
                 {inFile.m_Cards, loaded.m_Cards, "cards"},
                 {inFile.m_Contexts, loaded.m_Contexts, "contexts"}};
    for (const auto& kind : kinds)
        if (kind.m_Loaded < kind.m_File)
            findings.push_back({0, std::to_string(kind.m_File - kind.m_Loaded) + " of " +
                                       std::to_string(kind.m_File) + " " + kind.m_Name +
                                       " do not load"});
    if (library.m_Missed != 0)
        findings.push_back({0, std::to_string(library.m_Missed) + " of " +
                                   std::to_string(library.m_Walked) +
                                   " commands and cards are not found by a replay"});
}

struct XmlCheck {
    std::vector<Finding> m_Errors;
};

void CollectXmlError(void* context, xmlErrorPtr error) {
    auto* check = static_cast<XmlCheck*>(context);
    if (error == nullptr || error->level < XML_ERR_ERROR || check->m_Errors.size() >= kMaxXmlErrors)
        return;
    std::string message = error->message != nullptr ? error->message : "error";
    while (!message.empty() && message.back() == '\n')
        message.pop_back();
    check->m_Errors.push_back({static_cast<std::uint64_t>(error->line > 0 ? error->line : 0),
                               "not well-formed XML: " + message, error->int2});
}

// One pass over the bytes: control characters that XML does not allow are
// counted (and handed to libxml2 as blanks, so that it checks the rest), and
// libxml2's push parser checks well-formedness without building a tree.
// The file's line feeds counted, and each control character XML does not
// allow (below 0x20, other than tab, line feed and carriage return) replaced by
// a blank, so that libxml2 checks the rest; the first one is kept with its
// line. Sixteen bytes are tested at once where SSE2 is there; a block that
// holds such a character, and the last bytes, are taken byte by byte.
struct ControlScan {
    std::uint64_t m_Controls = 0, m_FirstLine = 0, m_Line = 1;
    unsigned m_FirstByte = 0;

    void Scan(char* data, std::size_t n) {
        std::size_t i = 0;
        while (i < n) {
#if defined(__SSE2__)
            if (n - i >= 16) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
                const auto Is = [&v](char c) {
                    return static_cast<unsigned>(
                        _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(c))));
                };
                // Below 0x20 as unsigned bytes: min(v, 0x1f) is v.
                const auto low = static_cast<unsigned>(
                    _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x1f)), v)));
                const unsigned feeds = Is('\n');
                if ((low & ~(feeds | Is('\t') | Is('\r'))) == 0) {
                    m_Line += static_cast<unsigned>(__builtin_popcount(feeds));
                    i += 16;
                    continue;
                }
            }
#endif
            for (const std::size_t stop = std::min(n, i + 16); i < stop; ++i) {
                const unsigned char c = static_cast<unsigned char>(data[i]);
                if (c == '\n') {
                    ++m_Line;
                } else if (c < 0x20 && c != '\t' && c != '\r') {
                    if (m_Controls++ == 0) {
                        m_FirstLine = m_Line;
                        m_FirstByte = c;
                    }
                    data[i] = ' ';
                }
            }
        }
    }
};

void CheckXml(const std::string& path, std::vector<Finding>& findings) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) {
        findings.push_back({0, std::string("cannot read: ") + std::strerror(errno)});
        return;
    }
    XmlCheck check;
    xmlSAXHandler sax{};
    sax.initialized = XML_SAX2_MAGIC;
    sax.serror = CollectXmlError;
    xmlParserCtxtPtr parser = xmlCreatePushParserCtxt(&sax, &check, nullptr, 0, path.c_str());
    if (parser == nullptr) {
        std::fclose(in);
        findings.push_back({0, "the XML check could not start"});
        return;
    }
    xmlCtxtUseOptions(parser,
                      XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_HUGE | XML_PARSE_BIG_LINES);
    std::unique_ptr<char[]> buffer = std::make_unique<char[]>(kChunk);
    ControlScan scan;
    bool readError = false;
    std::uint64_t total = 0;
    for (;;) {
        const std::size_t n = std::fread(buffer.get(), 1, kChunk, in);
        total += n;
        scan.Scan(buffer.get(), n);
        if (n > 0)
            xmlParseChunk(parser, buffer.get(), static_cast<int>(n), 0);
        if (n < kChunk) {
            readError = std::ferror(in) != 0;
            break;
        }
    }
    xmlParseChunk(parser, nullptr, 0, 1);
    const bool wellFormed = parser->wellFormed != 0;
    xmlFreeParserCtxt(parser);
    std::fclose(in);
    if (readError)
        findings.push_back({0, "read error"});
    if (scan.m_Controls != 0) {
        char byte[8];
        std::snprintf(byte, sizeof byte, "\\x%02x", scan.m_FirstByte);
        findings.push_back(
            {scan.m_FirstLine, std::to_string(scan.m_Controls) +
                                   " control characters that XML does not allow (the "
                                   "first one " +
                                   byte + "): the trace is ill-formed as XML"});
    }
    // libxml2 calls an empty push "extra content at the end of the document",
    // which sends the reader to look for content that is not there.
    if (total == 0 && !readError)
        check.m_Errors.assign(1, {1, "not well-formed XML: the document is empty"});
    if (!wellFormed && check.m_Errors.empty())
        check.m_Errors.push_back({scan.m_Line, "not well-formed XML"});
    findings.insert(findings.end(), check.m_Errors.begin(), check.m_Errors.end());
}

int CheckOne(const std::string& trace, const std::string& toolDir) {
    if (const std::string problem = trace == "-" ? "" : NotATraceFile(trace, trace);
        !problem.empty()) {
        std::cerr << problem << '\n';
        return kExitRefused;
    }
    const TraceTarget target(trace, toolDir);
    const std::string& name = trace == "-" ? target.Title() : trace;
    const std::string path = target.Path();
    bool isTrace = false;
    {
        sesmark::TraceReader probe(path);
        sesmark::Entry first;
        isTrace = probe.Next(first) && probe.IsTrace();
    }
    // Four reads of the file at once: the public reader and libxml2 in threads
    // of their own, the library's replay walk here and its print walk in a
    // child process.
    std::unique_ptr<LoadCountChild> loading;
    if (isTrace)
        loading = std::make_unique<LoadCountChild>(fs::absolute(path).string());
    std::vector<Finding> readerFindings, xmlFindings, findings;
    ReaderCounts counts;
    const auto guarded = [](std::vector<Finding>& out, auto&& work) {
        try {
            work();
        } catch (const std::exception& e) {
            out.push_back({0, std::string("the check stopped: ") + e.what()});
        }
    };
    std::thread xml([&] { guarded(xmlFindings, [&] { CheckXml(path, xmlFindings); }); });
    std::thread reader(
        [&] { guarded(readerFindings, [&] { counts = CheckWithReader(path, readerFindings); }); });
    LibraryCounts library;
    std::vector<Finding> libraryFindings;
    if (isTrace) {
        guarded(libraryFindings, [&] {
            try {
                library = ReadWithLibrary(fs::absolute(path).string(), *loading);
            } catch (const CliError&) {
                library.m_Loaded.m_Loaded = false; // no version block: said below
            }
        });
    }
    reader.join();
    xml.join();
    findings = readerFindings;
    if (isTrace && counts.m_IsTrace)
        CompareLoading(counts, library, findings);
    findings.insert(findings.end(), libraryFindings.begin(), libraryFindings.end());
    findings.insert(findings.end(), xmlFindings.begin(), xmlFindings.end());
    if (findings.empty()) {
        std::cout << ShownText(name) << ": ok\n";
        return kExitDone;
    }
    for (const Finding& f : findings) {
        std::cout << ShownText(name);
        if (f.m_Line != 0)
            std::cout << ':' << f.m_Line;
        if (f.m_Line != 0 && f.m_Column > 0)
            std::cout << ':' << f.m_Column;
        std::cout << ": " << ShownText(f.m_Text) << '\n';
    }
    return kExitBadInput;
}

int RunCheck(const CliContext& context, const std::vector<std::string>& traces) {
    const std::string toolDir = context.AttachedToolDir();
    xmlInitParser(); // before the checks' threads use the parser
    int status = kExitDone;
    for (const std::string& trace : traces)
        status = std::max(status, CheckOne(trace, toolDir));
    xmlCleanupParser();
    FinishStandardOutput();
    return status;
}

} // namespace

void AddCheckCommands(CLI::App& app, CliContext& context) {
    auto* check = app.add_subcommand(
        "check", "report what is wrong with stored traces (exit 0 when clean, 2 when not)");
    auto traces = std::make_shared<std::vector<std::string>>();
    check->add_option("TRACE", *traces, "trace files, or - for standard input")->required();
    check->callback([&context, traces] {
        context.m_Action = [&context, traces] { return RunCheck(context, *traces); };
    });
}

} // namespace cli
