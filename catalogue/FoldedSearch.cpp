#include "catalogue/FoldedSearch.h"

#include "platform/AsciiFold.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VERLINDO_FOLDED_AVX2 1
#endif

namespace {

bool equalsFolded(const char *text, const std::string &needle)
{
    for (std::size_t k = 0; k < needle.size(); ++k) {
        if (asciifold::lower(text[k]) != needle[k])
            return false;
    }
    return true;
}

#if defined(VERLINDO_FOLDED_AVX2)
// Where in 32 bytes the needle may begin: its first letter there and its last
// one where it would end, A to Z folded (a letter is compared with its 0x20
// bit set).
struct NeedleEndsAvx2 {
    __attribute__((target("avx2"))) explicit NeedleEndsAvx2(const std::string &needle)
        : firstOr(_mm256_set1_epi8(asciifold::isLetter(needle.front()) ? 0x20 : 0))
        , lastOr(_mm256_set1_epi8(asciifold::isLetter(needle.back()) ? 0x20 : 0))
        , firstWant(_mm256_set1_epi8(needle.front()))
        , lastWant(_mm256_set1_epi8(needle.back()))
        , lastOffset(needle.size() - 1)
    {
    }
    // One bit per place of `a`, the 32 bytes at `at`.
    __attribute__((target("avx2"))) std::uint32_t candidates(__m256i a, const char *at) const
    {
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at + lastOffset));
        return std::uint32_t(_mm256_movemask_epi8(_mm256_and_si256(
            _mm256_cmpeq_epi8(_mm256_or_si256(a, firstOr), firstWant), _mm256_cmpeq_epi8(_mm256_or_si256(b, lastOr), lastWant))));
    }

    __m256i firstOr, lastOr, firstWant, lastWant;
    std::size_t lastOffset;
};

// The same filter as below, 32 positions at a time, on processors that have
// AVX2. Returns the first match, or where the 16-byte filter is to go on.
__attribute__((target("avx2"))) std::size_t findAvx2(const char *data, std::size_t from, std::size_t lastStart,
                                                     const std::string &needle, bool &found)
{
    const NeedleEndsAvx2 ends(needle);
    std::size_t i = from;
    for (; i + 32 <= lastStart + 1; i += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(data + i));
        const std::uint32_t hits = ends.candidates(a, data + i);
        unsigned mask = hits;
        while (mask != 0) {
            const std::size_t at = i + std::size_t(__builtin_ctz(mask));
            if (equalsFolded(data + at, needle)) {
                found = true;
                return at;
            }
            mask &= mask - 1;
        }
    }
    found = false;
    return i;
}

// Counts the lines from `i` on that hold the needle, 32 positions at a time,
// the line ends found in the same pass; `counted` tells whether the line at
// `i` has been counted already. Returns where the rest is to go on.
__attribute__((target("avx2"))) std::size_t countLinesAvx2(const char *data, std::size_t i, std::size_t lastStart,
                                                           const std::string &needle, bool &counted, int &found)
{
    const NeedleEndsAvx2 ends(needle);
    const __m256i lineEnd = _mm256_set1_epi8('\n');
    for (; i + 32 <= lastStart + 1; i += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(data + i));
        const std::uint32_t hits = ends.candidates(a, data + i);
        std::uint32_t candidates = hits;
        std::uint32_t lineEnds = std::uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, lineEnd)));
        for (;;) {
            if (counted) {
                // Nothing more in this line: on after its end.
                if (lineEnds == 0)
                    break;
                const std::uint32_t after = ~((2u << __builtin_ctz(lineEnds)) - 1);
                candidates &= after;
                lineEnds &= after;
                counted = false;
            }
            if (candidates == 0)
                break;
            const unsigned at = unsigned(__builtin_ctz(candidates));
            if (equalsFolded(data + i + at, needle)) {
                ++found;
                counted = true;
                const std::uint32_t after = ~((2u << at) - 1);
                candidates &= after;
                lineEnds &= after;
            } else {
                candidates &= candidates - 1;
            }
        }
    }
    return i;
}

// The lines from `i` on that hold the needle, 32 positions at a time, the
// line ends found and counted in the same pass: `line` is the number of the
// line at `i`, `inMatch` whether that line has been found already. Returns
// where the rest is to go on.
__attribute__((target("avx2,popcnt"))) std::size_t matchingLinesAvx2(const char *data, std::size_t i,
                                                                     std::size_t lastStart, const std::string &needle,
                                                                     std::uint32_t &line, bool &inMatch,
                                                                     std::vector<std::uint32_t> &lines)
{
    const NeedleEndsAvx2 ends(needle);
    const __m256i lineEnd = _mm256_set1_epi8('\n');
    for (; i + 32 <= lastStart + 1; i += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(data + i));
        const std::uint32_t hits = ends.candidates(a, data + i);
        std::uint32_t candidates = hits;
        const std::uint32_t lineEnds = std::uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, lineEnd)));
        if (inMatch) {
            // Nothing more in the line found last: on after its end.
            if (lineEnds == 0)
                continue;
            candidates &= ~((2u << __builtin_ctz(lineEnds)) - 1);
            inMatch = false;
        }
        while (candidates != 0) {
            const unsigned at = unsigned(__builtin_ctz(candidates));
            if (!equalsFolded(data + i + at, needle)) {
                candidates &= candidates - 1;
                continue;
            }
            lines.push_back(line + std::uint32_t(__builtin_popcount(lineEnds & ((1u << at) - 1))));
            const std::uint32_t laterEnds = lineEnds & ~((2u << at) - 1);
            if (laterEnds == 0) {
                inMatch = true;
                break;
            }
            candidates &= ~((2u << __builtin_ctz(laterEnds)) - 1);
        }
        line += std::uint32_t(__builtin_popcount(lineEnds));
    }
    return i;
}

const bool kHasAvx2 = __builtin_cpu_supports("avx2");
#endif

} // namespace

int FoldedFinder::countLines(std::string_view text, std::size_t from) const
{
    int found = 0;
    bool counted = false;
    std::size_t i = from;
#if defined(VERLINDO_FOLDED_AVX2)
    if (kHasAvx2 && needle_.size() <= text.size())
        i = countLinesAvx2(text.data(), i, text.size() - needle_.size(), needle_, counted, found);
#endif
    // The rest, a match at a time.
    for (;;) {
        if (counted) {
            const void *end = std::memchr(text.data() + i, '\n', text.size() - i);
            if (!end)
                return found;
            i = std::size_t(static_cast<const char *>(end) - text.data()) + 1;
            counted = false;
        }
        const std::size_t at = find(text, i);
        if (at == std::string::npos)
            return found;
        ++found;
        counted = true;
        i = at;
    }
}

void FoldedFinder::matchingLines(std::string_view text, std::uint32_t firstLine,
                                 std::vector<std::uint32_t> &lines) const
{
    std::uint32_t line = firstLine;
    bool inMatch = false;
    std::size_t i = 0;
    const char *data = text.data();
#if defined(VERLINDO_FOLDED_AVX2)
    if (kHasAvx2 && needle_.size() <= text.size())
        i = matchingLinesAvx2(data, i, text.size() - needle_.size(), needle_, line, inMatch, lines);
#endif
    // The rest, a match at a time.
    for (;;) {
        if (inMatch) {
            const void *end = std::memchr(data + i, '\n', text.size() - i);
            if (!end)
                return;
            i = std::size_t(static_cast<const char *>(end) - data) + 1;
            ++line;
            inMatch = false;
        }
        const std::size_t at = find(text, i);
        if (at == std::string::npos)
            return;
        line += std::uint32_t(std::count(data + i, data + at, '\n'));
        lines.push_back(line);
        inMatch = true;
        i = at;
    }
}

FoldedFinder::FoldedFinder(std::string_view needle)
    : needle_(needle)
{
    for (char &c : needle_)
        c = asciifold::lower(c);
}

// The filter compares the needle's first and last bytes at 16 positions at a
// time; a letter is compared with its 0x20 bit set, which matches exactly its
// two cases.
std::size_t FoldedFinder::find(std::string_view text, std::size_t from) const
{
    const std::size_t n = needle_.size();
    const std::size_t size = text.size();
    if (n > size)
        return std::string::npos;
    const std::size_t lastStart = size - n;
    const char *data = text.data();
    std::size_t i = from;
#if defined(VERLINDO_FOLDED_AVX2)
    if (kHasAvx2) {
        bool found = false;
        i = findAvx2(data, i, lastStart, needle_, found);
        if (found)
            return i;
    }
#endif
#if defined(__SSE2__)
    const char first = needle_.front();
    const char last = needle_.back();
    const __m128i firstOr = _mm_set1_epi8(asciifold::isLetter(first) ? 0x20 : 0);
    const __m128i lastOr = _mm_set1_epi8(asciifold::isLetter(last) ? 0x20 : 0);
    const __m128i firstWant = _mm_set1_epi8(first);
    const __m128i lastWant = _mm_set1_epi8(last);
    for (; i + 16 <= lastStart + 1; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i + n - 1));
        const __m128i hit = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(a, firstOr), firstWant),
                                          _mm_cmpeq_epi8(_mm_or_si128(b, lastOr), lastWant));
        unsigned mask = unsigned(_mm_movemask_epi8(hit));
        while (mask != 0) {
            const std::size_t at = i + std::size_t(__builtin_ctz(mask));
            if (equalsFolded(data + at, needle_))
                return at;
            mask &= mask - 1;
        }
    }
#endif
    for (; i <= lastStart; ++i) {
        if (equalsFolded(data + i, needle_))
            return i;
    }
    return std::string::npos;
}
