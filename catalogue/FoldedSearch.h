#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Text search that ignores the case of the ASCII letters A to Z only (every
// other byte compares as it is), as the song search and the per-extension
// counts of the statistics do.
class FoldedFinder {
public:
    // `needle` must not be empty.
    explicit FoldedFinder(std::string_view needle);

    std::size_t size() const { return needle_.size(); }

    // The first place at or after `from` where the needle occurs in `text`,
    // or std::string::npos.
    std::size_t find(std::string_view text, std::size_t from) const;
    // The number of lines, each ended by '\n', from `from` on that hold the
    // needle, each line counted once. The needle holds no line end.
    int countLines(std::string_view text, std::size_t from) const;
    // Appends to `lines` the number of each line of `text` that holds the
    // needle, counted from `firstLine` at the text's start, each line once,
    // in order. `text` is whole lines, each ended by '\n'; the needle holds
    // no line end. One pass, fast when most lines match.
    void matchingLines(std::string_view text, std::uint32_t firstLine, std::vector<std::uint32_t> &lines) const;

private:
    std::string needle_; // folded
};
