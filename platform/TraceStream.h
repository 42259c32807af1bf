// The stream under a trace file: one file, one position for reading and
// writing, like a bidirectional file stream. Reading goes through a buffer in
// which a short step back costs nothing; every write goes straight to the file,
// so nothing written is ever held back in the process. Text is written in the
// platform's text mode: on Windows each line feed goes to the file as CR LF,
// and every position (Tell, Seek, a block's remembered offset) counts bytes of
// the file.
#pragma once

#include "platform/Env.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

class FileErrorSink;

class TraceStream {
public:
    // Open modes, as the trace callers number them.
    enum Mode {
        kRead = 1,        // read an existing file
        kWriteNew = 2,    // create or truncate, then write
        kWriteFresh = 3,  // create, then write; a file already there is refused, kept
        kWriteAppend = 6, // keep the content (create when missing), position at its end
    };
    // A file opened for writing is held under an exclusive advisory lock
    // (FileLock::TryLock) until it is closed, so that no other process
    // rewrites it meanwhile; a file another process holds is waited for a
    // little, then refused. A link in its place is refused, never followed.

    TraceStream() = default;
    ~TraceStream();
    TraceStream(const TraceStream&) = delete;
    TraceStream& operator=(const TraceStream&) = delete;

    bool Open(const std::string& path, int mode);
    // Reports every later failure to open, write or close the file to sink
    // (a FileError whose Message() reads "cannot write <path>: <reason>");
    // null reports nothing. The sink must outlive the stream.
    void SetFailureSink(FileErrorSink* sink) { m_Sink = sink; }
    void Close();
    // What was written reaches the disk before this returns; false (and the
    // stream no longer good, the failure reported) when it cannot.
    bool Sync();
    // The open file (kNoFile when closed), for locks and checks.
    FileHandle Descriptor() const { return m_Fd; }
    // Usable: open, and no write has failed.
    bool IsGood() const { return m_Fd != kNoFile && !m_Failed; }

    // The next byte (0 to 255) or -1 at the end of the file.
    int Get() {
        // One comparison: a position before the buffer is far past it unsigned.
        const std::size_t at = static_cast<std::size_t>(m_Pos - m_BufStart);
        if (at < m_BufLen) {
            ++m_Pos;
            return static_cast<unsigned char>(m_Buf[at]);
        }
        return Refill();
    }
    // Steps back n bytes; a step past the start of the file stops at the start.
    void Back(long n) { m_Pos = n >= m_Pos ? 0 : m_Pos - n; }
    long Tell() const { return m_Pos; }
    void Seek(long pos) { m_Pos = pos < 0 ? 0 : pos; }
    void SeekEnd();

    // Appends the bytes from the position up to the next byte `stop` (not taken)
    // or to the end of the file; the position then stands on `stop`. True when
    // `stop` was found. The same as taking Get() byte by byte, in blocks.
    bool AppendUntil(char stop, std::string& out) {
        // Inline when the buffer holds the whole run: most runs are short.
        const std::string_view held = Ahead();
        const std::size_t at = held.find(stop);
        if (at == std::string_view::npos)
            return AppendUntilPast(stop, out);
        out.append(held.data(), at);
        m_Pos += static_cast<long>(at);
        return true;
    }
    // The same, up to the next blank (space, tab, carriage return, line feed)
    // or byte `stop`: a tag's name or a word, scanned in the buffer.
    bool AppendUntilBlankOr(char stop, std::string& out) {
        const std::string_view held = Ahead();
        const char* const end = held.data() + held.size();
        const char* const at = FindBlankOr(stop, held.data(), end);
        if (at == end)
            return AppendUntilBlankOrPast(stop, out);
        out.append(held.data(), static_cast<std::size_t>(at - held.data()));
        m_Pos += at - held.data();
        return true;
    }

    // Consumes text when the bytes at the position, as the buffer holds them,
    // are text; false, with nothing consumed, when they differ or when the
    // buffer does not hold that many bytes (a reader then reads them one by
    // one). A reader's quick test of the text it expects.
    [[gnu::always_inline]] bool TakeIf(std::string_view text) {
        const std::string_view held = Ahead();
        if (held.size() < text.size() || std::memcmp(held.data(), text.data(), text.size()) != 0)
            return false;
        m_Pos += static_cast<long>(text.size());
        return true;
    }

    // Copies everything from source's position to its end to this stream's
    // position, inside the kernel where it can; both positions move past the
    // copy. False (and this stream no longer good) when the copy fails.
    bool CopyFrom(TraceStream& source);

    // Whether a read met the end of the file (or a read error) since the last
    // call; clears the flag. A reader tells a complete element from one cut by
    // the end of the file with it.
    bool TakeEndMet() {
        const bool met = m_EndMet;
        m_EndMet = false;
        return met;
    }
    // Whether a read failed for another reason than the end of the file.
    bool ReadFailed() const { return m_ReadFailed; }

    // The line (from 1) of the byte at offset: one more than the line feeds
    // before it. The stream counts them in its buffer as the bytes pass, so a
    // reader asking for offsets near its position, in increasing order, costs
    // one count of each byte and no second read. An offset the buffer no longer
    // holds is counted from the file, forward from the last offset asked or
    // from the top. The offset asked last is remembered. 0 when not open.
    std::uint64_t LineAt(long offset);

    // Reads up to size bytes at the position; returns how many were read.
    std::size_t Read(char* buffer, std::size_t size);
    // Writes at the position and moves past the text. False (and the stream no
    // longer good) when the write fails.
    bool Write(std::string_view text);

private:
    // Opens path for writing under its lock; kNoFile when it cannot.
    static FileHandle OpenLocked(const std::string& path, Env::OpenMode mode);
    // Writes text at the position as it goes to the file; false on failure.
    bool WriteBytes(std::string_view bytes);
    int Refill();
    // Before the buffer is refilled from nextStart: counts its line feeds
    // from the line mark up to there, so that no byte between is lost.
    void CountLinesLeaving(long nextStart);
    // Forgets every line counted: the next count starts from the top.
    void ForgetLines();
    // Counts the line feeds of the file from the line mark to offset.
    void CountLinesFromFile(long offset);
    // AppendUntil and AppendUntilBlankOr: `find` gives where in a buffered
    // run [begin, end) the scan stops (end when it goes on past the run).
    template <class Find> bool AppendUntilFound(std::string& out, Find find);
    // AppendUntil and AppendUntilBlankOr for a run that goes on past the buffer.
    bool AppendUntilPast(char stop, std::string& out);
    bool AppendUntilBlankOrPast(char stop, std::string& out);
    // The first blank or `stop` in [begin, end), or end.
    static const char* FindBlankOr(char stop, const char* begin, const char* end) {
        for (const char* p = begin; p != end; ++p)
            if (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == stop)
                return p;
        return end;
    }
    // The bytes the buffer holds from the position on (none when it holds no
    // byte there; nothing is read).
    std::string_view Ahead() const {
        const std::size_t at = static_cast<std::size_t>(m_Pos - m_BufStart); // as in Get
        if (at >= m_BufLen)
            return std::string_view();
        return std::string_view(m_Buf.get() + at, m_BufLen - at);
    }
    // Marks the stream failed and reports the failure of `what` with errno.
    void Fail(const char* what);

    FileHandle m_Fd = kNoFile;
    bool m_Failed = false;
    std::string m_Path;
    FileErrorSink* m_Sink = nullptr;
    // The text with CR LF line ends, in text mode on Windows.
    std::string m_TextMode;
    bool m_EndMet = false;
    bool m_ReadFailed = false;
    // A stream opened for writing is the file's only writer: it knows where the
    // file ends without asking the system at every write. -1 for reading.
    long m_End = -1;
    // Room reserved for the file ahead of its end, up to this offset (the
    // file's size does not change): a write into reserved room finds its
    // blocks already there. Given back beyond the end when the file closes.
    void ReserveAhead(long upTo);
    void GiveBackReserve();
    long m_Reserved = 0;
    bool m_CannotReserve = false;
    long m_Pos = 0;
    std::unique_ptr<char[]> m_Buf;
    long m_BufStart = 0;
    std::size_t m_BufLen = 0;
    // Line counting, on from the first LineAt: the line feeds before
    // m_LineMark, and the last offset asked with its line.
    bool m_CountLines = false;
    long m_LineMark = 0;
    std::uint64_t m_FeedsBefore = 0;
    long m_LineAsked = -1;
    std::uint64_t m_LineOfAsked = 0;
};
