// The benchmark driver. Without arguments it runs every measurement in one
// go and prints one table; every figure in it is measured in this run.
//
//   sesmark_bench [--cards N] [--read-mb M] [--big-mb B]
//   sesmark_bench read READER PATH     (child mode: one reader, one file)
//   sesmark_bench session DIR CARDS    (a small full session, replay and print,
//                                       used by scripts/valgrind.sh)
//
// Work files go to a fresh directory under /tmp, removed at the end.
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
#include <random>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Recording, memorising and their references are each measured this many
// times, the best kept: the machine's own noise only ever slows a run down.
constexpr int kRecordRuns = 5;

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

// A communication frame of the given length: hexadecimal bytes as the host
// passes them.
std::string Frame(std::mt19937& random, std::size_t length) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string f;
    f.reserve(length);
    while (f.size() < length) {
        f += kHex[random() % 16];
        f += kHex[random() % 16];
        if (f.size() < length)
            f += ' ';
    }
    f.resize(length);
    return f;
}

// Frames made before any timing starts, handed out in turn.
class FramePool {
public:
    FramePool(std::mt19937& random, std::size_t length) {
        for (int i = 0; i < 257; ++i)
            m_Frames.push_back(Frame(random, length));
    }
    const std::string& Next() { return m_Frames[m_Next++ % m_Frames.size()]; }

private:
    std::vector<std::string> m_Frames;
    std::size_t m_Next = 0;
};

// The measured values a session shows, made before any timing starts too: the
// host has them at hand, their making is no part of recording.
class ValuePool {
public:
    explicit ValuePool(std::mt19937& random) {
        for (int i = 0; i < 17; ++i)
            m_Families.push_back("FAMILY " + std::to_string(i));
        for (int i = 0; i < 1009; ++i)
            m_Values.push_back(std::to_string(random() % 100000) + " rpm");
    }
    const std::string& Family(int index) const {
        return m_Families[static_cast<std::size_t>(index) % m_Families.size()];
    }
    const std::string& Value(int index) const {
        return m_Values[static_cast<std::size_t>(index) % m_Values.size()];
    }

private:
    std::vector<std::string> m_Families;
    std::vector<std::string> m_Values;
};

// One measured-parameter card with its frames; returns the seconds its "FIN"
// took. Counts the Store calls made.
double RecordCard(FramePool& frames, const ValuePool& values, int index, int frameCount,
                  long& storeCalls) {
    for (int f = 0; f < frameCount; ++f)
        Store(3, 100, frames.Next().c_str(), 0);
    Store(2, 105, "DEBUT", 0);
    Store(3, 12, values.Family(index).c_str(), 0);
    Store(3, 31, values.Value(index).c_str(), 0);
    Store(3, 19, "ECU MOTEUR", 0);
    const auto t0 = Clock::now();
    Store(2, 105, "FIN", 0);
    const double fin = Seconds(t0, Clock::now());
    storeCalls += frameCount + 5;
    return fin;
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

// The floor of recording: the same body bytes written with one write(2) per
// element, the elements cut where the writer starts each one.
double FloorSeconds(const std::string& body, const std::string& path, std::size_t& pieces) {
    std::vector<std::size_t> starts{0};
    for (const char* tag : {"\n<CARD ", "\n<CONTEXT ", "\n<COMMAND "}) {
        for (std::size_t p = body.find(tag); p != std::string::npos; p = body.find(tag, p + 1))
            starts.push_back(p + 1);
    }
    std::sort(starts.begin(), starts.end());
    starts.push_back(body.size());
    pieces = starts.size() - 1;
    std::filesystem::remove(path); // a new file, as a session's trace is
    ::sync();
    const auto t0 = Clock::now();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        throw std::runtime_error("floor: cannot create " + path);
    for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
        const std::size_t len = starts[i + 1] - starts[i];
        if (::write(fd, body.data() + starts[i], len) != static_cast<ssize_t>(len))
            throw std::runtime_error("floor: short write");
    }
    ::close(fd);
    return Seconds(t0, Clock::now());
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
        text.append(buf, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(args[0] + " " + (args.size() > 1 ? args[1] : "") + " failed");
    if (output)
        *output = text;
    return usage.ru_maxrss;
}

struct ReaderResult {
    std::string name;
    double seconds = 0; // median of the runs
    long maxRssKiB = 0;
    unsigned long long checksum = 0;
};

ReaderResult MeasureReader(const std::string& self, const std::string& reader,
                           const std::string& target, int runs) {
    ReaderResult r{reader};
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        std::string out;
        r.maxRssKiB = std::max(r.maxRssKiB, Spawn({self, "read", reader, target}, &out));
        double s = 0;
        unsigned long long sum = 0;
        if (std::sscanf(out.c_str(), "%lf %llu", &s, &sum) != 2)
            throw std::runtime_error("reader " + reader + " printed nothing usable");
        times.push_back(s);
        r.checksum = sum;
    }
    r.seconds = Percentile(times, 0.5);
    return r;
}

// Child mode: run one reader on one file, print "seconds checksum".
int ReadMode(const std::string& reader, const std::string& target) {
    std::uint64_t sum = 0;
    const auto t0 = Clock::now();
    if (reader == "sesmark") {
        // target is the tool directory; the trace is its memo slot 1.
        sesmark::Reattach(target);
        const auto t1 = Clock::now(); // the manager's start is no reading
        sum = ReadWithSesmark(target, 1);
        std::printf("%.6f %llu\n", Seconds(t1, Clock::now()), static_cast<unsigned long long>(sum));
        return 0;
    }
    if (reader == "libxml2")
        sum = ReadWithLibxml2(target);
    else if (reader == "expat")
        sum = ReadWithExpat(target);
    else if (reader == "pugixml")
        sum = ReadWithPugixml(target);
    else
        throw std::runtime_error("unknown reader " + reader);
    std::printf("%.6f %llu\n", Seconds(t0, Clock::now()), static_cast<unsigned long long>(sum));
    return 0;
}

// The best of runs timed runs of a program, each after everything written so
// far has gone to disk.
double BestCommand(const std::vector<std::string>& args, int runs) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        ::sync();
        const auto t0 = Clock::now();
        Spawn(args, nullptr);
        times.push_back(Seconds(t0, Clock::now()));
    }
    return *std::min_element(times.begin(), times.end());
}

std::string Fixed(double v, int digits) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", digits, v);
    return buf;
}

struct Row {
    std::string measure, ours, reference, ratio, target;
};

void PrintTable(const std::vector<Row>& rows) {
    std::printf("| %s | %s | %s | %s | %s |\n", "Measure", "sesmark", "Reference", "Ratio",
                "Target");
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

// Child mode: recording, memorising and refresh in the tool directory `tool`.
// Runs in its own process so that the parent stays small: a child's ru_maxrss
// starts from its parent's size at the moment it is started.
int RecordMode(const std::string& root, int cards, long readBytes, long bigBytes) {
    const std::string tool = MakeToolDir(root, "tool");
    sesmark::Reattach(tool);
    std::mt19937 random(20261222);
    FramePool pool(random, 600);
    const ValuePool values(random);

    // ---- Recording ------------------------------------------------------
    // Best of kRecordRuns sessions against the best of as many floor runs; every timed
    // run, ours and the floor's, starts with nothing left to write back, so
    // that neither pays for the other's pages. The last session is kept open
    // for the measurements that follow.
    std::vector<double> fins;
    fins.reserve(static_cast<std::size_t>(cards) * 2 * kRecordRuns);
    std::vector<std::string> contexts;
    for (int i = 0; i < 1000; ++i)
        contexts.push_back("context " + std::to_string(i));
    double refreshSmall = -1;
    double recordSeconds = 1e30;
    long storeCalls = 0, bodyStart = 0, bodyEnd = 0;
    int recorded = 0;
    std::string trace;
    for (int run = 0; run < kRecordRuns; ++run) {
        const bool kept = run + 1 == kRecordRuns;
        NewTrace();
        trace = tool + "hist/trace" + std::to_string(run + 1) + ".xml";
        if (FileSize(trace) < 0)
            throw std::runtime_error("no new trace at " + trace);
        ::sync();
        bodyStart = FileSize(trace);
        storeCalls = 0;
        double paused = 0;
        const auto start = Clock::now();
        Store(1, 12, "DEBUT", 0);
        storeCalls += 1;
        // At least `cards` cards, and on until the trace is large enough to read.
        for (recorded = 0; recorded < cards || FileSize(trace) < readBytes; ++recorded) {
            if (recorded % 100 == 99) {
                StoreContexte("ECU",
                              contexts[static_cast<std::size_t>(recorded / 100) % 1000].c_str());
                ++storeCalls;
            }
            fins.push_back(RecordCard(pool, values, recorded, 4, storeCalls));
            if (kept && refreshSmall < 0 && FileSize(trace) >= (1L << 20)) {
                const auto p0 = Clock::now();
                refreshSmall = RefreshCost(2000);
                paused += Seconds(p0, Clock::now());
            }
        }
        Store(1, 12, "FIN", 0);
        storeCalls += 1;
        recordSeconds = std::min(recordSeconds, Seconds(start, Clock::now()) - paused);
        bodyEnd = FileSize(trace);
        if (!kept)
            EndTrace(1);
    }
    const double recordedMB = static_cast<double>(bodyEnd - bodyStart) / 1e6;

    std::size_t pieces = 0;
    double floorSeconds = 1e30;
    {
        const std::string body = ReadWhole(trace).substr(
            static_cast<std::size_t>(bodyStart), static_cast<std::size_t>(bodyEnd - bodyStart));
        for (int i = 0; i < kRecordRuns; ++i)
            floorSeconds = std::min(floorSeconds, FloorSeconds(body, root + "floor.xml", pieces));
        std::filesystem::remove(root + "floor.xml");
    }
    const double recordRatio = recordSeconds / floorSeconds;
    EmitRow({"Recording: " + std::to_string(recorded) + " cards, " + Fixed(recordedMB, 1) +
                 " MB, Store calls/s",
             Fixed(static_cast<double>(storeCalls) / recordSeconds, 0), "", "", ""});
    EmitRow({"Recording: one card's FIN, median / p99 (us)",
             Fixed(Percentile(fins, 0.5) * 1e6, 1) + " / " + Fixed(Percentile(fins, 0.99) * 1e6, 1),
             "", "", ""});
    EmitRow({"Recording: whole body (s) vs one write(2) per element (" + std::to_string(pieces) +
                 " writes)",
             Fixed(recordSeconds, 3), Fixed(floorSeconds, 3), Fixed(recordRatio, 2) + "x",
             std::string("<= 1.5x: ") + Verdict(recordRatio <= 1.5)});

    // ---- Memorising ---------------------------------------------------------
    std::string vin, km, dam;
    const long memoBytes = FileSize(trace);
    if (CopyTrToMemo(1, vin, km, dam, 1) != 1) // the reading benchmark's input
        throw std::runtime_error("CopyTrToMemo refused");
    // Each side replaces a copy it made before (one untimed run), each timed
    // run starts with nothing left to write back.
    std::vector<double> copies;
    for (int i = 0; i <= kRecordRuns; ++i) {
        ::sync();
        const auto t0 = Clock::now();
        if (CopyTrToMemo(0, vin, km, dam, 1) != 1)
            throw std::runtime_error("CopyTrToMemo to slot 0 refused");
        if (i > 0)
            copies.push_back(Seconds(t0, Clock::now()));
    }
    const double copySeconds = *std::min_element(copies.begin(), copies.end());
    Spawn({"cp", trace, root + "cp-copy.xml"}, nullptr);
    const double cpSeconds = BestCommand({"cp", trace, root + "cp-copy.xml"}, kRecordRuns);
    std::filesystem::remove(root + "cp-copy.xml");
    const double copyRatio = copySeconds / cpSeconds;
    EmitRow({"Memorising: CopyTrToMemo of " + Fixed(static_cast<double>(memoBytes) / 1e6, 1) +
                 " MB vs cp (ms)",
             Fixed(copySeconds * 1e3, 1), Fixed(cpSeconds * 1e3, 1), Fixed(copyRatio, 2) + "x",
             std::string("<= 1.5x: ") + Verdict(copyRatio <= 1.5)});

    // ---- In-place refresh on a large trace --------------------------------
    std::mt19937 filler(7);
    FramePool bigPool(filler, 700);
    const ValuePool bigValues(filler);
    long ignored = 0;
    for (int i = 0; FileSize(trace) < bigBytes; ++i)
        RecordCard(bigPool, bigValues, i, 40, ignored);
    const long bigSize = FileSize(trace);
    const double refreshBig = RefreshCost(2000);
    EndTrace(1);
    const double refreshRatio = refreshBig / refreshSmall;
    EmitRow({"Refresh Store(9): 1 MB trace vs " + Fixed(static_cast<double>(bigSize) / 1e6, 0) +
                 " MB trace, median (us)",
             Fixed(refreshSmall * 1e6, 2), Fixed(refreshBig * 1e6, 2), Fixed(refreshRatio, 2) + "x",
             std::string("independent of size (<= 2x): ") + Verdict(refreshRatio <= 2.0)});
    return 0;
}

int BenchMode(const std::string& self, int cards, long readBytes, long bigBytes) {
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
    Spawn({self, "record", root, std::to_string(cards), std::to_string(readBytes),
           std::to_string(bigBytes)},
          &recorded);
    std::vector<Row> rows = ParseRows(recorded);

    // ---- Reading ---------------------------------------------------------------
    const std::string tool = root + "tool/";
    const std::string memo = tool + "memo/traceS1.xml";
    const double readMB = static_cast<double>(FileSize(memo)) / 1e6;
    // Every reader starts from a warm page cache; read in small blocks so that
    // this process, whose size its children start from, stays small.
    {
        std::ifstream in(memo, std::ios::binary);
        char block[65536];
        while (in.read(block, sizeof block) || in.gcount() > 0) {
        }
    }
    const int runs = 3;
    ReaderResult ours = MeasureReader(self, "sesmark", tool, runs);
    std::vector<ReaderResult> peers;
    for (const char* name : {"libxml2", "expat", "pugixml"})
        peers.push_back(MeasureReader(self, name, memo, runs));
    const long baseline = Spawn({self, "idle"}, nullptr);
    const double ourSpeed = readMB / ours.seconds;
    rows.push_back({"Reading " + Fixed(readMB, 1) + " MB: sesmark Print+GetInfoDiag+Play (MB/s)",
                    Fixed(ourSpeed, 1), "", "", ""});
    for (const ReaderResult& p : peers) {
        const double speed = readMB / p.seconds;
        const bool mustBeat = p.name != "pugixml";
        rows.push_back({"Reading: vs " + p.name + " (MB/s)", Fixed(ourSpeed, 1), Fixed(speed, 1),
                        Fixed(ourSpeed / speed, 2) + "x",
                        mustBeat ? std::string("faster: ") + Verdict(ourSpeed > speed) : ""});
    }
    const auto MiB = [](long kib) { return Fixed(static_cast<double>(kib) / 1024, 1); };
    rows.push_back(
        {"Reading: peak resident memory, sesmark vs the idle driver (MiB)", MiB(ours.maxRssKiB),
         MiB(baseline), "",
         std::string("growth over the idle driver < 1/4 of the file: ") +
             Verdict(static_cast<double>(ours.maxRssKiB - baseline) * 1024 < readMB * 1e6 / 4)});
    for (const ReaderResult& p : peers)
        rows.push_back(
            {"Reading: peak resident memory vs " + p.name + " (MiB)", MiB(ours.maxRssKiB),
             MiB(p.maxRssKiB),
             Fixed(static_cast<double>(ours.maxRssKiB) / static_cast<double>(p.maxRssKiB), 2) + "x",
             ""});
    // The three peers must have read the same elements and values.
    if (peers[0].checksum != peers[1].checksum || peers[0].checksum != peers[2].checksum)
        throw std::runtime_error("the peer readers disagree on the file's content");

    PrintTable(rows);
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

} // namespace

int main(int argc, char** argv) {
    ::setenv("SESMARK_FORMS", "none", 1);
    try {
        std::vector<std::string> args(argv + 1, argv + argc);
        if (args.size() == 3 && args[0] == "read")
            return ReadMode(args[1], args[2]);
        if (args.size() == 1 && args[0] == "idle")
            return 0;
        if (args.size() == 5 && args[0] == "record")
            return RecordMode(args[1], std::stoi(args[2]), std::stol(args[3]), std::stol(args[4]));
        if (args.size() == 3 && args[0] == "session")
            return SessionMode(args[1].back() == '/' ? args[1] : args[1] + "/", std::stoi(args[2]));
        int cards = 20000;
        long readMB = 50, bigMB = 100;
        for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
            if (args[i] == "--cards")
                cards = std::stoi(args[i + 1]);
            else if (args[i] == "--read-mb")
                readMB = std::stol(args[i + 1]);
            else if (args[i] == "--big-mb")
                bigMB = std::stol(args[i + 1]);
            else
                throw std::runtime_error("unknown option " + args[i]);
        }
        char self[4096];
        const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
        if (n <= 0)
            throw std::runtime_error("cannot find this program");
        self[n] = '\0';
        return BenchMode(self, cards, readMB * 1000000, bigMB * 1000000);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sesmark_bench: %s\n", e.what());
        return 1;
    }
}
