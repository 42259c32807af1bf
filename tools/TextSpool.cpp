/*
 * Buffers a stream's output in a fixed block, which Drain passes to Spill; Spill collects it in a
 * string and moves to a temporary file once the string would grow past its limit. CopyTo drains
 * what is left and reads everything back in order, weaving in the caller's insertions at the
 * marked offsets. The first write error is kept and makes every later Spill fail, so a failure
 * during writing surfaces at the latest in CopyTo.
 */
#include "TextSpool.h"

#include "Common.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace cli {

namespace {

constexpr std::size_t kBlock = 1 << 16;

// An unnamed file of the temporary directory, open for reading and writing;
// -1 with errno set when none can be made.
int OpenUnnamedTemporary() {
    std::error_code ec;
    const std::string dir = fs::temp_directory_path(ec).string();
    if (ec) {
        errno = ec.value();
        return -1;
    }
    const int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0)
        return fd;
    // A file system without unnamed files: a named one, unlinked at once.
    std::string pattern = (fs::path(dir) / "sesmark-spool-XXXXXX").string();
    // mkostemp fills in the X's in place, so pattern then holds the real name for unlink. The open
    // descriptor keeps the file usable without a name.
    const int named = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (named >= 0)
        ::unlink(pattern.c_str());
    return named;
}

// write may take fewer bytes than asked or be interrupted by a signal, hence the loop. A result of
// 0 counts as failure, so that it cannot loop forever.
bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

TextSpool::Buffer::Buffer() : m_Block(std::make_unique<char[]>(kBlock)) {
    setp(m_Block.get(), m_Block.get() + kBlock);
}

TextSpool::Buffer::~Buffer() {
    if (m_Fd >= 0)
        ::close(m_Fd);
}

bool TextSpool::Buffer::Spill(const char* data, std::size_t size) {
    if (m_Error != 0)
        return false;
    // The limit itself still fits: 16 full blocks of 65536 bytes make exactly 1 MiB and stay in
    // memory, and the next byte spilled opens the file.
    if (m_Fd < 0 && m_Memory.size() + size <= kInMemory) {
        m_Memory.append(data, size);
        return true;
    }
    if (m_Fd < 0) {
        m_Fd = OpenUnnamedTemporary();
        // The text held so far goes to the file before the new data, which keeps the order.
        if (m_Fd < 0 || !WriteAll(m_Fd, m_Memory.data(), m_Memory.size())) {
            m_Error = errno != 0 ? errno : EIO;
            return false;
        }
        // Swapped with an empty string to release the memory; clear() may keep the capacity.
        std::string().swap(m_Memory);
    }
    if (!WriteAll(m_Fd, data, size)) {
        m_Error = errno != 0 ? errno : EIO;
        return false;
    }
    return true;
}

// Adding n to m_Drained while setp empties the block leaves Size() unchanged by a drain.
bool TextSpool::Buffer::Drain() {
    const std::size_t n = static_cast<std::size_t>(pptr() - pbase());
    const bool ok = n == 0 || Spill(pbase(), n);
    m_Drained += n;
    setp(m_Block.get(), m_Block.get() + kBlock);
    return ok;
}

TextSpool::Buffer::int_type TextSpool::Buffer::overflow(int_type c) {
    if (!Drain())
        return traits_type::eof();
    // An eof argument asks just for the drain. Otherwise c fits, as the block is empty now.
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

std::streamsize TextSpool::Buffer::xsputn(const char* s, std::streamsize n) {
    if (n > epptr() - pptr()) {
        if (!Drain())
            return 0;
        // A write of a block or more skips the block: 70000 bytes go straight to Spill, while
        // 60000 are copied into the emptied block. Draining first keeps earlier text ahead of it.
        if (n >= static_cast<std::streamsize>(kBlock)) {
            m_Drained += static_cast<std::uint64_t>(n);
            return Spill(s, static_cast<std::size_t>(n)) ? n : 0;
        }
    }
    std::memcpy(pptr(), s, static_cast<std::size_t>(n));
    pbump(static_cast<int>(n));
    return n;
}

bool TextSpool::Buffer::ForEachPiece(const std::function<void(const char*, std::size_t)>& piece) {
    if (!Drain())
        return false;
    if (m_Fd < 0) {
        piece(m_Memory.data(), m_Memory.size());
        return true;
    }
    // The block is free again: it carries the file back.
    char* block = m_Block.get();
    for (off_t at = 0;;) {
        // pread leaves the file's own offset at the end, so reading back does not disturb where
        // later writes go.
        const ssize_t n = ::pread(m_Fd, block, kBlock, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            m_Error = errno;
            return false;
        }
        if (n == 0)
            return true;
        piece(block, static_cast<std::size_t>(n));
        at += n;
    }
}

// The base is constructed before m_Buffer exists, so it starts with no buffer; rdbuf then attaches
// it and clears the badbit that a null buffer sets.
TextSpool::TextSpool() : std::ostream(nullptr) {
    rdbuf(&m_Buffer);
}

TextSpool::~TextSpool() = default;

void TextSpool::CopyTo(std::ostream& out, const std::vector<std::uint64_t>& marks,
                       const std::function<void(std::size_t)>& insert) {
    std::size_t mark = 0;
    std::uint64_t at = 0; // offset of the piece's first byte
    const bool read = good() && m_Buffer.ForEachPiece([&](const char* data, std::size_t size) {
        std::size_t done = 0;
        // A mark equal to the end of this piece waits for the next one, where the cut is 0. With
        // pieces of 65536 bytes, mark 65540 falls in the second piece at cut 4. Equal marks are
        // inserted one after another with nothing between them.
        while (mark < marks.size() && marks[mark] < at + size) {
            const std::size_t cut = static_cast<std::size_t>(marks[mark] - at);
            out.write(data + done, static_cast<std::streamsize>(cut - done));
            insert(mark++);
            done = cut;
        }
        out.write(data + done, static_cast<std::streamsize>(size - done));
        at += size;
    });
    // A stream already failed is not read at all; EIO stands in when the buffer holds no error
    // number.
    if (!read)
        throw CliError(kExitRefused,
                       std::string("temporary file: ") +
                           std::strerror(m_Buffer.Error() != 0 ? m_Buffer.Error() : EIO));
    for (; mark < marks.size(); ++mark)
        insert(mark); // marks at the very end
}

} // namespace cli
