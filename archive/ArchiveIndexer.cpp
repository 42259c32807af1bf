/*
 * Turns a list of paths into stored traces and a tally of what became of the files. Expand lists
 * the files, Read hashes and parses one into a Parsed, and Store hands its rows to the writer;
 * with several jobs, Read runs on worker threads and a bounded queue carries the results to the
 * calling thread. There account opens a transaction when the first rows come, and commit closes
 * it, then counts and reports the files held back meanwhile. The writer is used by the calling
 * thread alone; the queue and the count of running workers are shared under one mutex.
 */
#include "ArchiveIndexer.h"

#include "ContentHash.h"
#include "TraceIngest.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;

namespace sesmark::archive {

// What Read hands to the writing side: the outcome so far, and the rows if there are any to write.
struct ArchiveIndexer::Parsed {
    std::string m_Path;
    FileOutcome m_Outcome = FileOutcome::Failed; // Unchanged, Damaged, NotATrace, Unreadable,
                                                 // Failed, or Added for a clean trace
    std::string m_Message;
    // Stays 0 when hashing failed; an unchanged file still counts its bytes, as it was read to be
    // hashed.
    std::int64_t m_Bytes = 0;
    TraceRows m_Rows;
    // Set for clean and damaged traces. It decides whether a transaction is opened and whether
    // Store writes at all.
    bool m_HasRows = false;
};

namespace {

bool IsTraceName(const fs::path& path) {
    std::string ext = path.extension().string();
    // The unsigned char parameter matters: tolower is undefined for a negative char, which a
    // non-ASCII byte can be. ".XML" and ".Xml" pass as well.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".xml";
}

} // namespace

const char* ArchiveIndexer::OutcomeName(FileOutcome outcome) {
    switch (outcome) {
    case FileOutcome::Added:
        return "added";
    case FileOutcome::Copy:
        return "copy";
    case FileOutcome::Replaced:
        return "replaced";
    case FileOutcome::Unchanged:
        return "unchanged";
    case FileOutcome::Damaged:
        return "damaged";
    case FileOutcome::NotATrace:
        return "not a trace";
    case FileOutcome::Unreadable:
        return "unreadable";
    case FileOutcome::Failed:
        return "failed";
    }
    // Reached just by a value outside the enumeration.
    return "failed";
}

// Resolves links and ".." as far as the path exists, so that two spellings of one file give one
// key: from /data, "a/../b.xml" becomes "/data/b.xml" when a is a plain directory. If that fails,
// the path is normalised as text alone.
std::string ArchiveIndexer::StoredPath(const std::string& path) {
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
    if (ec)
        p = fs::absolute(path, ec).lexically_normal();
    return p.string();
}

std::vector<ArchiveIndexer::Candidate> ArchiveIndexer::Expand(const std::vector<std::string>& paths,
                                                              bool recursive) {
    std::vector<Candidate> out;
    for (const std::string& path : paths) {
        std::error_code ec;
        // Whatever is not a directory is taken as named, with any extension and even if it does
        // not exist; Read finds out.
        if (!fs::is_directory(path, ec)) {
            out.push_back({path, false});
            continue;
        }
        std::vector<std::string> found;
        const auto add = [&found](const fs::directory_entry& e) {
            std::error_code fileEc;
            // An entry whose type cannot be told counts as no regular file and is left out.
            if (e.is_regular_file(fileEc) && IsTraceName(e.path()))
                found.push_back(e.path().string());
        };
        const auto options = fs::directory_options::skip_permission_denied;
        if (recursive) {
            for (auto it = fs::recursive_directory_iterator(path, options, ec);
                 !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
                add(*it);
        } else {
            for (auto it = fs::directory_iterator(path, options, ec);
                 !ec && it != fs::directory_iterator(); it.increment(ec))
                add(*it);
        }
        // An error ends the walk, but the files found before it are still added below, beside the
        // directory itself.
        if (ec)
            out.push_back({path, false}); // reported unreadable
        // Directory iteration has no defined order. The sort is per directory; the order of the
        // given paths is kept, and a file reached twice is listed twice.
        std::sort(found.begin(), found.end());
        for (std::string& f : found)
            out.push_back({std::move(f), true});
    }
    return out;
}

// Runs on a worker, or on the calling thread when there is one job. It touches no member, just the
// connection it is given, and writes nothing to the archive.
ArchiveIndexer::Parsed ArchiveIndexer::Read(const std::string& given, ArchiveStore& lookup) {
    Parsed p;
    p.m_Path = StoredPath(given);
    std::error_code ec;
    // Expand passes a directory on only when walking it failed, so this gives the reason instead
    // of trying to hash it.
    if (fs::is_directory(given, ec)) {
        p.m_Outcome = FileOutcome::Unreadable;
        p.m_Message = "a directory that cannot be read";
        return p;
    }
    ContentHash hash;
    if (!hash.Compute(given, p.m_Message)) {
        p.m_Outcome = FileOutcome::Unreadable;
        return p;
    }
    p.m_Bytes = hash.Size();
    const std::optional<StoredTrace> stored = lookup.Find(p.m_Path);
    // Parsing is skipped when the stored path has the same size and hash; the rows stay empty and
    // nothing is written.
    if (stored && stored->m_Size == hash.Size() && stored->m_ContentHash == hash.Hex()) {
        p.m_Outcome = FileOutcome::Unchanged;
        return p;
    }
    switch (TraceIngest::ReadFile(given, hash, p.m_Rows, p.m_Message)) {
    case IngestOutcome::Clean:
        p.m_Outcome = FileOutcome::Added;
        p.m_HasRows = true;
        break;
    case IngestOutcome::Damaged:
        p.m_Outcome = FileOutcome::Damaged;
        p.m_HasRows = true;
        break;
    case IngestOutcome::NotATrace:
        p.m_Outcome = FileOutcome::NotATrace;
        break;
    case IngestOutcome::Unreadable:
        p.m_Outcome = FileOutcome::Unreadable;
        break;
    // The rows are dropped and m_HasRows stays false, so no part of such a trace is written,
    // unlike a damaged one.
    case IngestOutcome::TooLong:
        p.m_Outcome = FileOutcome::Failed;
        p.m_Rows = TraceRows();
        break;
    }
    // Set after the switch because TooLong replaces the rows, and because ReadFile was given the
    // path as named, not its stored form.
    p.m_Rows.m_Where.m_Path = p.m_Path;
    return p;
}

// Needs an open transaction if there are rows; account sees to that. Errors of the write become a
// Failed report and do not end the run.
FileReport ArchiveIndexer::Store(Parsed& parsed) {
    FileReport report;
    report.m_Path = parsed.m_Path;
    report.m_Outcome = parsed.m_Outcome;
    report.m_Message = parsed.m_Message;
    if (!parsed.m_HasRows)
        return report;
    try {
        const WriteResult written = m_Writer.Write(parsed.m_Rows);
        report.m_Stored = written != WriteResult::Unchanged;
        // A damaged trace stays Damaged whatever the write did. For a clean one the write has the
        // last word: Read may have looked it up through another connection, before other files of
        // this run were written.
        if (parsed.m_Outcome == FileOutcome::Added) {
            switch (written) {
            case WriteResult::Added:
                report.m_Outcome = FileOutcome::Added;
                break;
            case WriteResult::Copy:
                report.m_Outcome = FileOutcome::Copy;
                break;
            case WriteResult::Replaced:
                report.m_Outcome = FileOutcome::Replaced;
                break;
            case WriteResult::Unchanged:
                report.m_Outcome = FileOutcome::Unchanged;
                break;
            }
        }
    } catch (const std::exception& e) {
        // The exception left before m_Stored was set, so it is still false and a later commit
        // failure will not replace this message.
        report.m_Outcome = FileOutcome::Failed;
        report.m_Message = e.what();
    }
    return report;
}

IndexSummary ArchiveIndexer::Add(const std::vector<std::string>& paths,
                                 const IndexOptions& options) {
    IndexSummary summary = AddFiles(paths, options);
    // Damaged traces do not count here, though they may be stored: 600 added, 250 copies and 150
    // replaced reach the 1000.
    if (summary.m_Added + summary.m_Copies + summary.m_Replaced >= kOptimizeAfter) {
        try {
            m_Writer.Optimize();
        } catch (const std::exception&) {
            // Statistics only: the traces are stored.
        }
    }
    return summary;
}

IndexSummary ArchiveIndexer::AddFiles(const std::vector<std::string>& paths,
                                      const IndexOptions& options) {
    const std::vector<Candidate> files = Expand(paths, options.m_Recursive);
    IndexSummary summary;
    summary.m_Files = static_cast<std::int64_t>(files.size());
    std::int64_t done = 0;
    const auto count = [&](const FileReport& report) {
        switch (report.m_Outcome) {
        case FileOutcome::Added:
            ++summary.m_Added;
            break;
        case FileOutcome::Copy:
            ++summary.m_Copies;
            break;
        case FileOutcome::Replaced:
            ++summary.m_Replaced;
            break;
        case FileOutcome::Unchanged:
            ++summary.m_Unchanged;
            break;
        case FileOutcome::Damaged:
            ++summary.m_Damaged;
            break;
        case FileOutcome::NotATrace:
            // A stray XML file in a directory is no error, but a file named by the caller that is
            // no trace is.
            ++(report.m_Found ? summary.m_Skipped : summary.m_Failed);
            break;
        case FileOutcome::Unreadable:
        case FileOutcome::Failed:
            ++summary.m_Failed;
            break;
        }
        ++done;
        if (options.m_OnFile)
            options.m_OnFile(report, done, summary.m_Files);
    };
    // The files of the open transaction, told once it is committed (or
    // failed with it).
    std::vector<FileReport> pending;
    // True from a successful BeginBatch until the next commit; the batch counters belong to that
    // same span.
    bool open = false;
    std::int64_t batchTraces = 0, batchBytes = 0;
    const auto commit = [&] {
        if (open) {
            try {
                m_Writer.CommitBatch();
            } catch (const std::exception& e) {
                for (FileReport& r : pending) {
                    // Files that wrote nothing, such as unchanged ones, keep their outcome: the
                    // lost transaction did not concern them.
                    if (!r.m_Stored)
                        continue;
                    r.m_Outcome = FileOutcome::Failed;
                    r.m_Message = e.what();
                    r.m_Stored = false;
                }
            }
        }
        // Reset even after a failed commit, so that the next trace with rows begins a new
        // transaction. Counting comes last, once the outcomes are final.
        open = false;
        batchTraces = batchBytes = 0;
        for (const FileReport& r : pending)
            count(r);
        pending.clear();
    };
    const auto account = [&](Parsed& parsed, bool found) {
        summary.m_Bytes += parsed.m_Bytes;
        // Opened at the first rows, so a run over unchanged files needs no transaction. If it
        // cannot be opened, the file is marked failed without rows and the next one tries again.
        if (parsed.m_HasRows && !open) {
            try {
                m_Writer.BeginBatch();
                open = true;
            } catch (const std::exception& e) {
                parsed.m_HasRows = false;
                parsed.m_Outcome = FileOutcome::Failed;
                parsed.m_Message = e.what();
            }
        }
        // Taken before Store, so a trace whose write failed still counts towards the batch limits.
        const bool written = parsed.m_HasRows;
        FileReport report = Store(parsed);
        report.m_Found = found;
        if (written) {
            ++batchTraces;
            batchBytes += parsed.m_Bytes;
        }
        parsed = Parsed(); // the rows are released before the next trace is written
        pending.push_back(std::move(report));
        // With no transaction open there is nothing to wait for and the file is reported at once.
        // Otherwise it waits in pending, which keeps the reports in the order the files came in.
        if (!open || batchTraces >= options.m_BatchTraces || batchBytes >= options.m_BatchBytes)
            commit();
    };
    const auto failed = [](const std::string& path, const std::string& message) {
        Parsed p;
        p.m_Path = StoredPath(path);
        p.m_Outcome = FileOutcome::Failed;
        p.m_Message = message;
        return p;
    };

    // Never more workers than files: 8 jobs for 3 files start 3. No files give 0, raised to 1, and
    // the plain loop below does nothing.
    const int jobs = std::max(1, std::min<int>(options.m_Jobs, static_cast<int>(files.size())));
    if (jobs <= 1) {
        for (const Candidate& file : files) {
            Parsed parsed;
            try {
                // With one job the writer also does the lookups, and no second connection is
                // opened.
                parsed = Read(file.m_Path, m_Writer);
            } catch (const std::exception& e) {
                parsed = failed(file.m_Path, e.what());
            }
            account(parsed, file.m_Found);
        }
        commit();
        return summary;
    }

    // Workers parse; the calling thread writes. The queue is bounded so that
    // parsed traces never pile up in memory ahead of the writer.
    std::mutex mutex;
    std::condition_variable ready, space;
    std::deque<std::pair<Parsed, bool>> queue;
    // With 4 jobs 8 results may wait, and each worker may hold one more while it waits for space.
    const std::size_t capacity = static_cast<std::size_t>(jobs) * 2;
    // The next file to take. The atomic increment gives each index to one worker; results arrive
    // as they finish, not in the order of the list.
    std::atomic<std::size_t> next{0};
    int running = jobs;
    std::vector<std::thread> workers;
    for (int w = 0; w < jobs; ++w) {
        workers.emplace_back([&] {
            std::unique_ptr<ArchiveStore> lookup;
            std::string openError;
            try {
                // A worker that cannot connect still takes files and reports them failed with this
                // message, so that each file gets its report.
                lookup = ArchiveStore::Open(m_Target);
            } catch (const std::exception& e) {
                openError = e.what();
            }
            for (std::size_t i = next++; i < files.size(); i = next++) {
                const std::string& path = files[i].m_Path;
                Parsed parsed;
                try {
                    parsed = lookup ? Read(path, *lookup) : failed(path, openError);
                } catch (const std::exception& e) {
                    parsed = failed(path, e.what());
                }
                std::unique_lock lock(mutex);
                space.wait(lock, [&] { return queue.size() < capacity; });
                queue.emplace_back(std::move(parsed), files[i].m_Found);
                ready.notify_one();
            }
            std::lock_guard lock(mutex);
            // Lowered under the mutex after the worker's last push, so a count of 0 means that
            // nothing more will come.
            --running;
            ready.notify_one();
        });
    }
    for (;;) {
        std::pair<Parsed, bool> parsed;
        {
            std::unique_lock lock(mutex);
            ready.wait(lock, [&] { return !queue.empty() || running == 0; });
            // Empty here implies that no worker is running: results still queued when the last one
            // ends are drained first.
            if (queue.empty())
                break;
            parsed = std::move(queue.front());
            queue.pop_front();
            space.notify_one();
        }
        // Outside the lock, so that workers can queue results while the database is written.
        account(parsed.first, parsed.second);
    }
    // Closes the last, partly filled transaction and reports its files.
    commit();
    for (std::thread& t : workers)
        t.join();
    return summary;
}

} // namespace sesmark::archive
