#include "TrManage/TraceLineRewriter.h"

#include "host/IniFile.h"
#include "host/ToolDir.h"
#include "platform/Env.h"
#include "platform/FileLock.h"
#include "platform/FileOps.h"
#include "platform/Text.h"
#include "platform/TraceStream.h"

#include <cerrno>
#include <memory>

bool TraceLineRewriter::ReadLine(TraceStream& in, std::string& line, bool& ended, bool& cut) {
    line.clear();
    cut = false;
    int c = in.Get();
    if (c < 0)
        return false;
    while (c >= 0 && c != '\n') {
        if (line.size() == kLongestLine) {
            in.Back(1); // the byte stays for PassRestOfLine
            cut = true;
            ended = false;
            return true;
        }
        line.push_back(static_cast<char>(c));
        c = in.Get();
    }
    ended = c == '\n';
    return true;
}

bool TraceLineRewriter::PassRestOfLine(TraceStream& in, FileHandle out) {
    char block[65536];
    std::size_t n = 0;
    for (int c; (c = in.Get()) >= 0;) {
        block[n++] = static_cast<char>(c);
        const bool end = c == '\n';
        if (n == sizeof block || end) {
            if (out != kNoFile && !FileOps::WriteAll(out, block, n))
                return false;
            n = 0;
        }
        if (end)
            return true;
    }
    return n == 0 || out == kNoFile || FileOps::WriteAll(out, block, n);
}

bool TraceLineRewriter::NameBeforeEquals(const std::string& line, std::string& name) {
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos)
        return false;
    name = text::Trim(std::string_view(line).substr(0, eq));
    return true;
}

int TraceLineRewriter::Rewrite(const std::string& path, const std::string& recordingPath,
                               const Editor& edit) {
    if (FileOps::SameFile(path, recordingPath))
        return -1; // the recorder writes into this file
    TraceStream in;
    if (!in.Open(path, TraceStream::kRead))
        return -1;
    // A trace another process records (or rewrites) holds its lock: refused.
    // The lock is held until the new text has replaced the trace.
    if (FileLock::TryLock(in.Descriptor(), path) == FileLock::Try::kBusy) {
        FileOps::ReportFailure("rewrite", path, "the trace is being recorded or rewritten");
        return -1;
    }
    if (!FileLock::StillNames(in.Descriptor(), path))
        return -1; // replaced meanwhile: its new content was not read
    // An empty trace is one a recorder has just created and is about to lock
    // (it writes nothing before): the lock is given back at once. Held on
    // while this rewrite waits for the directory's lock below, it would stall
    // the recorder, which holds that lock while it opens its new trace.
    std::int64_t size = 0;
    if (Env::Current().Size(in.Descriptor(), size) && size == 0) {
        FileOps::ReportFailure("rewrite", path, "the trace is empty: a recording is starting");
        return -1;
    }
    // The new text takes the trace's place under the lock that the history
    // rotation holds, and only while the path still names the trace that was
    // read: a rotation may have moved it (and another trace into its place)
    // meanwhile. Otherwise both files stay as they are.
    const auto commit = [&](const std::function<bool()>& putInPlace) {
        const std::string lockDirectory = IniFile::LockPath(ResolveToolFile("\\Kelvamo.ini"));
        FileInfo directory;
        std::unique_ptr<FileLock> lock; // no tool directory: no rotation to wait for
        if (Env::Current().Info(lockDirectory, directory, true))
            lock = std::make_unique<FileLock>(lockDirectory);
        if (!FileLock::StillNames(in.Descriptor(), path)) {
            FileOps::ReportFailure("rewrite", path,
                                   "another file took its place while it was rewritten");
            errno = ESTALE;
            return false;
        }
        return putInPlace();
    };
    const bool ok = FileOps::Replace(
        path,
        [&](FileHandle out) {
            bool written = true;
            bool more = true;
            bool ended = true;
            bool cut = false;
            std::string line;
            while (written && more && ReadLine(in, line, ended, cut)) {
                if (cut) {
                    // Far longer than any line an editor changes: passed through
                    // as it is, in pieces.
                    written =
                        FileOps::WriteAll(out, line.data(), line.size()) && PassRestOfLine(in, out);
                    continue;
                }
                const bool crlf = !line.empty() && line.back() == '\r';
                if (crlf)
                    line.pop_back();
                more = edit(line);
                if (crlf)
                    line.push_back('\r'); // a Windows trace keeps its line ends
                if (ended)
                    line.push_back('\n');
                written = FileOps::WriteAll(out, line.data(), line.size());
            }
            // The rest unchanged, byte for byte (the last line may have no line end).
            char block[65536];
            for (std::size_t n; written && (n = in.Read(block, sizeof block)) > 0;)
                written = FileOps::WriteAll(out, block, n);
            return written;
        },
        FileOps::Existing::kReplace, commit);
    if (!ok)
        return -1;
    return 1;
}
