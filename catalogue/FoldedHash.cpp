#include "catalogue/FoldedHash.h"

#include "platform/AsciiFold.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <thread>
#include <vector>

namespace folded {

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101u;
constexpr std::uint64_t kLow7 = 0x7f7f7f7f7f7f7f7fu;

char foldByte(char c, Slashes slashes)
{
    c = asciifold::lower(c);
    return slashes == Slashes::Alike && c == '/' ? '\\' : c;
}

// Eight bytes with A to Z in lower case (and "/" as "\"), all at once; a byte
// of a UTF-8 sequence (0x80 and up) stays as it is.
std::uint64_t foldWord(std::uint64_t x, Slashes slashes)
{
    x = asciifold::lowerWord(x);
    if (slashes == Slashes::Apart)
        return x;
    const std::uint64_t slash = x ^ (kOnes * '/');
    const std::uint64_t isSlash = ~(((slash & kLow7) + kLow7) | slash | kLow7);
    return x ^ ((isSlash >> 7) * ('/' ^ '\\'));
}

std::uint64_t mix(std::uint64_t h, std::uint64_t word)
{
    h = (h ^ word) * 0x9e3779b97f4a7c15u;
    return h ^ (h >> 29);
}

std::uint64_t load(const char *at)
{
    std::uint64_t word;
    std::memcpy(&word, at, 8);
    return word;
}

// Two chains of words, one for the even and one for the odd ones, so that
// the processor multiplies for both at once; the last bytes are one word
// read up to the text's end and shifted down, with no copy of their own.
template <Slashes slashes>
std::uint64_t hashOf(std::string_view text)
{
    static_assert(std::endian::native == std::endian::little);
    const char *const data = text.data();
    const std::size_t size = text.size();
    std::uint64_t even = size;
    std::uint64_t odd = size ^ 0x243f6a8885a308d3u;
    std::size_t i = 0;
    for (; i + 16 <= size; i += 16) {
        even = mix(even, foldWord(load(data + i), slashes));
        odd = mix(odd, foldWord(load(data + i + 8), slashes));
    }
    if (i + 8 <= size) {
        even = mix(even, foldWord(load(data + i), slashes));
        i += 8;
    }
    if (i < size) {
        std::uint64_t word = 0;
        if (size >= 8)
            word = load(data + size - 8) >> (8 * (8 - (size - i)));
        else
            std::memcpy(&word, data, size);
        odd = mix(odd, foldWord(word, slashes));
    }
    return mix(even, odd);
}

} // namespace

std::uint64_t hash(std::string_view text, Slashes slashes)
{
    return slashes == Slashes::Alike ? hashOf<Slashes::Alike>(text) : hashOf<Slashes::Apart>(text);
}

bool equal(std::string_view a, std::string_view b, Slashes slashes)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (foldByte(a[i], slashes) != foldByte(b[i], slashes))
            return false;
    }
    return true;
}

void inParts(std::size_t count, std::size_t least, const std::function<void(std::size_t, std::size_t)> &work)
{
    const std::size_t parts = count < least ? 1 : std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
    std::vector<std::thread> helpers;
    for (std::size_t part = 1; part < parts; ++part)
        helpers.emplace_back(work, count * part / parts, count * (part + 1) / parts);
    work(0, count / parts);
    for (std::thread &helper : helpers)
        helper.join();
}

} // namespace folded
