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

// The lines that hold the needle, 64 bytes at a time and without a branch a
// line, so that a word in nearly every song ("mp3") costs about what a word
// in none does. In each 64 bytes, the places where the needle begins and the
// line ends are two masks; adding the places to the bits that are no line
// end carries each one up to the end of its line, so that the line ends
// reached are those of the lines holding the needle. The carry out of the
// top bit goes on to the next 64 bytes: the line open there holds it.
//
// `Checked` bytes of the needle are compared in the wide pass: its first ones
// (the whole needle when it has no more), or for a longer needle the first
// two and the last, each place found then compared whole.
template <int Checked, bool Longer>
class LineMatchesAvx2 {
public:
    __attribute__((target("avx2"))) explicit LineMatchesAvx2(const std::string &needle)
        : needle_(needle)
        , lineEnd_(_mm256_set1_epi8('\n'))
    {
        for (int k = 0; k < Checked; ++k) {
            offset_[k] = Longer && k == Checked - 1 ? needle.size() - 1 : std::size_t(k);
            const char c = needle[offset_[k]];
            want_[k] = _mm256_set1_epi8(c);
            or_[k] = _mm256_set1_epi8(asciifold::isLetter(c) ? 0x20 : 0);
        }
    }

    // Goes over the 64-byte blocks from `i` on while the needle fits in
    // them, calling `ends(mask, lineEnds)` for each block with the line ends
    // of its lines that hold the needle and all its line ends. `open` tells,
    // on the way in and out, whether the line open at `i` holds the needle.
    // Returns where the rest is to go on.
    template <typename Ends>
    __attribute__((target("avx2,popcnt"))) std::size_t run(const char *data, std::size_t i, std::size_t lastStart,
                                                           bool &open, Ends &ends) const
    {
        unsigned char carry = open ? 1 : 0;
        for (; i + 64 <= lastStart + 1; i += 64) {
            std::uint64_t starts = places(data + i) | (places(data + i + 32) << 32);
            const std::uint64_t lineEnds = lineEndsAt(data + i) | (lineEndsAt(data + i + 32) << 32);
            if constexpr (Longer) {
                if (starts == 0 && carry == 0) {
                    ends(std::uint64_t(0), lineEnds);
                    continue;
                }
                for (std::uint64_t left = starts; left != 0; left &= left - 1) {
                    const unsigned at = unsigned(__builtin_ctzll(left));
                    if (!equalsFolded(data + i + at, needle_))
                        starts &= ~(std::uint64_t(1) << at);
                }
            }
            unsigned long long reached = 0;
            carry = _addcarry_u64(carry, ~lineEnds, starts & ~lineEnds, &reached);
            ends(std::uint64_t(reached) & lineEnds, lineEnds);
        }
        open = carry != 0;
        return i;
    }

private:
    __attribute__((target("avx2"))) std::uint64_t places(const char *at) const
    {
        __m256i all = _mm256_set1_epi8(-1);
#pragma GCC unroll 4
        for (int k = 0; k < Checked; ++k) {
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at + offset_[k]));
            all = _mm256_and_si256(all, _mm256_cmpeq_epi8(_mm256_or_si256(a, or_[k]), want_[k]));
        }
        return std::uint32_t(_mm256_movemask_epi8(all));
    }
    __attribute__((target("avx2"))) std::uint64_t lineEndsAt(const char *at) const
    {
        return std::uint32_t(_mm256_movemask_epi8(
            _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(at)), lineEnd_)));
    }

    const std::string &needle_;
    __m256i lineEnd_;
    __m256i want_[Checked];
    __m256i or_[Checked];
    std::size_t offset_[Checked] = {};
};

// Runs `pass` with the wide pass that suits the needle.
template <typename Pass>
decltype(auto) withLineMatches(const std::string &needle, Pass &&pass)
{
    switch (needle.size()) {
    case 1:
        return pass(LineMatchesAvx2<1, false>(needle));
    case 2:
        return pass(LineMatchesAvx2<2, false>(needle));
    case 3:
        return pass(LineMatchesAvx2<3, false>(needle));
    case 4:
        return pass(LineMatchesAvx2<4, false>(needle));
    default:
        return pass(LineMatchesAvx2<3, true>(needle));
    }
}

// Counts the lines that hold the needle, block by block.
struct CountLines {
    int found = 0;
    __attribute__((target("popcnt"))) void operator()(std::uint64_t ends, std::uint64_t)
    {
        found += __builtin_popcountll(ends);
    }
};

// Appends the numbers of the lines that hold the needle, block by block,
// written in place: room for a block's 64 is kept ahead, a few thousand rows
// at a time, so that the room made is soon used. Two rows a block are written
// without a branch (lines are seldom shorter than 32 bytes), the rest one by
// one.
class AppendLines {
public:
    AppendLines(std::vector<std::uint32_t> &lines, std::uint32_t line)
        : lines_(lines)
        , written_(lines.size())
        , line_(line)
    {
    }
    ~AppendLines() { lines_.resize(written_); }
    AppendLines(const AppendLines &) = delete;
    AppendLines &operator=(const AppendLines &) = delete;

    std::uint32_t line() const { return line_; }

    __attribute__((target("popcnt"))) void operator()(std::uint64_t ends, std::uint64_t lineEnds)
    {
        if (lines_.size() - written_ < 64)
            lines_.resize(written_ + 4096);
        std::uint32_t *out = lines_.data() + written_;
        for (int k = 0; k < 2; ++k) {
            const std::uint64_t lowest = ends & (0 - ends);
            *out = line_ + std::uint32_t(__builtin_popcountll(lineEnds & (lowest - 1)));
            out += ends != 0;
            ends ^= lowest;
        }
        for (; ends != 0; ends &= ends - 1)
            *out++ = line_ + std::uint32_t(__builtin_popcountll(lineEnds & ((ends & (0 - ends)) - 1)));
        written_ = std::size_t(out - lines_.data());
        line_ += std::uint32_t(__builtin_popcountll(lineEnds));
    }

private:
    std::vector<std::uint32_t> &lines_;
    std::size_t written_;
    std::uint32_t line_;
};

const bool kHasAvx2 = __builtin_cpu_supports("avx2");
#endif

} // namespace

int FoldedFinder::countLines(std::string_view text, std::size_t from) const
{
    int found = 0;
    bool counted = false;
    std::size_t i = from;
#if defined(VERLINDO_FOLDED_AVX2)
    if (kHasAvx2 && needle_.size() <= text.size()) {
        CountLines count;
        i = withLineMatches(needle_, [&](const auto &pass) {
            return pass.run(text.data(), i, text.size() - needle_.size(), counted, count);
        });
        // The line open where the wide pass stopped holds the needle: it
        // counts now, and the rest goes on after its end.
        found = count.found + (counted ? 1 : 0);
    }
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
    if (kHasAvx2 && needle_.size() <= text.size()) {
        {
            AppendLines append(lines, line);
            i = withLineMatches(needle_, [&](const auto &pass) {
                return pass.run(data, i, text.size() - needle_.size(), inMatch, append);
            });
            line = append.line();
        }
        // The line open where the wide pass stopped holds the needle: it is
        // found now, and the rest goes on after its end.
        if (inMatch)
            lines.push_back(line);
    }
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
