/*
 * Reads a file in chunks, feeding each to SHA-256 and adding up the size, so that memory use does
 * not grow with the file.
 */
#include "ContentHash.h"

#include <nettle/sha2.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace sesmark::archive {

namespace {
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
} // namespace

bool ContentHash::Compute(const std::string& path, std::string& error) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        error = std::strerror(errno);
        return false;
    }
    sha256_ctx ctx;
    sha256_init(&ctx);
    std::vector<unsigned char> buffer(1 << 16);
    std::int64_t size = 0;
    for (;;) {
        const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), file.get());
        if (n > 0) {
            sha256_update(&ctx, n, buffer.data());
            size += static_cast<std::int64_t>(n);
        }
        // A short read means either the end or an error, and ferror tells which. A file of exactly
        // 65536 bytes takes a second read, which returns 0.
        if (n < buffer.size()) {
            if (std::ferror(file.get())) {
                error = std::strerror(errno);
                return false;
            }
            break;
        }
    }
    unsigned char digest[SHA256_DIGEST_SIZE];
    sha256_digest(&ctx, sizeof digest, digest);
    static const char kHex[] = "0123456789abcdef";
    // The members change only from here on, so a failed call leaves the earlier result as it was.
    m_Hex.clear();
    for (unsigned char b : digest) {
        // High half first: the byte 0xAF becomes "af".
        m_Hex += kHex[b >> 4];
        m_Hex += kHex[b & 15];
    }
    m_Size = size;
    return true;
}

} // namespace sesmark::archive
