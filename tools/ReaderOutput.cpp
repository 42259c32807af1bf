/*
 * Finds the trace file a command is to read, turns trace dates into ISO form, and sees output
 * through to standard output. TraceTarget resolves a name to a path, first copying standard input
 * to a temporary file, and throws CliError when that fails. BlockStream gathers small writes and
 * records a failed one in the state of its target stream. FinishStandardOutput reads that state,
 * so it has to run after the block stream is destroyed.
 */
#include "ReaderOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace cli {

namespace {
constexpr std::size_t kStreamBlock = 1 << 16;
} // namespace

BlockStream::Buffer::Buffer(std::ostream& target)
    : m_Target(target), m_Block(std::make_unique<char[]>(kStreamBlock)) {
    // The put area is the whole block. No byte is held back for overflow, which empties the block
    // before storing its character.
    setp(m_Block.get(), m_Block.get() + kStreamBlock);
}

bool BlockStream::Buffer::Drain() {
    // The bytes go straight to the target's buffer, past the stream's own checks, so badbit has to
    // be set by hand. The block is reset even after a failure: the bytes are dropped and the error
    // stays in the target's state.
    const std::streamsize n = pptr() - pbase();
    if (n > 0 && m_Target.rdbuf()->sputn(pbase(), n) != n)
        m_Target.setstate(std::ios::badbit);
    setp(m_Block.get(), m_Block.get() + kStreamBlock);
    return m_Target.good();
}

int BlockStream::Buffer::sync() {
    if (!Drain())
        return -1;
    // The target is flushed only after the block has been handed over, or the flush would miss
    // those bytes.
    if (m_Target.rdbuf()->pubsync() != 0) {
        m_Target.setstate(std::ios::badbit);
        return -1;
    }
    return 0;
}

BlockStream::Buffer::int_type BlockStream::Buffer::overflow(int_type c) {
    if (!Drain())
        return traits_type::eof();
    // Called with eof, this only empties the block; not_eof then turns the eof into another value,
    // because returning eof would mean failure.
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

std::streamsize BlockStream::Buffer::xsputn(const char* s, std::streamsize n) {
    // With 100 bytes of room, 300 bytes drain the block and are copied into the empty one; 70000
    // bytes go directly to the target. Draining first keeps the bytes in order.
    if (n > epptr() - pptr()) {
        if (!Drain())
            return 0;
        if (n >= static_cast<std::streamsize>(kStreamBlock)) {
            const std::streamsize written = m_Target.rdbuf()->sputn(s, n);
            if (written != n)
                m_Target.setstate(std::ios::badbit);
            return written;
        }
    }
    // The text fits here: either there was room, or the block is empty and n is below 65536. That
    // also keeps the cast to int in range.
    std::memcpy(pptr(), s, static_cast<std::size_t>(n));
    pbump(static_cast<int>(n));
    return n;
}

BlockStream::BlockStream(std::ostream& target) : std::ostream(nullptr), m_Buffer(target) {
    // The base class is built before m_Buffer, so it starts with no buffer. Setting one here also
    // clears the error state that the null buffer caused.
    rdbuf(&m_Buffer);
}

BlockStream::~BlockStream() {
    // The result is not needed: a failure is left in the target's state.
    m_Buffer.pubsync();
}

namespace {
// Reads an unsigned decimal field of at most maxDigits digits; false when absent.
bool Field(const std::string& text, std::size_t& at, int maxDigits, int& value) {
    int digits = 0;
    value = 0;
    // Stops at maxDigits and leaves further digits unread, so "123/" read with two digits fails at
    // the following Expect.
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < maxDigits) {
        value = value * 10 + (text[at] - '0');
        ++at;
        ++digits;
    }
    return digits > 0;
}
// A value of at most `digits` digits, zero-padded to that many.
void AppendDigits(std::string& out, int value, int digits) {
    // Room for four digits, the most a caller may ask for. Filled from the right: 5 with two
    // digits gives "05".
    char text[4];
    for (int i = digits - 1; i >= 0; --i, value /= 10)
        text[i] = static_cast<char>('0' + value % 10);
    out.append(text, static_cast<std::size_t>(digits));
}
bool Expect(const std::string& text, std::size_t& at, char c) {
    if (at < text.size() && text[at] == c) {
        ++at;
        return true;
    }
    return false;
}
} // namespace

std::string IsoDateTime(const std::string& text) {
    std::size_t at = 0;
    while (at < text.size() && text[at] == ' ')
        ++at;
    int day, month, year, hour, minute, second;
    if (!Field(text, at, 2, day) || !Expect(text, at, '/') || !Field(text, at, 2, month) ||
        !Expect(text, at, '/') || !Field(text, at, 4, year))
        return std::string();
    // The lower bound on the year refuses short ones: "24/12/26" gives "".
    if (day < 1 || day > 31 || month < 1 || month > 12 || year < 1000)
        return std::string();
    // Fields read are below 10^digits and in range: no sign, no overflow.
    std::string iso;
    iso.reserve(19);
    AppendDigits(iso, year, 4);
    iso += '-';
    AppendDigits(iso, month, 2);
    iso += '-';
    AppendDigits(iso, day, 2);
    // The time is optional and read with its own cursor. If it does not parse, `at` stays behind
    // the date, and the leftover text makes the last check return "": "24/12/2026 25:0:0" is
    // refused, "24/12/2026" gives "2026-12-24". A second of 60 passes, as in a leap second.
    std::size_t rest = at;
    if (Expect(text, rest, ' ') && Field(text, rest, 2, hour) && Expect(text, rest, ':') &&
        Field(text, rest, 2, minute) && Expect(text, rest, ':') && Field(text, rest, 2, second) &&
        hour < 24 && minute < 60 && second < 61) {
        at = rest;
        iso += 'T';
        AppendDigits(iso, hour, 2);
        iso += ':';
        AppendDigits(iso, minute, 2);
        iso += ':';
        AppendDigits(iso, second, 2);
    }
    while (at < text.size() && text[at] == ' ')
        ++at;
    return at == text.size() ? iso : std::string();
}

std::string MemoFileName(int slot) {
    return slot == 0 ? "traceta.xml" : "traceS" + std::to_string(slot) + ".xml";
}

bool IsSlotText(const std::string& text) {
    // Nine digits at most, so the number fits an int. A file whose name is all digits needs a path
    // such as "./12" to be read as a file.
    return !text.empty() && text.size() < 10 &&
           text.find_first_not_of("0123456789") == std::string::npos;
}

void SpoolStandardInput(const std::string& path) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr)
        throw CliError(kExitRefused, path + ": " + std::strerror(errno));
    std::unique_ptr<char[]> buffer = std::make_unique<char[]>(1 << 16);
    bool failed = false;
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, buffer.get(), 1 << 16);
        // A signal interrupted the read before any data came; it is simply tried again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            failed = true;
            break;
        }
        if (n == 0)
            break;
        if (std::fwrite(buffer.get(), 1, static_cast<std::size_t>(n), out) !=
            static_cast<std::size_t>(n)) {
            failed = true;
            break;
        }
    }
    // Saved before fclose, which may change errno.
    const int error = errno;
    // fclose writes out what stdio still holds, so a full disk may show only here.
    if (std::fclose(out) != 0)
        failed = true;
    if (failed)
        throw CliError(kExitRefused, std::string("standard input: ") + std::strerror(error));
}

TraceTarget::TraceTarget(const std::string& target, const std::string& toolDir) {
    if (target == "-") {
        // ReportFile tells standard input from a file by this pointer being set.
        m_Spool = std::make_unique<TempDirectory>("sesmark-stdin-");
        m_Path = (m_Spool->Path() / "stdin.xml").string();
        m_Title = "standard input";
        SpoolStandardInput(m_Path);
        return;
    }
    if (IsSlotText(target)) {
        const int slot = ParseSlot(target);
        if (toolDir.empty())
            throw CliError(kExitBadInput, "memo slot " + std::to_string(slot) +
                                              ": no tool directory to hold memo slots");
        m_Path = ReadToolPaths(toolDir).m_Memo + MemoFileName(slot);
        m_Title = "memo slot " + std::to_string(slot);
        std::error_code ec;
        if (!fs::is_regular_file(m_Path, ec))
            throw CliError(kExitRefused,
                           "memo slot " + std::to_string(slot) + ": no trace (" + m_Path + ")");
        return;
    }
    m_Path = target;
    m_Title = target;
    RequireTraceFile(m_Path, target);
}

TraceTarget::~TraceTarget() = default;

void RequireTrace(const sesmark::Entry& first, const std::string& name) {
    // Other kinds of problem pass, so a trace with lesser faults is still accepted.
    if (first.kind != sesmark::EntryKind::Problem)
        return;
    if (first.problem.kind == sesmark::ProblemKind::NotATrace)
        throw CliError(kExitBadInput, name + ": not a trace (" + first.problem.message + ")");
    if (first.problem.kind == sesmark::ProblemKind::Unreadable)
        throw CliError(kExitRefused, name + ": " + first.problem.message);
}

void RequireTraceAt(const std::string& path, const std::string& shown) {
    RequireTraceFile(path, shown);
    sesmark::TraceReader probe(path);
    sesmark::Entry first;
    // A reader that yields no entry at all also passes.
    if (probe.Next(first))
        RequireTrace(first, shown);
}

void WidenOutputPipe() {
    struct stat out {};
    // The result is ignored because a refusal leaves the pipe as it was.
    if (::fstat(STDOUT_FILENO, &out) == 0 && S_ISFIFO(out.st_mode))
        (void)::fcntl(STDOUT_FILENO, F_SETPIPE_SZ, 1 << 20);
}

void FinishStandardOutput() {
    // A block stream may have met the failure already: its errno is kept.
    const bool wasBad = !std::cout.good();
    const int earlier = errno;
    if (!wasBad) {
        // Cleared so that an old errno is not taken for the cause of a failing flush.
        errno = 0;
        std::cout.flush();
    }
    int error = wasBad ? earlier : errno;
    // Both layers are flushed, since std::cout normally writes through C's stdout.
    if (std::cout.good() && std::fflush(stdout) == 0)
        return;
    if (error == 0)
        error = errno;
    if (error == EPIPE)
        return; // the reader went away: nothing left to say
    throw CliError(kExitRefused, std::string("write error on standard output: ") +
                                     (error != 0 ? std::strerror(error) : "output failed"));
}

} // namespace cli
