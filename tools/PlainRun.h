// Finding the end of a run of bytes that an escaper copies unchanged:
// printable ASCII (0x20 to 0x7e) other than a few bytes of its own. Sixteen
// bytes are tested at a time where the processor has SSE2 (every x86-64), eight
// otherwise; the frames that make most of a trace are such runs.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace cli {

namespace plain_run {
constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
// A high bit in each byte of v that is zero (exact for the lowest such byte,
// which is all a "none" test needs).
constexpr std::uint64_t ZeroBytes(std::uint64_t v) {
    return (v - kOnes) & ~v & kHighs;
}
constexpr std::uint64_t Has(std::uint64_t v, unsigned char c) {
    return ZeroBytes(v ^ (kOnes * c));
}
} // namespace plain_run

#if defined(__SSE2__)
namespace plain_run {
// A bit for each of the sixteen bytes at p that is not plain.
template <int N> inline unsigned StopMask(const char* p, const unsigned char (&specials)[N]) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // Compared as signed bytes, 0x80 and above are negative: "below 0x20"
    // takes them with C0.
    __m128i stop = _mm_or_si128(_mm_cmplt_epi8(v, _mm_set1_epi8(0x20)),
                                _mm_cmpeq_epi8(v, _mm_set1_epi8(0x7f)));
    for (const unsigned char c : specials)
        stop = _mm_or_si128(stop, _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(c))));
    return static_cast<unsigned>(_mm_movemask_epi8(stop));
}
} // namespace plain_run
#endif

// The first byte from p on that is not plain; `specials` lists the printable
// bytes that are not plain either.
template <int N>
inline const char* SkipPlain(const char* p, const char* end, const unsigned char (&specials)[N]) {
    using namespace plain_run;
#if defined(__SSE2__)
    for (; end - p >= 16; p += 16)
        if (const unsigned mask = StopMask(p, specials))
            return p + __builtin_ctz(mask);
    // The last bytes (most texts are shorter than sixteen) are tested the same
    // way from a copy; the zeros after them stop the scan at the end.
    if (p == end)
        return p;
    char tail[16] = {};
    std::memcpy(tail, p, static_cast<std::size_t>(end - p));
    return p + __builtin_ctz(StopMask(tail, specials));
#else
    while (end - p >= 8) {
        std::uint64_t v;
        std::memcpy(&v, p, 8);
        // Below 0x20, 0x80 and above, or DEL: stop at this word.
        std::uint64_t stop = ((v - kOnes * 0x20) & ~v & kHighs) | (v & kHighs) | Has(v, 0x7f);
        for (const unsigned char c : specials)
            stop |= Has(v, c);
        if (stop != 0)
            break;
        p += 8;
    }
    for (; p < end; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c < 0x20 || c >= 0x7f)
            return p;
        for (const unsigned char s : specials)
            if (c == s)
                return p;
    }
    return p;
#endif
}

} // namespace cli
