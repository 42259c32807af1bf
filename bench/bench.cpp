// The benchmark driver. Without arguments it runs every measurement in one
// go and prints one table; every figure in it is measured in this run. Each
// comparison is made of pairs, the library and its reference run one after
// the other, round after round; the ratio quoted is the median of the
// per-pair ratios, with their range.
//
//   sesmark_bench [--only GROUPS] [--cards N] [--read-mb M] [--big-mb B] [--rounds R]
//                 [--cli PROGRAM]      (bench/run's options: --help lists them)
//   sesmark_bench read READER PATH     (child mode: one reader, one file)
//   sesmark_bench session DIR CARDS    (a small full session, replay and print,
//                                       used by scripts/valgrind.sh)
//   sesmark_bench profile SHAPE DIR CARDS  (one session of a shape, realistic
//                                       or long, for a profiler)
//
// Work files go to a fresh directory under /tmp, removed at the end.
#include "SessionScript.h"
#include "readers.h"

#include <sesmark/host.h>
#include <sesmark/sesmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Each comparison runs this many rounds; a round runs the library and its
// references once each, one after the other, so that a change in the machine's
// load touches both sides of a pair alike.
constexpr int kDefaultRounds = 7;

double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

long FileSize(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteWhole(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t i =
        std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size() - 1)));
    return v[i];
}

// The process's processor time so far, user and system: what a run costs
// itself, whatever else the machine runs meanwhile.
double CpuSeconds() {
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto s = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return s(usage.ru_utime) + s(usage.ru_stime);
}

double Median(const std::vector<double>& v) {
    if (v.empty())
        return 0;
    std::vector<double> s = v;
    std::sort(s.begin(), s.end());
    const std::size_t n = s.size();
    return n % 2 ? s[n / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
}

std::string Fixed(double v, int digits) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", digits, v);
    return buf;
}

// Pairs of one comparison: the library's time and the reference's, round by
// round. The ratio quoted is the median of the per-pair ratios, its spread
// their range.
struct Pairs {
    std::vector<double> ours, theirs;
    void Add(double a, double b) {
        ours.push_back(a);
        theirs.push_back(b);
    }
    std::vector<double> Ratios() const {
        std::vector<double> r;
        for (std::size_t i = 0; i < ours.size(); ++i)
            r.push_back(ours[i] / theirs[i]);
        return r;
    }
    double Ratio() const { return Median(Ratios()); }
    std::string RatioText() const {
        const std::vector<double> r = Ratios();
        if (r.empty())
            return "";
        return Fixed(Median(r), 2) + "x (" + Fixed(*std::min_element(r.begin(), r.end()), 2) + "-" +
               Fixed(*std::max_element(r.begin(), r.end()), 2) + ")";
    }
};

// A tool directory with its setup file and a history long enough that no
// trace of the run is rotated away.
std::string MakeToolDir(const std::string& root, const std::string& name) {
    const std::string dir = root + name + "/";
    std::filesystem::create_directories(dir + "hist");
    std::filesystem::create_directories(dir + "memo");
    WriteWhole(dir + "SETUP.CAD", "PathTraceHistorise=" + dir + "hist/\nPathTraceMemorise=" + dir +
                                      "memo/\nPathPreservedFiles=" + dir + "\n");
    WriteWhole(dir + "Kelvamo.ini", "[FichierFIFO]\nFifoLength=100\n");
    return dir;
}

// One measured-parameter card with its frames. Counts the Store calls made;
// with fins, adds the seconds its "FIN" took there.
void RecordCard(FramePool& frames, const ValuePool& values, int index, int frameCount,
                long& storeCalls, std::vector<double>* fins = nullptr) {
    for (int f = 0; f < frameCount; ++f)
        Store(3, 100, frames.Next().c_str(), 0);
    Store(2, 105, "DEBUT", 0);
    Store(3, 12, values.Family(index).c_str(), 0);
    Store(3, 31, values.Value(index).c_str(), 0);
    Store(3, 19, "ECU MOTEUR", 0);
    storeCalls += frameCount + 5;
    if (fins == nullptr) {
        Store(2, 105, "FIN", 0);
        return;
    }
    const auto t0 = Clock::now();
    Store(2, 105, "FIN", 0);
    fins->push_back(Seconds(t0, Clock::now()));
}

// Runs the median-of-n refresh of the vehicle block on the trace being
// recorded; seconds per refresh.
double RefreshCost(int n) {
    std::vector<double> times;
    times.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const auto t0 = Clock::now();
        Store(9, 0, "", 0);
        times.push_back(Seconds(t0, Clock::now()));
    }
    return Percentile(times, 0.5);
}

// What recording a card needs and nothing more, as a reference for the
// library: the frames measured and copied into one buffer, the values kept,
// the card's text made with plain appends and the `<`/`&` check, one
// pwrite(2) per element into room reserved ahead as the library's stream
// does. It keeps the one write per element of the crash promise, but none of
// the library's model (cards, parameters, the pending list, the window). It
// knows the measured-parameter cards of the long-frame session only.
class PlainRecorder {
public:
    PlainRecorder(int fd, long at) : m_Fd(fd), m_At(at) {}
    void Frame(const char* text) {
        m_Held.append(text);
        m_Ends.push_back(m_Held.size());
    }
    void Value(std::size_t slot, const char* text) { m_Values[slot] = text; }
    // A measured-parameter card with the values and the frames held.
    void Card() {
        m_Text.clear();
        m_Text +=
            "<CARD NAME=\"105\" CALLER=\"\" RECIPIENT=\"\" DATE_HOUR=\"24/12/2026 18:22:56\">\n"
            "<PARAM>\n";
        Line("FAMILY", m_Values[0]);
        Line("MPARVALUE", m_Values[1]);
        Line("CALCULO", m_Values[2]);
        std::size_t begin = 0;
        for (const std::size_t end : m_Ends) {
            Line("COMTRAME", std::string_view(m_Held).substr(begin, end - begin));
            begin = end;
        }
        m_Text += "</PARAM>\n<STATUS></STATUS>\n<STATUS></STATUS>\n</CARD>\n";
        m_Held.clear();
        m_Ends.clear();
        Write();
    }
    void Element(std::string_view text) {
        m_Text.assign(text);
        Write();
    }

private:
    void Line(std::string_view tag, std::string_view value) {
        if (std::memchr(value.data(), '<', value.size()) != nullptr ||
            std::memchr(value.data(), '&', value.size()) != nullptr)
            throw std::runtime_error("plain recorder: a value to clean");
        m_Text += "<ATTRIBUT NAME=\"";
        m_Text += tag;
        m_Text += "\">";
        m_Text += value;
        m_Text += "</ATTRIBUT>\n";
    }
    void Write() {
        const long end = m_At + static_cast<long>(m_Text.size());
        if (end > m_Reserved) {
            const long length = end - m_Reserved + (8L << 20);
            if (::fallocate(m_Fd, FALLOC_FL_KEEP_SIZE, m_Reserved, length) == 0)
                m_Reserved += length;
        }
        if (::pwrite(m_Fd, m_Text.data(), m_Text.size(), m_At) !=
            static_cast<ssize_t>(m_Text.size()))
            throw std::runtime_error("plain recorder: short write");
        m_At = end;
    }

    int m_Fd;
    long m_At;
    long m_Reserved = 0;
    std::string m_Held;
    std::vector<std::size_t> m_Ends;
    std::string m_Values[3];
    std::string m_Text;
};

// One session script recorded again and again, each time into a new trace.
class Session {
public:
    explicit Session(const SessionScript& script) : m_Script(script) {}

    // Records the whole session into a new trace, ended; returns the seconds
    // from its first Store to its last. trace receives the file.
    double Record(const std::string& tool, std::string& trace) {
        NewTrace();
        trace = sesmark::RecordingFile();
        if (trace.empty() || FileSize(trace) < 0)
            throw std::runtime_error("no new trace in " + tool);
        ::sync();
        bodyStart = FileSize(trace);
        const double cpuStart = CpuSeconds();
        const auto start = Clock::now();
        m_Script.Run();
        const double seconds = Seconds(start, Clock::now());
        cpuSeconds = CpuSeconds() - cpuStart;
        bodyEnd = FileSize(trace);
        EndTrace(1);
        return seconds;
    }

    // The session through the plain recorder (long frames only), into a new
    // file at path that holds header already; the seconds from its first
    // element to the file's close, as the floor is timed.
    double RecordPlain(const std::string& header, const std::string& path) const {
        std::filesystem::remove(path);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0)
            throw std::runtime_error("plain recorder: cannot create " + path);
        if (::pwrite(fd, header.data(), header.size(), 0) != static_cast<ssize_t>(header.size()))
            throw std::runtime_error("plain recorder: short write");
        PlainRecorder plain(fd, static_cast<long>(header.size()));
        ::sync();
        const auto start = Clock::now();
        for (const HostCall& call : m_Script.Calls()) {
            if (call.kind == HostCall::kContext) {
                plain.Element(std::string("<CONTEXT NAME=\"") + call.text + "\">" + call.second +
                              "</CONTEXT>\n");
            } else if (call.type == 1) {
                plain.Element(std::strcmp(call.text, "DEBUT") == 0
                                  ? "<COMMAND NAME=\"" + std::to_string(call.code) + "\">\n"
                                  : std::string("</COMMAND>\n"));
            } else if (call.type == 3 && call.code == 100) {
                plain.Frame(call.text);
            } else if (call.type == 3) {
                plain.Value(call.code == 12 ? 0 : call.code == 31 ? 1 : 2, call.text);
            } else if (call.type == 2 && std::strcmp(call.text, "FIN") == 0) {
                plain.Card();
            }
        }
        ::close(fd);
        return Seconds(start, Clock::now());
    }

    long bodyStart = 0, bodyEnd = 0;
    double cpuSeconds = 0; // of the last Record

private:
    const SessionScript& m_Script;
};

// One write of a floor: where in the file, how many bytes; or, with copy, the
// host's data-set file copied into the history.
struct Piece {
    long at;
    std::size_t length;
    bool copy = false;
};

// The writes the library makes for a recorded trace's body: each element at
// the end of the file where the writer starts it, and before a card that
// refreshes a header block (the vehicle entries, the workplace, customer and
// memo cards) that block in its place in the header; with copying, before a
// data-set card the copy of the host's data-set file.
std::vector<Piece> ElementWrites(const std::string& header, const std::string& body, bool copying) {
    std::vector<std::size_t> starts{0};
    for (const char* tag : {"\n<CARD ", "\n<CONTEXT ", "\n<COMMAND ", "\n</COMMAND>"}) {
        for (std::size_t p = body.find(tag); p != std::string::npos; p = body.find(tag, p + 1))
            starts.push_back(p + 1);
    }
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    starts.push_back(body.size());
    // The header block each refreshing card kind rewrites.
    const auto Block = [&header](const char* tag) {
        const std::size_t at = header.find(tag);
        const std::size_t end = header.find("/>\n", at);
        return at == std::string::npos || end == std::string::npos
                   ? Piece{-1, 0}
                   : Piece{static_cast<long>(at), end + 3 - at};
    };
    const Piece vehicle = Block("<VEHICLE"), workplace = Block("<WORKPLACE"),
                customer = Block("<CLIENT"), memo = Block("<INFO_MEMO");
    const std::pair<const char*, Piece> refreshing[] = {
        {"<CARD NAME=\"3\"", vehicle},   {"<CARD NAME=\"4\"", vehicle},
        {"<CARD NAME=\"11\"", vehicle},  {"<CARD NAME=\"12\"", vehicle},
        {"<CARD NAME=\"9\"", workplace}, {"<CARD NAME=\"10\"", customer},
        {"<CARD NAME=\"13\"", memo},
    };
    const long base = static_cast<long>(header.size());
    std::vector<Piece> writes;
    static constexpr std::string_view kDataSet = "<CARD NAME=\"106\" ";
    for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
        // A data-set card's file is copied as the card's value is set, before
        // the card is written.
        if (copying && body.compare(starts[i], kDataSet.size(), kDataSet) == 0 &&
            body.find(">trjdd", starts[i]) < starts[i + 1])
            writes.push_back({0, 0, true});
        for (const auto& [tag, block] : refreshing)
            if (block.at >= 0 && body.compare(starts[i], std::strlen(tag), tag) == 0 &&
                body[starts[i] + std::strlen(tag)] == ' ')
                writes.push_back(block);
        writes.push_back({base + static_cast<long>(starts[i]), starts[i + 1] - starts[i]});
    }
    return writes;
}

// What a floor writes: the trace's header (written before the clock starts,
// as NewTrace writes it before a session), then the body's elements; and the
// host's data-set file copied to dataSetCopy as often as the session copies it.
struct FloorWork {
    std::string header, body;
    std::string dataSet, dataSetCopy;
};

// A data-set copy as a careful program makes it: the bytes into a new file
// beside the target, which then replaces the target by a rename, so that a
// crash leaves the old copy or the new one.
void CopyReplacing(const std::string& from, const std::string& to) {
    const std::string fresh = to + ".new";
    const int in = ::open(from.c_str(), O_RDONLY);
    const int out = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (in < 0 || out < 0)
        throw std::runtime_error("floor: cannot copy " + from);
    char block[65536];
    for (ssize_t n; (n = ::read(in, block, sizeof block)) > 0;)
        if (::write(out, block, static_cast<std::size_t>(n)) != n)
            throw std::runtime_error("floor: short write of " + fresh);
    ::close(in);
    ::close(out);
    if (::rename(fresh.c_str(), to.c_str()) != 0)
        throw std::runtime_error("floor: cannot rename " + fresh);
}

// The floor of recording: the body written into a new file that holds the
// header already, with one pwrite(2) per write the library makes (from
// ElementWrites), or, with one piece, the body in one write. With reserve,
// room is reserved ahead as the library's stream does (fallocate keeping the
// size, 8 MiB at a time, from the header's write on). Per element, each write
// takes its bytes from one reused buffer, as the library writes every element
// from its one reused text: the kernel's cost does not depend on the bytes'
// values, but it does on whether they are in the cache, and the body as a
// whole (tens of MB) is not. The body in one write is written from the body
// itself.
double FloorSeconds(const FloorWork& work, const std::vector<Piece>& writes,
                    const std::string& path, bool reserve = false, double* cpu = nullptr) {
    std::filesystem::remove(path); // a new file, as a session's trace is
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        throw std::runtime_error("floor: cannot create " + path);
    long reserved = 0;
    const auto Put = [&](const char* data, std::size_t len, long at) {
        const long end = at + static_cast<long>(len);
        if (reserve && end > reserved) {
            const long length = end - reserved + (8L << 20);
            if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, reserved, length) == 0)
                reserved += length;
        }
        if (::pwrite(fd, data, len, at) != static_cast<ssize_t>(len))
            throw std::runtime_error("floor: short write");
    };
    Put(work.header.data(), work.header.size(), 0);
    const bool perElement = writes.size() > 1 || writes.front().copy;
    std::size_t longest = 0;
    for (const Piece& piece : writes)
        longest = std::max(longest, piece.length);
    const std::string reused = perElement ? work.body.substr(0, longest) : std::string();
    ::sync();
    const double cpuStart = CpuSeconds();
    const auto t0 = Clock::now();
    for (const Piece& piece : writes) {
        if (piece.copy)
            CopyReplacing(work.dataSet, work.dataSetCopy);
        else
            Put(perElement ? reused.data() : work.body.data(), piece.length, piece.at);
    }
    ::close(fd);
    const double seconds = Seconds(t0, Clock::now());
    if (cpu)
        *cpu = CpuSeconds() - cpuStart;
    return seconds;
}

// Runs a program and waits for it; its peak resident memory in KiB.
long Spawn(const std::vector<std::string>& args, std::string* output) {
    int out[2];
    if (::pipe(out) != 0)
        throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot run " + args[0]);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;)
        if (output)
            text.append(buf, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::string command;
        for (const std::string& a : args)
            command += (command.empty() ? "" : " ") + a;
        throw std::runtime_error(command + " failed (" +
                                 (WIFEXITED(status)
                                      ? "exit " + std::to_string(WEXITSTATUS(status))
                                      : "signal " + std::to_string(WTERMSIG(status))) +
                                 ")");
    }
    if (output)
        *output = text;
    return usage.ru_maxrss;
}

// One timed run of a program, after everything written so far has gone to disk.
double TimedCommand(const std::vector<std::string>& args) {
    ::sync();
    const auto t0 = Clock::now();
    Spawn(args, nullptr);
    return Seconds(t0, Clock::now());
}

// The in-process copy reference: copy_file_range until the whole file is
// copied, into a new file.
double CopyFileRange(const std::string& from, const std::string& to) {
    ::sync();
    const auto t0 = Clock::now();
    const int in = ::open(from.c_str(), O_RDONLY);
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0)
        throw std::runtime_error("copy_file_range: cannot open the files");
    for (ssize_t n; (n = ::copy_file_range(in, nullptr, out, nullptr, 1L << 30, 0)) != 0;)
        if (n < 0)
            throw std::runtime_error("copy_file_range failed");
    ::close(in);
    ::close(out);
    return Seconds(t0, Clock::now());
}

// Child mode: run one reader on one file, print "seconds checksum".
int ReadMode(const std::string& reader, const std::string& target) {
    std::uint64_t sum = 0;
    if (reader == "host") {
        // target is a memo slot's trace, TOOL/memo/traceS<slot>.xml.
        const std::filesystem::path path(target);
        const std::string tool = path.parent_path().parent_path().string() + "/";
        const std::string name = path.filename().string();
        const int slot = std::stoi(name.substr(6, name.size() - 10));
        sesmark::Reattach(tool);
        const auto t1 = Clock::now(); // the manager's start is no reading
        sum = ReadWithHostInterface(tool, slot);
        std::printf("%.6f %llu\n", Seconds(t1, Clock::now()), static_cast<unsigned long long>(sum));
        return 0;
    }
    using Reader = std::uint64_t (*)(const std::string&);
    static const std::pair<const char*, Reader> kReaders[] = {
        {"libxml2-reader", ReadWithLibxml2Reader},
        {"libxml2-sax2", ReadWithLibxml2Sax},
        {"expat", ReadWithExpat},
        {"pugixml", ReadWithPugixml},
        {"pugixml-inplace", ReadWithPugixmlInPlace},
        {"memchr", ReadWithMemchr},
        {"reader", ReadWithTraceReader},
        {"hostview", HostView},
    };
    for (const auto& [name, read] : kReaders) {
        if (reader != name)
            continue;
        const auto t0 = Clock::now();
        sum = read(target);
        std::printf("%.6f %llu\n", Seconds(t0, Clock::now()), static_cast<unsigned long long>(sum));
        return 0;
    }
    throw std::runtime_error("unknown reader " + reader);
}

struct Row {
    std::string measure, ours, reference, ratio, target;
};

void PrintTable(const std::vector<Row>& rows) {
    std::printf("| %s | %s | %s | %s | %s |\n", "Measure", "sesmark", "Reference",
                "Ratio, median of pairs (range)", "Target");
    std::printf("|---|---:|---:|---:|---|\n");
    for (const Row& r : rows)
        std::printf("| %s | %s | %s | %s | %s |\n", r.measure.c_str(), r.ours.c_str(),
                    r.reference.c_str(), r.ratio.c_str(), r.target.c_str());
}

const char* Verdict(bool met) {
    return met ? "met" : "NOT MET";
}

// Rows travel from the recording child to the parent as tab-separated lines.
void EmitRow(const Row& r) {
    std::printf("%s\t%s\t%s\t%s\t%s\n", r.measure.c_str(), r.ours.c_str(), r.reference.c_str(),
                r.ratio.c_str(), r.target.c_str());
}

std::vector<Row> ParseRows(const std::string& text) {
    std::vector<Row> rows;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> f;
        std::size_t p = 0;
        for (std::size_t t; (t = line.find('\t', p)) != std::string::npos; p = t + 1)
            f.push_back(line.substr(p, t - p));
        f.push_back(line.substr(p));
        if (f.size() == 5)
            rows.push_back({f[0], f[1], f[2], f[3], f[4]});
    }
    return rows;
}

// The groups of rows a run can be limited to (--only), in the table's order.
enum Group : unsigned {
    kRecording = 1,
    kMemo = 2,
    kRefresh = 4,
    kReading = 8,
    kCommands = 16,
    kEveryGroup = 31,
};
constexpr std::pair<const char*, Group> kGroups[] = {
    {"recording", kRecording}, {"memo", kMemo},         {"refresh", kRefresh},
    {"reading", kReading},     {"commands", kCommands},
};

struct Options {
    int cards = 20000;
    long readBytes = 50000000;
    long bigBytes = 100000000;
    int rounds = kDefaultRounds;
    std::string cli;               // the command-line program, for the command rows
    unsigned groups = kEveryGroup; // what to measure
};

// The recording rows of one shape. A first session gives the header and body
// the floors write; then each round records the same session again and
// writes its body with one pwrite(2) per write the library makes (reserving
// room ahead as the library does, and plain), and in one write. Every timed
// run starts with nothing left to write back, so that none pays for
// another's pages; each trace is removed once timed. One more session after
// the rounds times each card's FIN.
void RecordRows(const std::string& root, const std::string& tool, const SessionScript& script,
                const std::string& dataSetFile, int rounds, const std::string& variant) {
    const std::string shape =
        std::string("Recording (") + ShapeName(script.shape()) + variant + "): ";
    const bool longFrames = script.shape() == Shape::kLongFrames;
    const bool copying = std::filesystem::exists(dataSetFile);
    Session session(script);
    std::string trace;
    session.Record(tool, trace);
    const std::string whole = ReadWhole(trace);
    std::filesystem::remove(trace);
    const auto bodyStart = static_cast<std::size_t>(session.bodyStart);
    const FloorWork work{
        whole.substr(0, bodyStart),
        whole.substr(bodyStart, static_cast<std::size_t>(session.bodyEnd) - bodyStart), dataSetFile,
        root + "floor-trjdd1.jdd"};
    const std::string& body = work.body;
    const std::vector<Piece> perElement = ElementWrites(work.header, body, copying);
    std::vector<Piece> oneWrite{{static_cast<long>(bodyStart), body.size()}};
    for (const Piece& piece : perElement)
        if (piece.copy)
            oneWrite.push_back(piece);
    const long copies = std::count_if(perElement.begin(), perElement.end(),
                                      [](const Piece& piece) { return piece.copy; });
    const std::string floorPath = root + "floor.xml";
    Pairs floor, plainWrites, single, floorCpu, plain, plainFloor;
    for (int round = 0; round < rounds; ++round) {
        const double ours = session.Record(tool, trace);
        const double oursCpu = session.cpuSeconds;
        std::filesystem::remove(trace);
        double theirsCpu = 0;
        floor.Add(ours, FloorSeconds(work, perElement, floorPath, true, &theirsCpu));
        floorCpu.Add(oursCpu, theirsCpu);
        plainWrites.Add(ours, FloorSeconds(work, perElement, floorPath, false));
        single.Add(ours, FloorSeconds(work, oneWrite, floorPath));
        if (longFrames) {
            plain.Add(ours, session.RecordPlain(work.header, floorPath));
            plainFloor.Add(plain.theirs.back(), floor.theirs.back());
        }
    }
    std::filesystem::remove(floorPath);
    std::filesystem::remove(work.dataSetCopy);
    std::vector<double> fins;
    NewTrace();
    trace = sesmark::RecordingFile();
    script.Run(&fins);
    EndTrace(1);
    std::filesystem::remove(trace);
    const double recordedMB = static_cast<double>(body.size()) / 1e6;
    const double oursMedian = Median(floor.ours);
    EmitRow({shape + std::to_string(script.Cards()) + " cards, " + Fixed(recordedMB, 1) + " MB (" +
                 Fixed(static_cast<double>(body.size()) / script.Cards(), 0) +
                 " bytes a card), Store calls/s",
             Fixed(static_cast<double>(script.Calls().size()) / oursMedian, 0), "", "", ""});
    EmitRow({shape + "one card's FIN, median / p99 (us)",
             Fixed(Percentile(fins, 0.5) * 1e6, 1) + " / " + Fixed(Percentile(fins, 0.99) * 1e6, 1),
             "", "", ""});
    EmitRow({shape + "whole body (s) vs its floor: the same bytes, one pwrite(2) per write (" +
                 std::to_string(perElement.size() - copies) +
                 "), room reserved ahead as the library does" +
                 (copies > 0 ? ", the data-set file copied as often (" + std::to_string(copies) +
                                   ", a new file renamed over the last copy)"
                             : std::string()),
             Fixed(oursMedian, 3), Fixed(Median(floor.theirs), 3), floor.RatioText(),
             longFrames || copying ? std::string("(information)")
                                   : std::string("<= 1.2x: ") + Verdict(floor.Ratio() <= 1.2)});
    EmitRow({shape + "the same pairs in processor time, user and system (s)",
             Fixed(Median(floorCpu.ours), 3), Fixed(Median(floorCpu.theirs), 3),
             floorCpu.RatioText(), ""});
    EmitRow({shape + "whole body (s) vs the same writes without room reserved (information)",
             Fixed(oursMedian, 3), Fixed(Median(plainWrites.theirs), 3), plainWrites.RatioText(),
             ""});
    EmitRow({shape + "whole body (s) vs the body in one pwrite(2) (information: not allowed, an "
                     "element handed over must survive a kill)",
             Fixed(oursMedian, 3), Fixed(Median(single.theirs), 3), single.RatioText(), ""});
    if (!longFrames)
        return;
    EmitRow({shape + "whole body (s) vs a plain recorder that does only what a card needs, one "
                     "pwrite(2) per element, room reserved (information)",
             Fixed(oursMedian, 3), Fixed(Median(plain.theirs), 3), plain.RatioText(), ""});
    EmitRow({shape + "the plain recorder (s) vs its floor (information: about as close as "
                     "recording with one write per element comes)",
             Fixed(Median(plainFloor.ours), 3), Fixed(Median(plainFloor.theirs), 3),
             plainFloor.RatioText(), ""});
}

// Child mode: recording, memorising and refresh in the tool directory `tool`.
// Runs in its own process so that the parent stays small: a child's ru_maxrss
// starts from its parent's size at the moment it is started.
int RecordMode(const std::string& root, const Options& o) {
    const std::string tool = MakeToolDir(root, "tool");
    sesmark::Reattach(tool);

    // ---- Recording ------------------------------------------------------
    // The host's data-set file, which each data-set card of the realistic mix
    // names and the library copies into the history.
    const std::string dataSetFile = root + "host-dataset.jdd";
    WriteWhole(dataSetFile, "JDD 1\nFAMILY=Injection\nP0123;1;2\nP0420;0;1\n");
    if (o.groups & kRecording) {
        // The realistic mix twice: its data-set cards naming a file the host
        // has not written (nothing to copy: the library's own work, which the
        // target applies to), then naming the host's file, which the library
        // and the floor copy into the history at each data-set card (the
        // copies then weigh most on both sides: information).
        const std::string absent = root + "absent/dataset.jdd";
        RecordRows(root, tool, SessionScript(Shape::kRealistic, o.cards, absent, 20270103u), absent,
                   o.rounds, "");
        RecordRows(root, tool, SessionScript(Shape::kRealistic, o.cards, dataSetFile, 20270103u),
                   dataSetFile, o.rounds, ", data-set files copied");
        RecordRows(root, tool, SessionScript(Shape::kLongFrames, o.cards, "", 20261222u), "",
                   o.rounds, "");
    }
    if (o.groups & kReading) {
        // The realistic mix the readers read: a session of about readBytes,
        // memorised in slot 2 (the long frames' copy is slot 1, below).
        const SessionScript script(Shape::kRealistic, static_cast<int>(o.readBytes / 560),
                                   dataSetFile, 20270104u);
        NewTrace();
        script.Run();
        std::string vin, km, dam;
        if (CopyTrToMemo(2, vin, km, dam, 1) != 1)
            throw std::runtime_error("CopyTrToMemo refused");
        EndTrace(1);
    }

    // ---- Refresh and memorising, in one more session ------------------------
    // The refresh is timed at 1 MB and at bigBytes; the memo copies at about
    // readBytes, the copy in memo slot 1 being the reading benchmark's input,
    // the session's trace at bigBytes the commands' and the flat memory row's.
    const bool timeMemo = o.groups & kMemo, timeRefresh = o.groups & kRefresh;
    const bool needBig = o.groups & (kRefresh | kReading | kCommands);
    if (!timeMemo && !needBig)
        return 0;
    std::mt19937 random(7);
    FramePool frames(random, 700);
    const ValuePool values(random);
    NewTrace();
    const std::string trace = sesmark::RecordingFile();
    if (FileSize(trace) < 0)
        throw std::runtime_error("no new trace at " + trace);
    long ignored = 0;
    int card = 0;
    Store(1, 12, "DEBUT", 0);
    while (FileSize(trace) < (1L << 20))
        RecordCard(frames, values, card++, 4, ignored);
    const double refreshSmall = timeRefresh ? RefreshCost(2000) : 0;
    while (FileSize(trace) < o.readBytes)
        RecordCard(frames, values, card++, 4, ignored);

    Store(1, 12, "FIN", 0); // the copy holds whole commands
    std::string vin, km, dam;
    const long memoBytes = FileSize(trace);
    if (CopyTrToMemo(1, vin, km, dam, 1) != 1) // the reading benchmark's input
        throw std::runtime_error("CopyTrToMemo refused");
    if (timeMemo) {
        // Each side replaces a copy it made before (one untimed run of each).
        const std::string cpCopy = root + "cp-copy.xml", rangeCopy = root + "range-copy.xml";
        CopyTrToMemo(0, vin, km, dam, 1);
        Spawn({"cp", trace, cpCopy}, nullptr);
        CopyFileRange(trace, rangeCopy);
        Pairs cp, range;
        for (int round = 0; round < o.rounds; ++round) {
            ::sync();
            const auto t0 = Clock::now();
            if (CopyTrToMemo(0, vin, km, dam, 1) != 1)
                throw std::runtime_error("CopyTrToMemo to slot 0 refused");
            const double ours = Seconds(t0, Clock::now());
            cp.Add(ours, TimedCommand({"cp", trace, cpCopy}));
            range.Add(ours, CopyFileRange(trace, rangeCopy));
        }
        std::filesystem::remove(cpCopy);
        std::filesystem::remove(rangeCopy);
        const std::string memoMB = Fixed(static_cast<double>(memoBytes) / 1e6, 1);
        EmitRow(
            {"Memorising (long frames): CopyTrToMemo of " + memoMB + " MB vs cp as a process (ms)",
             Fixed(Median(cp.ours) * 1e3, 1), Fixed(Median(cp.theirs) * 1e3, 1), cp.RatioText(),
             std::string("<= 1.5x: ") + Verdict(cp.Ratio() <= 1.5)});
        EmitRow({"Memorising (long frames): CopyTrToMemo vs an in-process copy_file_range loop "
                 "(ms)",
                 Fixed(Median(range.ours) * 1e3, 1), Fixed(Median(range.theirs) * 1e3, 1),
                 range.RatioText(), std::string("<= 1.5x: ") + Verdict(range.Ratio() <= 1.5)});
    }
    if (!needBig) {
        EndTrace(1);
        return 0;
    }

    Store(1, 13, "DEBUT", 0);
    while (FileSize(trace) < o.bigBytes)
        RecordCard(frames, values, card++, 40, ignored);
    const long bigSize = FileSize(trace);
    const double refreshBig = timeRefresh ? RefreshCost(2000) : 0;
    Store(1, 13, "FIN", 0);
    EndTrace(1);
    // The parent's readers and commands take the large trace from this line.
    std::printf("large trace\t%s\n", trace.c_str());
    if (timeRefresh) {
        const double refreshRatio = refreshBig / refreshSmall;
        EmitRow(
            {"Refresh Store(9) (long frames): 1 MB trace vs " +
                 Fixed(static_cast<double>(bigSize) / 1e6, 0) + " MB trace, median of 2000 (us)",
             Fixed(refreshSmall * 1e6, 2), Fixed(refreshBig * 1e6, 2), Fixed(refreshRatio, 2) + "x",
             std::string("independent of size (<= 2x): ") + Verdict(refreshRatio <= 2.0)});
    }
    return 0;
}

// One child run of a reader: its own timing of the reading, its checksum and
// its peak resident memory.
struct ReaderRun {
    double seconds = 0;
    std::uint64_t checksum = 0;
    long maxRssKiB = 0;
};

ReaderRun RunReader(const std::string& self, const std::string& reader, const std::string& target) {
    ReaderRun r;
    std::string out;
    r.maxRssKiB = Spawn({self, "read", reader, target}, &out);
    unsigned long long sum = 0;
    if (std::sscanf(out.c_str(), "%lf %llu", &r.seconds, &sum) != 2)
        throw std::runtime_error("reader " + reader + " printed nothing usable");
    r.checksum = sum;
    return r;
}

// The peers, each checked against the full content checksum, with the target
// the library's readers are held to (0: information only).
struct Peer {
    const char* name;
    const char* label;
    double mustBeat;
};
constexpr Peer kPeers[] = {
    {"pugixml-inplace", "pugixml in place, no transcoding", 1.0},
    {"libxml2-sax2", "libxml2 SAX2", 1.5},
    {"expat", "expat, element and character-data handlers", 2.0},
    {"libxml2-reader", "libxml2 xmlTextReader", 0},
    {"pugixml", "pugixml load_file defaults", 0},
    {"memchr", "a plain memchr pass for '<' (the bound the page cache and memory set)", 0},
};

// The library's two ways of reading, each paired with every peer.
struct OurReader {
    const char* name;
    const char* label;
};
constexpr OurReader kOurReaders[] = {
    {"reader", "reader interface (TraceReader)"},
    {"host", "host interface (Print, GetInfoDiag, Play of every row)"},
};

// Speed pairs: the peer's time over ours, pair by pair.
Pairs SpeedPairs(const Pairs& times) {
    Pairs speed;
    for (std::size_t i = 0; i < times.ours.size(); ++i)
        speed.Add(times.theirs[i], times.ours[i]);
    return speed;
}

std::string MiB(long kib) {
    return Fixed(static_cast<double>(kib) / 1024, 1);
}

// The command-line readers, each run on the large trace (stdout read and
// thrown away by the driver) and paired with a pass of the reader interface
// over the same file; both timed as whole processes.
void MeasureCommands(const std::string& self, const Options& o, const std::string& tool,
                     const std::string& big, std::vector<Row>& rows) {
    const std::string html = tool + "print.html";
    const std::vector<std::pair<std::string, std::vector<std::string>>> commands = {
        {"print", {o.cli, "--tool-dir", tool, "print", big}},
        {"print --html", {o.cli, "--tool-dir", tool, "print", big, "--html", html}},
        {"replay --json", {o.cli, "--tool-dir", tool, "replay", big, "--json"}},
        {"export", {o.cli, "--tool-dir", tool, "export", big}},
        {"check", {o.cli, "--tool-dir", tool, "check", big}},
    };
    const double bigMB = static_cast<double>(FileSize(big)) / 1e6;
    const std::vector<std::string> pass = {self, "read", "reader", big};
    std::string subcommands;
    Spawn({o.cli, "--help"}, &subcommands);
    for (const auto& [label, args] : commands) {
        // A command the program does not have (its help lists the commands)
        // is said so, not timed.
        if (subcommands.find("\n  " + args[3] + " ") == std::string::npos) {
            rows.push_back(
                {"Command " + label + " (long frames)" + " on " + Fixed(bigMB, 0) + " MB",
                 "not built", "", "", ""});
            continue;
        }
        Pairs times;
        long rss = 0;
        try {
            Spawn(args, nullptr); // warm
            for (int round = 0; round < o.rounds; ++round) {
                const auto t0 = Clock::now();
                rss = std::max(rss, Spawn(args, nullptr));
                const auto t1 = Clock::now();
                Spawn(pass, nullptr);
                times.Add(Seconds(t0, t1), Seconds(t1, Clock::now()));
            }
        } catch (const std::runtime_error& e) {
            // A command that fails on the large trace is a finding of the run:
            // its row says so, and the rest of the run goes on.
            rows.push_back(
                {"Command " + label + " (long frames)" + " on " + Fixed(bigMB, 0) + " MB", "FAILED",
                 "", "", e.what()});
            continue;
        }
        rows.push_back({"Command " + label + " (long frames)" + " on " + Fixed(bigMB, 0) +
                            " MB vs a reader-interface pass, whole processes (s)",
                        Fixed(Median(times.ours), 3), Fixed(Median(times.theirs), 3),
                        times.RatioText(), std::string("<= 2x: ") + Verdict(times.Ratio() <= 2.0)});
        rows.push_back({"Command " + label + " (long frames)" + ": peak resident memory (MiB)",
                        MiB(rss), "", "", std::string("< 32 MiB: ") + Verdict(rss < 32 * 1024)});
    }
    std::filesystem::remove(html);
}

// The readers, ours and the peers, on the memorised copy in the tool
// directory, pair by pair, and their memory; big is the large trace. Returns
// the line that tells the checksum every reader gave.
std::string MeasureReading(const std::string& self, const Options& o, const std::string& memo,
                           const char* shapeName, const std::string& big, std::vector<Row>& rows) {
    const std::string shape = std::string(" (") + shapeName + ")";
    const double readMB = static_cast<double>(FileSize(memo)) / 1e6;
    // What each of ours must give: the whole content (the peers' common sum,
    // from the first peer) and the host interface's view of it. Every reader
    // also runs once untimed, so that all start from a warm page cache.
    const std::uint64_t hostView = RunReader(self, "hostview", memo).checksum;
    const std::uint64_t content = RunReader(self, kPeers[0].name, memo).checksum;
    for (const Peer& p : kPeers)
        RunReader(self, p.name, memo);
    const auto Expected = [&](const OurReader& r) {
        return r.name == std::string("host") ? hostView : content;
    };
    // Each round, for every peer: one of ours, the peer, the other of ours;
    // the peer's run pairs with both.
    constexpr std::size_t kOurs = std::size(kOurReaders), kTheirs = std::size(kPeers);
    Pairs times[kOurs][kTheirs];
    long ourRss[kOurs] = {}, peerRss[kTheirs] = {};
    std::vector<double> ourSeconds[kOurs];
    for (int round = 0; round < o.rounds; ++round) {
        for (std::size_t p = 0; p < kTheirs; ++p) {
            ReaderRun runs[kOurs];
            ReaderRun theirs;
            for (std::size_t k = 0; k < kOurs; ++k) {
                // Alternate which of ours comes first.
                const std::size_t r = (round + static_cast<int>(p)) % 2 ? kOurs - 1 - k : k;
                runs[r] = RunReader(self, kOurReaders[r].name, memo);
                if (runs[r].checksum != Expected(kOurReaders[r]))
                    throw std::runtime_error(std::string("the ") + kOurReaders[r].label +
                                             " disagrees with the file's content (checksum " +
                                             std::to_string(runs[r].checksum) + ", expected " +
                                             std::to_string(Expected(kOurReaders[r])) + ")");
                if (k == 0)
                    theirs = RunReader(self, kPeers[p].name, memo);
            }
            if (std::string(kPeers[p].name) != "memchr" && theirs.checksum != content)
                throw std::runtime_error(
                    std::string("the readers disagree on the file's content: ") + kPeers[p].name +
                    " " + std::to_string(theirs.checksum) + ", " + kPeers[0].name + " " +
                    std::to_string(content));
            peerRss[p] = std::max(peerRss[p], theirs.maxRssKiB);
            for (std::size_t r = 0; r < kOurs; ++r) {
                ourRss[r] = std::max(ourRss[r], runs[r].maxRssKiB);
                ourSeconds[r].push_back(runs[r].seconds);
                times[r][p].Add(runs[r].seconds, theirs.seconds);
            }
        }
    }
    const long baseline = Spawn({self, "idle"}, nullptr);
    for (std::size_t r = 0; r < kOurs; ++r) {
        rows.push_back({"Reading" + shape + " " + Fixed(readMB, 1) +
                            " MB: " + kOurReaders[r].label + " (MB/s)",
                        Fixed(readMB / Median(ourSeconds[r]), 1), "", "", ""});
        for (std::size_t p = 0; p < kTheirs; ++p) {
            const Pairs speed = SpeedPairs(times[r][p]);
            const double need = kPeers[p].mustBeat;
            rows.push_back({"Reading" + shape + ": " + kOurReaders[r].name + " vs " +
                                kPeers[p].label + " (MB/s)",
                            Fixed(readMB / Median(times[r][p].ours), 1),
                            Fixed(readMB / Median(times[r][p].theirs), 1), speed.RatioText(),
                            need > 0
                                ? ">= " + Fixed(need, 1) + "x: " + Verdict(speed.Ratio() >= need)
                                : std::string()});
        }
    }
    for (std::size_t r = 0; r < kOurs; ++r)
        rows.push_back(
            {"Reading" + shape + ": peak resident memory, " + kOurReaders[r].name +
                 " vs the idle driver (MiB)",
             MiB(ourRss[r]), MiB(baseline), "",
             std::string("growth over the idle driver < 1/4 of the file: ") +
                 Verdict(static_cast<double>(ourRss[r] - baseline) * 1024 < readMB * 1e6 / 4)});
    for (std::size_t p = 0; p + 1 < kTheirs; ++p)
        rows.push_back(
            {"Reading" + shape + ": peak resident memory, reader vs " + kPeers[p].label + " (MiB)",
             MiB(ourRss[0]), MiB(peerRss[p]),
             Fixed(static_cast<double>(ourRss[0]) / static_cast<double>(peerRss[p]), 2) + "x", ""});
    const std::string checked = "Every reader touched every attribute value and text of the "
                                "trace" +
                                shape + ": checksum " + std::to_string(content) +
                                ", the same for all; the host interface's " +
                                std::to_string(hostView) + " is what the file shows through it.";
    if (big.empty())
        return checked;
    // Flat in the trace's size: the same reader on the large trace.
    const ReaderRun onBig = RunReader(self, "reader", big);
    const double bigMB = static_cast<double>(FileSize(big)) / 1e6;
    rows.push_back(
        {"Reading" + shape + ": peak resident memory, reader on " + Fixed(bigMB, 0) + " MB vs on " +
             Fixed(readMB, 0) + " MB (MiB)",
         MiB(onBig.maxRssKiB), MiB(ourRss[0]),
         Fixed(static_cast<double>(onBig.maxRssKiB) / static_cast<double>(ourRss[0]), 2) + "x",
         std::string("flat (<= 1.1x): ") + Verdict(static_cast<double>(onBig.maxRssKiB) <=
                                                   1.1 * static_cast<double>(ourRss[0]))});
    return checked;
}

int BenchMode(const std::string& self, const Options& o) {
    char pattern[] = "/tmp/sesmark-bench-XXXXXX";
    if (!::mkdtemp(pattern))
        throw std::runtime_error("mkdtemp");
    const std::string root = std::string(pattern) + "/";
    struct Cleanup {
        std::string dir;
        ~Cleanup() {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
    } cleanup{root};

    std::string recorded;
    Spawn({self, "record", root, std::to_string(o.cards), std::to_string(o.readBytes),
           std::to_string(o.bigBytes), std::to_string(o.rounds), std::to_string(o.groups)},
          &recorded);
    std::vector<Row> rows = ParseRows(recorded);
    const std::string::size_type named = recorded.find("large trace\t");
    const std::string big =
        named == std::string::npos
            ? std::string()
            : recorded.substr(named + 12, recorded.find('\n', named) - named - 12);

    const std::string tool = root + "tool/";
    std::string checked;
    if (o.groups & kReading) {
        // The realistic mix first, then the long frames (and the large trace).
        checked = MeasureReading(self, o, tool + "memo/traceS2.xml", ShapeName(Shape::kRealistic),
                                 std::string(), rows);
        checked += "\n" + MeasureReading(self, o, tool + "memo/traceS1.xml",
                                         ShapeName(Shape::kLongFrames), big, rows);
    }
    if ((o.groups & kCommands) && !o.cli.empty())
        MeasureCommands(self, o, tool, big, rows);

    PrintTable(rows);
    if (!checked.empty())
        std::printf("\n%s\n", checked.c_str());
    return 0;
}

// A small full session, its memo copy, a replay and a print: the program that
// the memory checker runs.
int SessionMode(const std::string& root, int cards) {
    const std::string tool = MakeToolDir(root, "valgrind-tool");
    sesmark::Reattach(tool);
    std::mt19937 random(42);
    FramePool pool(random, 120);
    const ValuePool values(random);
    long calls = 0;
    SetVIN("QZWAB000012345678");
    NewTrace();
    Store(1, 7, "DEBUT", 0);
    for (int i = 0; i < cards; ++i) {
        StoreContexte("ECU", "context");
        RecordCard(pool, values, i, 3, calls);
    }
    Store(2, 11, "DEBUT", 0);
    Store(3, 50, "QZWAB000012345678", 0);
    Store(2, 11, "FIN", 0);
    Store(2, 12, "DEBUT", 0);
    Store(3, 51, "123456", 0);
    Store(2, 12, "FIN", 0);
    Store(1, 7, "FIN", 0);
    std::string vin, km, dam;
    if (CopyTrToMemo(1, vin, km, dam, 1) != 1)
        return 1;
    EndTrace(1);

    // Replay the memorised copy.
    const std::string memoDir = tool + "memo/";
    if (Simulate("traceS1.xml", memoDir.c_str()) != 1)
        return 2;
    int command = 0;
    if (Play(TR_COMMAND, command, "DEBUT") != 1 || command != 7)
        return 3;
    int played = 0;
    for (int i = 0; i < cards; ++i) {
        if (Play(TR_CARD, static_cast<E_TrCardType>(105), "DEBUT") != 1)
            continue;
        char* value = nullptr;
        if (Play(TR_PARAM, static_cast<E_Parametrer>(31), reinterpret_cast<char*>(&value)) == 1) {
            ++played;
            delete[] value;
        }
        Play(TR_CARD, TR_CARD_NONE, "FIN");
    }
    EndSimulate();

    // Print it, header and body.
    if (Print(1, 0) != 1)
        return 4;
    std::string a, b, c, d;
    GetInfoVehicle(a, b, c, d);
    int elements = 0;
    while (GetInfoDiag() != 0)
        ++elements;
    EndPrint();
    std::string type, date, v, k;
    if (GetTraceInfoVehicule(tool + "hist/trace1.xml", type, date, v, k) != 1)
        return 5;
    if (SetTraceInfoVehicule(tool + "hist/trace1.xml", "QZWAB000099999999", "01/02/2003", "42") !=
        1)
        return 6;
    std::printf("session: %d cards replayed, %d elements printed, VIN %s\n", played, elements,
                c.c_str());
    return played == cards && elements > cards ? 0 : 7;
}

// One session of a shape recorded in a new tool directory under root, for a
// profiler (valgrind --tool=callgrind sesmark_bench profile realistic DIR N):
// the realistic mix's data-set cards name a file the host has not written, as
// in the table's target row.
int ProfileMode(const std::string& shape, const std::string& root, int cards) {
    const bool realistic = shape == ShapeName(Shape::kRealistic) || shape == "realistic";
    if (!realistic && shape != "long")
        throw std::runtime_error("profile: the shape is realistic or long, not " + shape);
    const std::string tool = MakeToolDir(root, "profile-tool");
    sesmark::Reattach(tool);
    const SessionScript script(realistic ? Shape::kRealistic : Shape::kLongFrames, cards,
                               root + "absent/dataset.jdd", realistic ? 20270103u : 20261222u);
    NewTrace();
    script.Run();
    EndTrace(1);
    std::printf("profile: %d cards of the %s recorded in %s\n", cards, ShapeName(script.shape()),
                tool.c_str());
    return 0;
}

// A command line the driver cannot take: said so, exit status 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void PrintUsage() {
    std::string groups;
    for (const auto& [name, group] : kGroups)
        groups += std::string(groups.empty() ? "" : ",") + name;
    std::printf(
        "Usage: bench/run [options]     builds in Release (build-bench/), prints one table\n"
        "       bench/run --archive [--traces N] [--jobs J]   the trace archive (minutes)\n"
        "\n"
        "Options (defaults in brackets):\n"
        "  --only GROUP[,GROUP...]  measure only these groups [all]: %s\n"
        "                           (reading and commands still record their traces, untimed)\n"
        "  --rounds R               pairs in each comparison [%d]\n"
        "  --cards N                cards in each recorded session [20000]\n"
        "  --read-mb M              size of the trace the readers read, MB [50]\n"
        "  --big-mb B               size of the large trace (refresh, commands), MB [100]\n"
        "  --cli PROGRAM            the sesmark command, for the command rows (bench/run\n"
        "                           passes the one it builds)\n"
        "  --markdown               (bench/run) also write the table into docs/performance.md\n"
        "  -h, --help               this text\n",
        groups.c_str(), kDefaultRounds);
}

// A whole positive number of the option, else a usage error.
long PositiveNumber(const std::string& option, const std::string& text) {
    std::size_t used = 0;
    long value = 0;
    try {
        value = std::stol(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != text.size() || value < 1)
        throw UsageError("option " + option + " needs a whole number above 0, not \"" + text +
                         "\"");
    return value;
}

// The groups named in a comma-separated list.
unsigned ParseGroups(const std::string& list) {
    unsigned groups = 0;
    std::size_t from = 0;
    while (from <= list.size()) {
        const std::size_t comma = std::min(list.find(',', from), list.size());
        const std::string name = list.substr(from, comma - from);
        unsigned found = 0;
        for (const auto& [known, group] : kGroups)
            if (name == known)
                found = group;
        if (found == 0)
            throw UsageError("--only: unknown group \"" + name + "\"");
        groups |= found;
        from = comma + 1;
    }
    return groups;
}

// Fills o from the command line; false when it asked for the usage, which is
// printed.
bool ParseOptions(const std::vector<std::string>& args, Options& o) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& option = args[i];
        if (option == "--help" || option == "-h") {
            PrintUsage();
            return false;
        }
        static const char* const kTakeValue[] = {"--cards", "--read-mb", "--big-mb",
                                                 "--cli",   "--rounds",  "--only"};
        if (std::find_if(std::begin(kTakeValue), std::end(kTakeValue), [&](const char* known) {
                return option == known;
            }) == std::end(kTakeValue))
            throw UsageError("unknown option \"" + option + "\"");
        if (i + 1 >= args.size())
            throw UsageError("option " + option + " needs a value");
        const std::string& value = args[++i];
        if (option == "--cards")
            o.cards = static_cast<int>(PositiveNumber(option, value));
        else if (option == "--read-mb")
            o.readBytes = PositiveNumber(option, value) * 1000000;
        else if (option == "--big-mb")
            o.bigBytes = PositiveNumber(option, value) * 1000000;
        else if (option == "--cli")
            o.cli = value;
        else if (option == "--rounds")
            o.rounds = static_cast<int>(PositiveNumber(option, value));
        else
            o.groups = ParseGroups(value);
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    ::setenv("SESMARK_FORMS", "none", 1);
    try {
        std::vector<std::string> args(argv + 1, argv + argc);
        if (args.size() == 3 && args[0] == "read")
            return ReadMode(args[1], args[2]);
        if (args.size() == 1 && args[0] == "idle")
            return 0;
        if (args.size() == 7 && args[0] == "record")
            return RecordMode(args[1], {std::stoi(args[2]), std::stol(args[3]), std::stol(args[4]),
                                        std::stoi(args[5]), std::string(),
                                        static_cast<unsigned>(std::stoul(args[6]))});
        if (args.size() == 4 && args[0] == "profile")
            return ProfileMode(args[1], args[2].back() == '/' ? args[2] : args[2] + "/",
                               std::stoi(args[3]));
        if (args.size() == 3 && args[0] == "session")
            return SessionMode(args[1].back() == '/' ? args[1] : args[1] + "/", std::stoi(args[2]));
        // "check-options ARGS": only whether the command line is good (bench/run
        // asks before it prints its heading).
        const bool checkOnly = !args.empty() && args[0] == "check-options";
        if (checkOnly)
            args.erase(args.begin());
        Options o;
        if (!ParseOptions(args, o) || checkOnly)
            return 0;
        char self[4096];
        const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
        if (n <= 0)
            throw std::runtime_error("cannot find this program");
        self[n] = '\0';
        return BenchMode(self, o);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "bench/run: %s (bench/run --help lists the options)\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sesmark_bench: %s\n", e.what());
        return 1;
    }
}
