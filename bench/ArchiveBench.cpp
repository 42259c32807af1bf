// sesmark_archive_bench --corpus DIR --db TARGET [--jobs N] [--batches B]
//     [--searches S]
// Indexes the traces of DIR (made by sesmark_trace_corpus, with its manifest)
// into the archive TARGET in B batches; before each batch the reader alone
// passes over the same files, so that the two are measured in pairs,
// interleaved, on the same work. Then times searches by VIN prefix, by fault
// code and by a month of dates (the fault list cards of that month). Prints
// one line of JSON with every figure.
#include <ArchiveIndexer.h>
#include <ArchiveQuery.h>
#include <ArchiveStore.h>

#include <sesmark/reader.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sys/resource.h>

namespace fs = std::filesystem;
using namespace sesmark::archive;
using Clock = std::chrono::steady_clock;

namespace {

// A steady clock never goes back, so setting the system time during a run cannot distort a figure.
double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

long PeakRssKiB() {
    // On Linux ru_maxrss is in KiB. It is the highest value since the process started and never
    // falls, so a later reading can only be equal or larger.
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Takes a copy to sort, so the caller keeps its order. An even count gives the upper of the two
// middle values: of four, the third smallest.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double Quantile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    // With 200 values and q = 0.95 the index is 190, the 191st smallest. The min keeps q = 1
    // inside the vector.
    return v.empty() ? 0 : v[std::min(v.size() - 1, static_cast<std::size_t>(q * v.size()))];
}

// The reader's own pass: every entry of every file, nothing kept.
std::uint64_t ReadAll(const std::vector<std::string>& files) {
    // The count gives the loop a result; main uses only the time the pass takes.
    std::uint64_t entries = 0;
    sesmark::Entry e;
    for (const std::string& f : files) {
        sesmark::TraceReader reader(f);
        while (reader.Next(e))
            ++entries;
    }
    return entries;
}

} // namespace

int main(int argc, char** argv) {
    std::string corpus, target;
    int jobs = 1, batches = 10, searches = 200;
    // Options are read as pairs of name and value. An unknown name is skipped with its value, and
    // a last name without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--corpus")
            corpus = argv[i + 1];
        else if (a == "--db")
            target = argv[i + 1];
        else if (a == "--jobs")
            jobs = std::atoi(argv[i + 1]);
        else if (a == "--batches")
            batches = std::atoi(argv[i + 1]);
        else if (a == "--searches")
            searches = std::atoi(argv[i + 1]);
    }
    if (corpus.empty() || target.empty()) {
        std::cerr << "usage: sesmark_archive_bench --corpus DIR --db TARGET [--jobs N] "
                     "[--batches B] [--searches S]\n";
        return 2;
    }
    std::vector<std::string> files;
    std::vector<std::string> vins, codes, days;
    {
        std::ifstream manifest(fs::path(corpus) / "manifest.jsonl");
        std::string line;
        while (std::getline(manifest, line)) {
            // Each line must be a JSON object with file, vin, first_day and faults; parse throws
            // on anything that is not JSON. Files, VINs and days get one entry a trace, codes one
            // a fault, so codes has a length of its own.
            const nlohmann::json m = nlohmann::json::parse(line);
            files.push_back((fs::path(corpus) / m["file"].get<std::string>()).string());
            vins.push_back(m["vin"].get<std::string>());
            days.push_back(m["first_day"].get<std::string>());
            for (const auto& f : m["faults"])
                codes.push_back(f["code"].get<std::string>());
        }
    }
    std::unique_ptr<ArchiveStore> store = ArchiveStore::Open(target);
    ArchiveIndexer indexer(target, *store);
    IndexOptions options;
    options.m_Jobs = jobs;

    double readSeconds = 0, indexSeconds = 0;
    std::int64_t bytes = 0, indexed = 0;
    std::vector<double> ratios;
    long rssFirst = 0;
    // Rounds up, so that no file is left over. 25 files in 10 batches give 3 a batch, which makes
    // nine batches, the last with a single file.
    const std::size_t per = (files.size() + batches - 1) / batches;
    for (std::size_t start = 0; start < files.size(); start += per) {
        const std::vector<std::string> batch(
            files.begin() + static_cast<std::ptrdiff_t>(start),
            files.begin() + static_cast<std::ptrdiff_t>(std::min(files.size(), start + per)));
        // The reader goes first in every pair, so the indexer comes to files that have just been
        // read.
        auto t = Clock::now();
        ReadAll(batch);
        const double read = Seconds(t);
        t = Clock::now();
        const IndexSummary s = indexer.Add(batch, options);
        const double index = Seconds(t);
        // Each file must count as added, copied or replaced. Otherwise the two times would not
        // stand for the same work, and the run ends without figures.
        if (s.m_Added + s.m_Copies + s.m_Replaced != static_cast<std::int64_t>(batch.size())) {
            std::cerr << "indexing failed: " << s.m_Failed << " failed, " << s.m_Damaged
                      << " damaged\n";
            return 1;
        }
        readSeconds += read;
        indexSeconds += index;
        bytes += s.m_Bytes;
        indexed += s.m_Added + s.m_Copies + s.m_Replaced;
        // A batch read in 2 s and indexed in 4 s gives 0.5. The median of these ratios is
        // reported, so one disturbed batch has little effect.
        ratios.push_back(read / index); // indexing speed as a share of the reader's
        // Taken once, after the first batch. Set against the value after the last one, it shows
        // whether memory grows with the number of traces.
        if (rssFirst == 0)
            rssFirst = PeakRssKiB();
    }
    const long rssLast = PeakRssKiB();

    ArchiveQuery query(*store);
    std::vector<double> vinMs, faultMs, dateMs;
    std::size_t vinHits = 0, faultHits = 0, dateHits = 0;
    for (int i = 0; i < searches; ++i) {
        SearchCriteria byVin;
        // A fixed stride spreads the searches over the corpus and repeats the same choice on every
        // run, so targets can be compared. With 1000 VINs the first three picks are 0, 919 and
        // 838. The fault codes and days are picked the same way.
        byVin.m_Trace.m_VinPrefix =
            vins[(static_cast<std::size_t>(i) * 7919) % vins.size()].substr(0, 9);
        // The clock starts after the criteria are built, so only the search and the fetching of
        // its hits are timed.
        auto t = Clock::now();
        vinHits += query.Search(byVin).m_Traces.size();
        vinMs.push_back(Seconds(t) * 1000);
        SearchCriteria byFault;
        byFault.m_Fault = codes[(static_cast<std::size_t>(i) * 104729) % codes.size()];
        byFault.m_TracesOnly = true;
        t = Clock::now();
        faultHits += query.Search(byFault).m_Traces.size();
        faultMs.push_back(Seconds(t) * 1000);
        // The fault list cards of one month (of a trace's first day).
        SearchCriteria byDate;
        // Keeps year and month: "2007-03-05" becomes "2007-03", to which the bounds below add a
        // day.
        const std::string month =
            days[(static_cast<std::size_t>(i) * 6007) % days.size()].substr(0, 7);
        byDate.m_Trace.m_From = month + "-01";
        byDate.m_Trace.m_To = ArchiveQuery::RangeEnd(month + "-28");
        byDate.m_CardType = 102;
        t = Clock::now();
        // Counts cards, where the two searches above count traces, so the hit totals are not
        // comparable with each other.
        dateHits += query.Search(byDate).m_CardHits.size();
        dateMs.push_back(Seconds(t) * 1000);
    }
    // Megabytes of 10^6 bytes, unlike the memory figures, which are in KiB.
    const double mb = static_cast<double>(bytes) / 1e6;
    nlohmann::json out = {
        {"target", ArchiveStore::IsServerTarget(target) ? "postgresql" : "sqlite"},
        {"jobs", jobs},
        {"traces", indexed},
        {"mb", mb},
        {"reader_mb_s", mb / readSeconds},
        {"index_traces_s", static_cast<double>(indexed) / indexSeconds},
        {"index_mb_s", mb / indexSeconds},
        {"index_vs_reader_median", Median(ratios)},
        {"rss_kib_after_first_batch", rssFirst},
        {"rss_kib_after_last_batch", rssLast},
        {"vin_search_ms_median", Median(vinMs)},
        {"vin_search_ms_p95", Quantile(vinMs, 0.95)},
        {"fault_search_ms_median", Median(faultMs)},
        {"fault_search_ms_p95", Quantile(faultMs, 0.95)},
        {"date_search_ms_median", Median(dateMs)},
        {"date_search_ms_p95", Quantile(dateMs, 0.95)},
        {"index_seconds", indexSeconds},
        {"vin_hits", vinHits},
        {"fault_hits", faultHits},
        {"date_hits", dateHits},
    };
    // Without an indent argument dump writes everything on one line, so the results of several
    // runs can be collected line by line.
    std::cout << out.dump() << '\n';
    return 0;
}
