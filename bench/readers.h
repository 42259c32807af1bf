// The readers the benchmark sets side by side. Each walks one whole trace file,
// touches every attribute value and every text, and returns one checksum over
// that content (Touch below, the same for every reader), so that no reader can
// skip work another does and the driver can check that they all saw the same.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// The checksum's one rule: the sum of every byte above the space. Whitespace
// counts nothing, so that readers which keep, fold or drop whitespace-only
// text, and those that hand text over in pieces, still agree.
inline void Touch(const char* p, std::size_t n, std::uint64_t& sum) {
    // Summed in pieces small enough for a 32-bit sum, which the compiler turns
    // into vector code: the checksum's cost is the same small one for every
    // reader.
    constexpr std::size_t kPiece = 1 << 16;
    for (std::size_t start = 0; start < n; start += kPiece) {
        const std::size_t end = std::min(n, start + kPiece);
        std::uint32_t s = 0;
        for (std::size_t i = start; i < end; ++i) {
            const unsigned char c = static_cast<unsigned char>(p[i]);
            s += c > ' ' ? c : 0;
        }
        sum += s;
    }
}
inline void Touch(const char* p, std::uint64_t& sum) {
    Touch(p, std::strlen(p), sum);
}

// Through the library's host interface: Print of memo slot `slot` from the
// tool directory, then GetInfoDiag to the end and Play of every row of every
// measured-parameter card. The host interface reaches a card's type and its
// parameter values (a list's entries joined, each followed by '#'), not the
// rest of the file: its checksum is that of HostView below.
std::uint64_t ReadWithHostInterface(const std::string& toolDir, int slot);
// What the host interface shows of a file, computed from a pugixml tree (an
// untimed check of the host interface's checksum).
std::uint64_t HostView(const std::string& path);

// The library's reader interface (sesmark::TraceReader): every entry, every
// text it holds. A frame's line is an ATTRIBUT named COMTRAME, a command's and
// a card's number their NAME attribute: those are touched as the file holds
// them.
std::uint64_t ReadWithTraceReader(const std::string& path);

// libxml2's streaming xmlTextReader.
std::uint64_t ReadWithLibxml2Reader(const std::string& path);
// libxml2's SAX2 push parser, fed in 64 KiB blocks.
std::uint64_t ReadWithLibxml2Sax(const std::string& path);
// expat with element and character-data handlers, fed in 64 KiB blocks.
std::uint64_t ReadWithExpat(const std::string& path);
// pugixml: load_file with its defaults (the declared encoding transcoded),
// the tree then walked.
std::uint64_t ReadWithPugixml(const std::string& path);
// pugixml parsing a buffer in place, without transcoding, the tree then walked.
std::uint64_t ReadWithPugixmlInPlace(const std::string& path);
// A plain memchr pass for '<' over the file read in 64 KiB blocks: what
// reading costs before any parsing. Returns the count of '<'.
std::uint64_t ReadWithMemchr(const std::string& path);
