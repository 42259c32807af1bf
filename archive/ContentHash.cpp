/*
 * Opens a file, makes sure it is a regular one, and streams it through SHA-256 in pieces of 64
 * KiB. Size and digest are stored only after the last read, the modification time before the
 * first, so the three belong together only when Compute returned true.
 */
#include "ContentHash.h"

#include <nettle/sha2.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

namespace sesmark::archive {

namespace {
// Holds the descriptor through a heap int, so that each return after the open closes it.
struct FileCloser {
    void operator()(int* fd) const {
        ::close(*fd);
        delete fd;
    }
};
} // namespace

bool ContentHash::Compute(const std::string& path, std::string& error) {
    // Opened without waiting (a FIFO would wait for a writer), then checked to
    // be a regular file, as the readers do.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    std::unique_ptr<int, FileCloser> file(new int(fd));
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = std::strerror(errno);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        error = "a directory, not a trace file";
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = "not a regular file (a FIFO, a device or a socket), not a trace file";
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::tm tm{};
    gmtime_r(&st.st_mtime, &tm);
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%S", &tm);
    m_ModifiedUtc = when;
    sha256_ctx ctx;
    sha256_init(&ctx);
    std::vector<unsigned char> buffer(1 << 16);
    std::int64_t size = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        // A signal interrupted the read before any byte came; it is simply repeated.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = std::strerror(errno);
            return false;
        }
        if (n == 0)
            break;
        sha256_update(&ctx, static_cast<std::size_t>(n), buffer.data());
        // Counts the bytes hashed instead of taking st_size, so size and digest agree even if the
        // file grows meanwhile.
        size += n;
    }
    unsigned char digest[SHA256_DIGEST_SIZE];
    sha256_digest(&ctx, sizeof digest, digest);
    static const char kHex[] = "0123456789abcdef";
    m_Hex.clear();
    // High half first: the byte 0xA5 becomes "a5".
    for (unsigned char b : digest) {
        m_Hex += kHex[b >> 4];
        m_Hex += kHex[b & 15];
    }
    m_Size = size;
    return true;
}

} // namespace sesmark::archive
