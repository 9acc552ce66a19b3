#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

// Texts compared with the ASCII letters A to Z folded (every other byte as it
// is), and optionally "/" and "\" alike, as the duplicates and the disc
// comparison compare paths: a hash of the folded text, eight bytes at a time,
// and the comparison itself.
namespace folded {

enum class Slashes {
    Apart,
    Alike
};

std::uint64_t hash(std::string_view text, Slashes slashes);
bool equal(std::string_view a, std::string_view b, Slashes slashes);

// Runs `work(from, to)` over 0 to `count` in one part per core (at most
// eight; one part for fewer than `least` items), each part on a thread of its
// own but the first, which runs at hand.
void inParts(std::size_t count, std::size_t least, const std::function<void(std::size_t, std::size_t)> &work);

} // namespace folded
