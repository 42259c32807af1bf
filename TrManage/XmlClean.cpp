#include "TrManage/XmlClean.h"

#include "host/Phrase.h"

#include <cstdint>
#include <cstring>

namespace {
// The blocks CopyIfXMLClean copies and checks at a time: 32 bytes, made of
// whatever vector unit the compiler builds for.
using Block = unsigned char __attribute__((vector_size(32)));
using Hits = signed char __attribute__((vector_size(32)));
using Words = unsigned long long __attribute__((vector_size(32)));

// Whether a word of eight bytes holds a "<" or an "&": a byte equal to c
// leaves a zero byte in word ^ (c in every byte), which the borrow test finds.
inline bool WordHoldsMarkup(std::uint64_t word) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
    const auto HasZeroByte = [](std::uint64_t v) { return ((v - kOnes) & ~v & kHighs) != 0; };
    return HasZeroByte(word ^ (kOnes * '<')) || HasZeroByte(word ^ (kOnes * '&'));
}

// CopyIfXMLClean for a text shorter than a block, a word at a time (most
// values are a few words long).
bool CopyShortIfClean(char* to, const char* from, std::size_t n) {
    if (n < sizeof(std::uint64_t)) {
        bool clean = true;
        for (std::size_t i = 0; i < n; ++i) {
            to[i] = from[i];
            clean = clean && from[i] != '<' && from[i] != '&';
        }
        return clean;
    }
    bool markup = false;
    const auto Take = [&](std::size_t at) {
        std::uint64_t word;
        std::memcpy(&word, from + at, sizeof word);
        std::memcpy(to + at, &word, sizeof word);
        markup = markup || WordHoldsMarkup(word);
    };
    std::size_t at = 0;
    for (; at + sizeof(std::uint64_t) <= n; at += sizeof(std::uint64_t))
        Take(at);
    if (at < n)
        Take(n - sizeof(std::uint64_t)); // the last word, over bytes already taken
    return !markup;
}
constexpr const char* kLessThanPhrase = "@P21323-THESAU";

// Both passes resume behind what they inserted, so neither rescans it: an "&"
// inside the phrase text survives and a "<" inside it is not replaced again.
void Replace(std::string& s) {
    for (std::size_t pos = s.find('&'); pos != std::string::npos;) {
        s.replace(pos, 1, "AND");
        pos += 3;
        if (pos >= s.size())
            break;
        pos = s.find('&', pos);
    }
    PhraseBuilder builder;
    std::string phrase;
    for (std::size_t pos = s.find('<'); pos != std::string::npos;) {
        builder.Reset();
        builder.Add(kLessThanPhrase);
        builder.FillWildcard(std::string());
        builder.TakeText(phrase);
        s.replace(pos, 1, phrase);
        pos += phrase.size();
        if (pos >= s.size())
            break;
        pos = s.find('<', pos);
    }
}
} // namespace

// On x86-64 with GCC and ELF (whose loader picks the clone), built for
// processors with AVX2 and for any other, the loader picking one; elsewhere
// (Windows included) built once, for the processor the build is for. (Clang gives such clones a
// name of their own, which callers that see the plain declaration in the header do not find.)
#if defined(__x86_64__) && defined(__ELF__) && !defined(__clang__)
#define SESMARK_VECTOR_CLONES [[gnu::target_clones("avx2", "default")]]
#else
#define SESMARK_VECTOR_CLONES
#endif
SESMARK_VECTOR_CLONES bool CopyIfXMLClean(char* to, std::string_view text) {
    const char* from = text.data();
    const std::size_t n = text.size();
    if (n < sizeof(Block))
        return CopyShortIfClean(to, from, n);
    Hits seen = {};
    const auto Take = [&](std::size_t at) {
        Block block;
        std::memcpy(&block, from + at, sizeof block);
        std::memcpy(to + at, &block, sizeof block);
        seen |= (block == '<') | (block == '&');
    };
    std::size_t at = 0;
    for (; at + 2 * sizeof(Block) <= n; at += 2 * sizeof(Block)) {
        Take(at);
        Take(at + sizeof(Block));
    }
    if (at + sizeof(Block) <= n) {
        Take(at);
        at += sizeof(Block);
    }
    if (at < n)
        Take(n - sizeof(Block)); // the last block, over bytes already taken
    const Words words = reinterpret_cast<Words>(seen);
    return (words[0] | words[1] | words[2] | words[3]) == 0;
}

bool IsXMLClean(const char* text) {
    return text == nullptr || std::strpbrk(text, "<&") == nullptr;
}

void CleanXMLValue(std::string& value) {
    if (!value.empty())
        Replace(value);
}

bool CleanXMLBuffer(char* buffer, std::size_t capacity) {
    if (buffer == nullptr || capacity == 0 || buffer[0] == '\0')
        return true;
    std::string s(buffer, strnlen(buffer, capacity));
    Replace(s);
    const std::size_t keep = s.size() < capacity - 1 ? s.size() : capacity - 1;
    std::memcpy(buffer, s.data(), keep);
    std::memset(buffer + keep, 0, capacity - keep);
    return s.size() <= capacity - 1;
}
