#include "catalogue/FoldedSearch.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

char foldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
}

bool isAsciiLetter(char c)
{
    const char lower = foldAscii(c);
    return lower >= 'a' && lower <= 'z';
}

bool equalsFolded(const char *text, const std::string &needle)
{
    for (std::size_t k = 0; k < needle.size(); ++k) {
        if (foldAscii(text[k]) != needle[k])
            return false;
    }
    return true;
}

} // namespace

FoldedFinder::FoldedFinder(std::string_view needle)
    : needle_(needle)
{
    for (char &c : needle_)
        c = foldAscii(c);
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
#if defined(__SSE2__)
    const char first = needle_.front();
    const char last = needle_.back();
    const __m128i firstOr = _mm_set1_epi8(isAsciiLetter(first) ? 0x20 : 0);
    const __m128i lastOr = _mm_set1_epi8(isAsciiLetter(last) ? 0x20 : 0);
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
