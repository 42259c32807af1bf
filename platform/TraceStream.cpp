#include "platform/TraceStream.h"

#include "platform/FileLock.h"
#include "platform/FileOps.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {
constexpr std::size_t kBufferSize = 64 * 1024;
// How much of what precedes the position a refill keeps, so that the short
// steps back of the readers stay inside the buffer.
constexpr long kKeepBehind = 256;

// The line feeds in n bytes. Lines are long (a frame is one): a block search
// finds each end.
std::uint64_t LineFeeds(const char* from, std::size_t n) {
    std::uint64_t feeds = 0;
    const char* const to = from + n;
    for (const char* p = from;
         (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(to - p))));
         ++p)
        ++feeds;
    return feeds;
}
} // namespace

FileHandle TraceStream::OpenLocked(const std::string& path, Env::OpenMode mode) {
    // A rewrite holds its lock for as long as it copies the file: a few
    // seconds at most are waited for it.
    for (int attempt = 0; attempt < 500; ++attempt) {
        const FileHandle fd = FileOps::Open(path, mode);
        if (fd == kNoFile)
            return kNoFile;
        const FileLock::Try lock = FileLock::TryLock(fd, path);
        // A rewrite finished meanwhile: the name is now another file's.
        if (lock != FileLock::Try::kBusy && FileLock::StillNames(fd, path))
            return fd;
        FileOps::Close(fd);
        if (lock != FileLock::Try::kBusy)
            continue;
        Env::Current().SleepMilliseconds(10);
    }
    FileOps::ReportFailure("open", path, "held by another process");
    errno = EWOULDBLOCK;
    return kNoFile;
}

TraceStream::~TraceStream() {
    Close();
}

bool TraceStream::Open(const std::string& path, int mode) {
    Close();
    Env::OpenMode how;
    switch (mode) {
    case kRead:
        how = Env::OpenMode::kRead;
        break;
    case kWriteNew:
    case kWriteAppend:
        // Truncated only once locked: a rewrite running on the file reads
        // it whole.
        how = Env::OpenMode::kReadWrite;
        break;
    case kWriteFresh:
        how = Env::OpenMode::kCreateExclusive;
        break;
    default:
        return false;
    }
    m_Path = path;
    m_Fd = mode == kRead ? FileOps::Open(path, how) : OpenLocked(path, how);
    if (m_Fd != kNoFile && mode == kWriteNew && !Env::Current().Truncate(m_Fd, 0)) {
        FileOps::ReportFailure("truncate", path, errno);
        FileOps::Close(m_Fd);
        m_Fd = kNoFile;
    }
    m_Failed = false;
    m_EndMet = false;
    m_ReadFailed = false;
    if (m_Fd == kNoFile)
        Fail("open");
    m_Pos = 0;
    m_BufStart = 0;
    m_BufLen = 0;
    m_End = -1;
    m_Reserved = 0;
    m_CannotReserve = false;
    ForgetLines();
    m_CountLines = false;
    if (m_Fd != kNoFile && mode != kRead) {
        std::int64_t end = -1;
        m_End = Env::Current().Size(m_Fd, end) ? static_cast<long>(end) : -1;
        if (mode == kWriteAppend && m_End >= 0)
            m_Pos = m_End;
    }
    return m_Fd != kNoFile;
}

void TraceStream::Fail(const char* what) {
    const int error = errno;
    m_Failed = true;
    if (m_Sink != nullptr)
        m_Sink->Failed(FileError{what, m_Path, error, std::string()});
}

void TraceStream::Close() {
    // A file written to can still lose what was written when it is closed
    // (a network file system reports the failed write-back here).
    if (m_Fd != kNoFile)
        GiveBackReserve();
    if (m_Fd != kNoFile && !Env::Current().Close(m_Fd) && errno != EINTR && m_End >= 0 && !m_Failed)
        Fail("close");
    m_Fd = kNoFile;
    m_BufLen = 0;
}

bool TraceStream::Sync() {
    if (m_Fd == kNoFile || m_Failed)
        return false;
    if (FileOps::Sync(m_Fd))
        return true;
    Fail("sync");
    return false;
}

void TraceStream::SeekEnd() {
    if (m_Fd == kNoFile)
        return;
    if (m_End >= 0) {
        m_Pos = m_End;
        return;
    }
    std::int64_t end = 0;
    if (Env::Current().Size(m_Fd, end))
        m_Pos = static_cast<long>(end);
}

int TraceStream::Refill() {
    if (m_Fd == kNoFile) {
        m_EndMet = true;
        return -1;
    }
    if (!m_Buf)
        m_Buf = std::make_unique<char[]>(kBufferSize);
    long start = m_Pos > kKeepBehind ? m_Pos - kKeepBehind : 0;
    if (m_CountLines)
        CountLinesLeaving(start);
    // Reading forward past the buffer: keep only the tail behind the position.
    const long long n = Env::Current().ReadAt(m_Fd, m_Buf.get(), kBufferSize, start);
    if (n <= 0) {
        m_BufLen = 0;
        m_EndMet = true;
        if (n < 0)
            m_ReadFailed = true;
        return -1;
    }
    m_BufStart = start;
    m_BufLen = static_cast<std::size_t>(n);
    if (m_Pos >= m_BufStart + static_cast<long>(m_BufLen)) {
        m_EndMet = true;
        return -1;
    }
    return static_cast<unsigned char>(m_Buf[m_Pos++ - m_BufStart]);
}

void TraceStream::CountLinesLeaving(long nextStart) {
    const long end = m_BufStart + static_cast<long>(m_BufLen);
    if (m_BufLen == 0 || m_LineMark < m_BufStart || m_LineMark >= nextStart)
        return;
    const long upTo = std::min(nextStart, end);
    if (m_LineMark < upTo)
        m_FeedsBefore += LineFeeds(m_Buf.get() + (m_LineMark - m_BufStart),
                                   static_cast<std::size_t>(upTo - m_LineMark));
    m_LineMark = std::max(m_LineMark, upTo);
}

void TraceStream::CountLinesFromFile(long offset) {
    if (m_Fd == kNoFile || m_LineMark >= offset)
        return;
    const auto block = std::make_unique<char[]>(kBufferSize);
    while (m_LineMark < offset) {
        const std::size_t want =
            static_cast<std::size_t>(std::min(offset - m_LineMark, static_cast<long>(kBufferSize)));
        const long long n = Env::Current().ReadAt(m_Fd, block.get(), want, m_LineMark);
        if (n <= 0)
            break;
        m_FeedsBefore += LineFeeds(block.get(), static_cast<std::size_t>(n));
        m_LineMark += n;
    }
}

void TraceStream::ForgetLines() {
    m_LineMark = 0;
    m_FeedsBefore = 0;
    m_LineAsked = -1;
}

std::uint64_t TraceStream::LineAt(long offset) {
    if (m_Fd == kNoFile)
        return 0;
    if (offset == m_LineAsked)
        return m_LineOfAsked;
    m_CountLines = true;
    const long end = m_BufStart + static_cast<long>(m_BufLen);
    const auto held = [&](long at) { return m_BufLen != 0 && at >= m_BufStart && at <= end; };
    if (held(offset) && held(m_LineMark)) {
        if (offset >= m_LineMark)
            m_FeedsBefore += LineFeeds(m_Buf.get() + (m_LineMark - m_BufStart),
                                       static_cast<std::size_t>(offset - m_LineMark));
        else
            m_FeedsBefore -= LineFeeds(m_Buf.get() + (offset - m_BufStart),
                                       static_cast<std::size_t>(m_LineMark - offset));
        m_LineMark = offset;
    } else {
        if (offset < m_LineMark)
            ForgetLines();
        CountLinesFromFile(offset);
    }
    m_LineAsked = offset;
    m_LineOfAsked = m_FeedsBefore + 1;
    return m_LineOfAsked;
}

template <class Find> bool TraceStream::AppendUntilFound(std::string& out, Find find) {
    for (;;) {
        if (m_Pos < m_BufStart || m_Pos >= m_BufStart + static_cast<long>(m_BufLen)) {
            if (Refill() < 0)
                return false;
            --m_Pos; // Refill took the byte: put it back, it is scanned below
        }
        const char* begin = m_Buf.get() + (m_Pos - m_BufStart);
        const char* end = m_Buf.get() + m_BufLen;
        const char* upTo = find(begin, end);
        out.append(begin, static_cast<std::size_t>(upTo - begin));
        m_Pos += upTo - begin;
        if (upTo != end)
            return true;
    }
}

bool TraceStream::AppendUntilPast(char stop, std::string& out) {
    return AppendUntilFound(out, [stop](const char* begin, const char* end) {
        const void* hit = std::memchr(begin, stop, static_cast<std::size_t>(end - begin));
        return hit ? static_cast<const char*>(hit) : end;
    });
}

bool TraceStream::AppendUntilBlankOrPast(char stop, std::string& out) {
    return AppendUntilFound(
        out, [stop](const char* begin, const char* end) { return FindBlankOr(stop, begin, end); });
}

bool TraceStream::CopyFrom(TraceStream& source) {
    if (m_Fd == kNoFile || m_Failed || source.m_Fd == kNoFile)
        return false;
    std::int64_t end = 0;
    if (!Env::Current().Size(source.m_Fd, end)) {
        Fail("write");
        return false;
    }
    const long size =
        static_cast<long>(end) > source.m_Pos ? static_cast<long>(end) - source.m_Pos : 0;
    if (size == 0)
        return true;
    if (!FileOps::CopyRangeAt(source.m_Fd, source.m_Pos, m_Fd, m_Pos,
                              static_cast<std::size_t>(size))) {
        Fail("write");
        return false;
    }
    if (m_Pos < m_LineMark || m_Pos <= m_LineAsked)
        ForgetLines();
    m_BufLen = 0;
    m_Pos += size;
    if (m_End >= 0 && m_Pos > m_End)
        m_End = m_Pos;
    source.m_Pos += size;
    return true;
}

std::size_t TraceStream::Read(char* buffer, std::size_t size) {
    if (m_Fd == kNoFile)
        return 0;
    std::size_t done = 0;
    while (done < size) {
        const long long n = Env::Current().ReadAt(m_Fd, buffer + done, size - done, m_Pos);
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
        m_Pos += n;
    }
    return done;
}

namespace {
// Room reserved at a time: one more system call every so many bytes written,
// so that the writes of the elements in between cost less.
constexpr long kReserveStep = 8L << 20;
} // namespace

void TraceStream::ReserveAhead(long upTo) {
    if (m_CannotReserve || upTo <= m_Reserved)
        return;
    const long from = std::max(m_Reserved, m_End);
    const long length = upTo - from + kReserveStep;
    // A file system without reservation writes as before; a full disk is
    // reported by the write itself.
    if (!Env::Current().Reserve(m_Fd, from, length)) {
        m_CannotReserve = true;
        return;
    }
    m_Reserved = from + length;
}

void TraceStream::GiveBackReserve() {
    // Cutting the file at its own size (as the system knows it: nothing is
    // ever cut) releases the blocks past it.
    std::int64_t size = 0;
    if (m_Reserved > 0 && Env::Current().Size(m_Fd, size) && size < m_Reserved &&
        !Env::Current().Truncate(m_Fd, size))
        FileOps::ReportFailure("truncate", m_Path, errno);
    m_Reserved = 0;
}

bool TraceStream::Write(std::string_view text) {
    if (m_Fd == kNoFile || m_Failed)
        return false;
    if (text.empty())
        return true;
    if constexpr (kTextModeCrLf) {
        if (text.find('\n') != std::string_view::npos) {
            m_TextMode.clear();
            for (const char c : text) {
                if (c == '\n')
                    m_TextMode.push_back('\r');
                m_TextMode.push_back(c);
            }
            return WriteBytes(m_TextMode);
        }
    }
    return WriteBytes(text);
}

bool TraceStream::WriteBytes(std::string_view text) {
    long end = m_Pos + static_cast<long>(text.size());
    if (m_End >= 0 && end > m_End)
        ReserveAhead(end);
    if (!FileOps::WriteAllAt(m_Fd, text.data(), text.size(), m_Pos)) {
        Fail("write");
        return false;
    }
    // Lines counted past a rewritten byte are counted again.
    if (m_Pos < m_LineMark || m_Pos <= m_LineAsked)
        ForgetLines();
    // What the buffer held of the rewritten range is stale now.
    if (m_BufLen != 0 && m_Pos < m_BufStart + static_cast<long>(m_BufLen) && end > m_BufStart)
        m_BufLen = 0;
    m_Pos = end;
    if (m_End >= 0 && m_Pos > m_End)
        m_End = m_Pos;
    return true;
}
