// Size and SHA-256 of a file's content: what tells an unchanged trace from a
// changed one when it is added to the archive again.
#pragma once

#include <cstdint>
#include <string>

namespace sesmark::archive {

class ContentHash {
public:
    // Reads the whole file; false with `error` set when it cannot be read or
    // is no regular file (a FIFO, a device, a socket, also through a link:
    // refused at once, never waited on).
    bool Compute(const std::string& path, std::string& error);
    std::int64_t Size() const { return m_Size; }
    const std::string& Hex() const { return m_Hex; } // 64 lower-case hex digits
    // The file's modification time, ISO 8601 UTC.
    const std::string& ModifiedUtc() const { return m_ModifiedUtc; }

private:
    std::int64_t m_Size = 0;
    std::string m_Hex;
    std::string m_ModifiedUtc;
};

} // namespace sesmark::archive
