// Adds files and directories of traces to an archive: the files are hashed and
// read by worker threads (each with its own connection to look up what is
// already stored) and written by the one calling thread, many traces a
// transaction (bounded by count and bytes).
#pragma once

#include "ArchiveStore.h"

#include <functional>
#include <string>
#include <vector>

namespace sesmark::archive {

enum class FileOutcome {
    Added,
    Copy, // a content stored already under another path: the path added
    Replaced,
    Unchanged,
    Damaged,
    NotATrace,
    Unreadable,
    Failed
};

struct FileReport {
    std::string m_Path;
    FileOutcome m_Outcome = FileOutcome::Failed;
    std::string m_Message; // the problem, for every outcome but the first four
    bool m_Stored = false; // rows written (a damaged trace is stored as far as it reads)
    bool m_Found = false;  // found in a directory rather than named
};

struct IndexSummary {
    std::int64_t m_Files = 0, m_Added = 0, m_Copies = 0, m_Replaced = 0, m_Unchanged = 0;
    // skipped: files found in a directory that are no traces; failed: files
    // that cannot be read, named files that are no traces, database errors
    std::int64_t m_Damaged = 0, m_Skipped = 0, m_Failed = 0;
    std::int64_t m_Bytes = 0; // of the files read
};

struct IndexOptions {
    bool m_Recursive = false;
    int m_Jobs = 1;
    // A transaction ends after this many traces written, or this many bytes
    // of trace files, whichever comes first.
    std::int64_t m_BatchTraces = 500;
    std::int64_t m_BatchBytes = 64 << 20;
    // Called on the writing thread for each file once its transaction is
    // committed, with the files done so far and the number of files found.
    std::function<void(const FileReport&, std::int64_t done, std::int64_t total)> m_OnFile;
};

class ArchiveIndexer {
public:
    // `target` opens the workers' own connections; `writer` writes every trace.
    ArchiveIndexer(std::string target, ArchiveStore& writer)
        : m_Target(std::move(target)), m_Writer(writer) {}

    // After kOptimizeAfter traces written, the planner's statistics are refreshed.
    IndexSummary Add(const std::vector<std::string>& paths, const IndexOptions& options);
    static constexpr std::int64_t kOptimizeAfter = 1000;

    // The files a list of paths names: files as given, the *.xml files of a
    // directory (of its subdirectories too when recursive), sorted. A path that
    // does not exist is kept, to be reported unreadable.
    struct Candidate {
        std::string m_Path;
        bool m_Found = false; // found in a directory
    };
    static std::vector<Candidate> Expand(const std::vector<std::string>& paths, bool recursive);
    // The absolute, normalised form under which a file is stored.
    static std::string StoredPath(const std::string& path);
    static const char* OutcomeName(FileOutcome outcome);

private:
    struct Parsed;
    static Parsed Read(const std::string& path, ArchiveStore& lookup);
    FileReport Store(Parsed& parsed);
    IndexSummary AddFiles(const std::vector<std::string>& paths, const IndexOptions& options);

    std::string m_Target;
    ArchiveStore& m_Writer;
};

} // namespace sesmark::archive
