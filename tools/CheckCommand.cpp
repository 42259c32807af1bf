// sesmark check TRACE...|-: what is wrong with stored traces, each read in
// flat memory, whatever its size: what the library's own reader sees (the
// public reader: framing, header block lengths, cut and unknown elements),
// whether the library loads and replays every element, control characters
// that XML does not allow, and a streaming well-formedness check by libxml2.
#include "Commands.h"
#include "Common.h"
#include "Latin1Utf8.h"
#include "ReaderOutput.h"
#include "TraceReading.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <mutex>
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
    // libxml2 says what it read in UTF-8; the finding is held in ISO-8859-1,
    // as every other text of the trace, and shown in UTF-8 once.
    std::string message =
        error->message != nullptr ? charset::Utf8ToLatin1Or(error->message, '?') : "error";
    while (!message.empty() && message.back() == '\n')
        message.pop_back();
    check->m_Errors.push_back({static_cast<std::uint64_t>(error->line > 0 ? error->line : 0),
                               "not well-formed XML: " + message, error->int2});
}

// Whether the bytes begin with an XML declaration that names ISO-8859-1 in
// the shape the library writes it: <?xml version="1.x" encoding="ISO-8859-1"
// followed by a blank or "?>", every byte of it ASCII. Such a trace is turned
// into UTF-8 here and libxml2 is told to ignore the declared encoding: it
// then reads the same characters, and finds the same faults at the same
// places, as when it converts them itself. Any other beginning is left to
// libxml2 as it stands.
bool DeclaresLatin1(const char* data, std::size_t n) {
    std::size_t i = 0;
    const auto blank = [&](std::size_t at) {
        return at < n &&
               (data[at] == ' ' || data[at] == '\t' || data[at] == '\n' || data[at] == '\r');
    };
    const auto skipBlanks = [&] {
        const std::size_t from = i;
        while (blank(i))
            ++i;
        return i > from;
    };
    const auto take = [&](const char* text) {
        const std::size_t length = std::strlen(text);
        if (n - i < length || std::memcmp(data + i, text, length) != 0)
            return false;
        i += length;
        return true;
    };
    // Name S? = S? and the opening quote; returns the quote, or 0.
    const auto attribute = [&](const char* name) -> char {
        if (!take(name))
            return 0;
        skipBlanks();
        if (!take("="))
            return 0;
        skipBlanks();
        if (i >= n || (data[i] != '"' && data[i] != '\''))
            return 0;
        return data[i++];
    };
    if (!take("<?xml") || !skipBlanks())
        return false;
    const char versionQuote = attribute("version");
    if (versionQuote == 0 || !take("1."))
        return false;
    const std::size_t digits = i;
    while (i < n && data[i] >= '0' && data[i] <= '9')
        ++i;
    if (i == digits || i >= n || data[i++] != versionQuote || !skipBlanks())
        return false;
    const char quote = attribute("encoding");
    constexpr char kName[] = "iso-8859-1";
    constexpr std::size_t kLength = sizeof kName - 1;
    if (quote == 0 || n - i < kLength + 1 || data[i + kLength] != quote)
        return false;
    for (std::size_t k = 0; k < kLength; ++k)
        if (std::tolower(static_cast<unsigned char>(data[i + k])) != kName[k])
            return false;
    i += kLength + 1;
    return blank(i) || (n - i >= 2 && data[i] == '?' && data[i + 1] == '>');
}

// One pass over each block read, writing what libxml2 is handed: the file's
// line feeds counted; each control character that XML does not allow (below
// 0x20, other than tab, line feed and carriage return) replaced by a blank, so
// that libxml2 checks the rest, the first one kept with its line; and, for a
// trace in ISO-8859-1, each byte from 0x80 up written as its two UTF-8 bytes.
// Sixteen bytes are tested at once where SSE2 is there, and a block of plain
// ASCII is copied whole; a block that holds anything else, and the last
// bytes, are taken byte by byte.
struct ByteScan {
    std::uint64_t m_Controls = 0, m_FirstLine = 0, m_Line = 1;
    unsigned m_FirstByte = 0;
    // In an ISO-8859-1 trace, the bytes Windows-1252 reads as characters of
    // its own ("€", "’", "œ", ...): how many, the line of the first and which.
    std::uint64_t m_Windows1252 = 0, m_FirstWindows1252Line = 0;
    unsigned m_FirstWindows1252 = 0;
    bool m_Latin1 = false;

    // Writes the n bytes of data, as libxml2 is to read them, to out (room for
    // 2n bytes); returns how many were written.
    std::size_t Scan(const char* data, std::size_t n, char* out) {
        return m_Latin1 ? ScanAs<true>(data, n, out) : ScanAs<false>(data, n, out);
    }

private:
#if defined(__SSE2__)
    // The bytes of v that cannot be handed over as they are (high bit set in
    // the result): controls other than tab, line feed and carriage return,
    // and in ISO-8859-1 those from 0x80 up. feed holds v's line feeds.
    template <bool kLatin1> static __m128i Other(__m128i v, __m128i feed) {
        const __m128i allowed =
            _mm_or_si128(_mm_or_si128(feed, _mm_cmpeq_epi8(v, _mm_set1_epi8('\t'))),
                         _mm_cmpeq_epi8(v, _mm_set1_epi8('\r')));
        // Below 0x20 as signed bytes is from 0x80 up too; as unsigned bytes,
        // min(v, 0x1f) is v.
        const __m128i below = kLatin1 ? _mm_cmplt_epi8(v, _mm_set1_epi8(0x20))
                                      : _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x1f)), v);
        return _mm_andnot_si128(allowed, below);
    }
#endif

    template <bool kLatin1> std::size_t ScanAs(const char* data, std::size_t n, char* out) {
        std::size_t i = 0, o = 0;
#if defined(__SSE2__)
        const auto load = [data](std::size_t at) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        };
        const auto store = [out](std::size_t at, __m128i v) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), v);
        };
        const auto feedsOf = [](__m128i v) { return _mm_cmpeq_epi8(v, _mm_set1_epi8('\n')); };
        // Line feeds per byte lane, not yet added to m_Line: a lane holds at
        // most 255, so they are added after at most 255 blocks and at the end.
        __m128i feeds = _mm_setzero_si128();
        int pending = 0;
        const auto addFeeds = [&] {
            const __m128i sums = _mm_sad_epu8(feeds, _mm_setzero_si128());
            m_Line += static_cast<std::uint64_t>(_mm_cvtsi128_si32(sums)) +
                      static_cast<std::uint64_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
            feeds = _mm_setzero_si128();
            pending = 0;
        };
#else
        const auto addFeeds = [] {};
#endif
        while (i < n) {
#if defined(__SSE2__)
            if (n - i >= 64) {
                const __m128i v0 = load(i), v1 = load(i + 16), v2 = load(i + 32), v3 = load(i + 48);
                const __m128i f0 = feedsOf(v0), f1 = feedsOf(v1), f2 = feedsOf(v2),
                              f3 = feedsOf(v3);
                const __m128i any =
                    _mm_or_si128(_mm_or_si128(Other<kLatin1>(v0, f0), Other<kLatin1>(v1, f1)),
                                 _mm_or_si128(Other<kLatin1>(v2, f2), Other<kLatin1>(v3, f3)));
                if (_mm_movemask_epi8(any) == 0) {
                    store(o, v0);
                    store(o + 16, v1);
                    store(o + 32, v2);
                    store(o + 48, v3);
                    feeds = _mm_sub_epi8(feeds,
                                         _mm_add_epi8(_mm_add_epi8(f0, f1), _mm_add_epi8(f2, f3)));
                    if ((pending += 4) >= 252)
                        addFeeds();
                    i += 64;
                    o += 64;
                    continue;
                }
            }
            if (n - i >= 16) {
                const __m128i v = load(i), f = feedsOf(v);
                if (_mm_movemask_epi8(Other<kLatin1>(v, f)) == 0) {
                    store(o, v);
                    feeds = _mm_sub_epi8(feeds, f);
                    if (++pending >= 252)
                        addFeeds();
                    i += 16;
                    o += 16;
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
                        addFeeds();
                        m_FirstLine = m_Line;
                        m_FirstByte = c;
                    }
                    out[o++] = ' ';
                    continue;
                } else if (kLatin1 && c >= 0x80) {
                    if (charset::IsWindows1252Only(c) && m_Windows1252++ == 0) {
                        addFeeds();
                        m_FirstWindows1252Line = m_Line;
                        m_FirstWindows1252 = c;
                    }
                    out[o++] = static_cast<char>(0xc0 | (c >> 6));
                    out[o++] = static_cast<char>(0x80 | (c & 0x3f));
                    continue;
                }
                out[o++] = static_cast<char>(c);
            }
        }
        addFeeds();
        return o;
    }
};

// The file's blocks, read and scanned (ByteScan) in a thread of their own a
// few blocks ahead of libxml2, so that the parse, the longest of the check's
// reads, waits for neither: reading and scanning are a third of the time the
// parse takes.
class ScannedBlocks {
public:
    explicit ScannedBlocks(std::FILE* in) : m_In(in), m_Raw(std::make_unique<char[]>(kChunk)) {
        for (auto& block : m_Blocks)
            block.m_Bytes = std::make_unique<char[]>(2 * kChunk);
        m_Thread = std::thread([this] { Run(); });
    }
    ~ScannedBlocks() {
        {
            const std::lock_guard<std::mutex> lock(m_Mutex);
            m_Stop = true;
        }
        m_Changed.notify_all();
        m_Thread.join();
    }
    ScannedBlocks(const ScannedBlocks&) = delete;
    ScannedBlocks& operator=(const ScannedBlocks&) = delete;

    // The next block's bytes as libxml2 is to read them, and their count;
    // false after the last block. The bytes stay until the next call.
    bool Next(const char*& bytes, std::size_t& size) {
        std::unique_lock<std::mutex> lock(m_Mutex);
        if (m_Holding) {
            m_Holding = false;
            ++m_Released;
            m_Changed.notify_all();
        }
        m_Changed.wait(lock, [this] { return m_Scanned > m_Released || m_Done; });
        if (m_Scanned == m_Released)
            return false;
        m_Holding = true;
        const Block& block = m_Blocks[m_Released % kBlocks];
        bytes = block.m_Bytes.get();
        size = block.m_Size;
        return true;
    }
    // Known once the first block is handed over.
    bool Latin1() const { return m_Scan.m_Latin1; }
    // Known once Next has said there is no block left.
    const ByteScan& Scan() const { return m_Scan; }
    std::uint64_t Total() const { return m_Total; }
    bool ReadError() const { return m_ReadError; }

private:
    static constexpr std::size_t kBlocks = 4; // scanned ahead at most, the one parsed included
    struct Block {
        std::unique_ptr<char[]> m_Bytes; // room for a block of the file in UTF-8
        std::size_t m_Size = 0;
    };

    // Reads, waits for a free block, scans into it and hands it over, until
    // the end of the file.
    void Run() {
        for (std::uint64_t next = 0;; ++next) {
            const std::size_t n = std::fread(m_Raw.get(), 1, kChunk, m_In);
            if (next == 0)
                m_Scan.m_Latin1 = DeclaresLatin1(m_Raw.get(), n);
            {
                // A block is free once handed over and released.
                std::unique_lock<std::mutex> lock(m_Mutex);
                m_Changed.wait(lock, [&] { return next - m_Released < kBlocks || m_Stop; });
                if (m_Stop)
                    return;
            }
            Block& block = m_Blocks[next % kBlocks];
            block.m_Size = m_Scan.Scan(m_Raw.get(), n, block.m_Bytes.get());
            const bool last = n < kChunk;
            {
                const std::lock_guard<std::mutex> lock(m_Mutex);
                m_Total += n;
                m_Scanned = next + 1;
                if (last) {
                    m_ReadError = std::ferror(m_In) != 0;
                    m_Done = true;
                }
            }
            m_Changed.notify_all();
            if (last)
                return;
        }
    }

    std::FILE* m_In;
    std::unique_ptr<char[]> m_Raw; // the block read, as the file holds it
    ByteScan m_Scan;
    Block m_Blocks[kBlocks];
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::uint64_t m_Scanned = 0, m_Released = 0, m_Total = 0;
    bool m_Holding = false, m_Done = false, m_Stop = false, m_ReadError = false;
    std::thread m_Thread;
};

// The well-formedness check: the scanned blocks handed to libxml2's push
// parser, which builds no tree.
void CheckXml(const std::string& path, std::vector<Finding>& findings,
              std::vector<Finding>& notes) {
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
    const int options =
        XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_HUGE | XML_PARSE_BIG_LINES;
    ByteScan scan;
    bool readError = false;
    std::uint64_t total = 0;
    {
        ScannedBlocks blocks(in);
        const char* bytes = nullptr;
        std::size_t size = 0;
        for (bool first = true; blocks.Next(bytes, size); first = false) {
            if (first)
                xmlCtxtUseOptions(parser, options | (blocks.Latin1() ? XML_PARSE_IGNORE_ENC : 0));
            if (size > 0)
                xmlParseChunk(parser, bytes, static_cast<int>(size), 0);
        }
        scan = blocks.Scan();
        readError = blocks.ReadError();
        total = blocks.Total();
    }
    xmlParseChunk(parser, nullptr, 0, 1);
    const bool wellFormed = parser->wellFormed != 0;
    // An internal DTD subset makes the parser build a document to hold it,
    // even without a tree: it is the caller's to free.
    if (parser->myDoc != nullptr) {
        xmlFreeDoc(parser->myDoc);
        parser->myDoc = nullptr;
    }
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
    if (scan.m_Windows1252 != 0)
        notes.push_back({scan.m_FirstWindows1252Line,
                         "note: " + std::to_string(scan.m_Windows1252) +
                             " Windows-1252 characters under the ISO-8859-1 label (the first " +
                             std::string(1, static_cast<char>(scan.m_FirstWindows1252)) +
                             "), as Windows hosts write them: shown as Windows-1252, kept as "
                             "they are"});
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
        std::cerr << ShownMessage(problem) << '\n';
        return kExitRefused;
    }
    // Every argument is a file, also one named with digits alone.
    const TraceTarget target(IsSlotText(trace) ? "./" + trace : trace, toolDir);
    const std::string& name = trace == "-" ? target.Title() : trace;
    const std::string path = target.Path();
    // Said first: an empty or NUL-filled file is a trace that was lost, not
    // some other file.
    const std::string damage = TraceFileDamage(path);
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
    std::vector<Finding> notes; // information, not problems: the trace may still be ok
    ReaderCounts counts;
    const auto guarded = [](std::vector<Finding>& out, auto&& work) {
        try {
            work();
        } catch (const std::exception& e) {
            out.push_back({0, std::string("the check stopped: ") + e.what()});
        }
    };
    std::thread xml([&] { guarded(xmlFindings, [&] { CheckXml(path, xmlFindings, notes); }); });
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
    if (!damage.empty())
        findings.push_back({0, "damaged trace: " + damage});
    findings.insert(findings.end(), readerFindings.begin(), readerFindings.end());
    if (isTrace && counts.m_IsTrace)
        CompareLoading(counts, library, findings);
    findings.insert(findings.end(), libraryFindings.begin(), libraryFindings.end());
    findings.insert(findings.end(), xmlFindings.begin(), xmlFindings.end());
    const auto show = [&name](const Finding& f) {
        std::cout << ShownPath(name);
        if (f.m_Line != 0)
            std::cout << ':' << f.m_Line;
        if (f.m_Line != 0 && f.m_Column > 0)
            std::cout << ':' << f.m_Column;
        std::cout << ": " << ShownText(f.m_Text) << '\n';
    };
    if (findings.empty())
        std::cout << ShownPath(name) << ": ok\n";
    for (const Finding& f : findings)
        show(f);
    for (const Finding& f : notes)
        show(f);
    return findings.empty() ? kExitDone : kExitNoMatch;
}

int RunCheck(const CliContext& context, const std::vector<std::string>& traces) {
    const std::string toolDir = context.ReadingToolDir();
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
        "check", "report what is wrong with stored traces (exit 0 when clean, 1 when not)");
    auto traces = std::make_shared<std::vector<std::string>>();
    check->add_option("TRACE", *traces, "trace files, or - for standard input")->required();
    check->callback([&context, traces] {
        context.m_Action = [&context, traces] { return RunCheck(context, *traces); };
    });
}

} // namespace cli
