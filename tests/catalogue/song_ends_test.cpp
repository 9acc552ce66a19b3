#include "catalogue/SongEnds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// The ends read back as they were given, and found by offset as a plain
// search of them finds them: runs of short paths, runs that a long path
// (beyond 64 KB from the run's start) makes keep their ends whole, from its
// first song, its middle or its last, and runs after them.
TEST(SongEnds, GivesBackEveryEndAndFindsThemByOffset)
{
    std::vector<std::uint32_t> lengths;
    for (std::size_t song = 0; song < 400; ++song)
        lengths.push_back(std::uint32_t(song % 7 == 0 ? 0 : 20 + song % 90)); // empty paths among them
    for (const std::size_t longOne : {64u, 64u * 3 + 30, 64u * 4 + 63, 64u * 5 + 10, 64u * 5 + 11})
        lengths[longOne] = 70000;
    SongEnds ends;
    ends.reserveMore(10, 5);
    std::vector<std::uint32_t> plain;
    std::uint32_t at = 0;
    for (const std::uint32_t length : lengths) {
        at += length;
        plain.push_back(at);
        ends.push(at);
        ++at; // the '\n'
    }
    ASSERT_EQ(ends.size(), plain.size());
    for (std::size_t song = 0; song < plain.size(); ++song)
        ASSERT_EQ(ends[song], plain[song]) << song;
    for (std::size_t offset = 0; offset <= at; offset += 97) {
        for (const std::size_t from : {std::size_t(0), std::size_t(130)}) {
            const auto expected = std::lower_bound(plain.begin() + std::ptrdiff_t(from), plain.end(), offset);
            EXPECT_EQ(ends.firstEndingAtOrAfter(from, offset), std::size_t(expected - plain.begin())) << offset;
        }
    }
    ends.clear();
    EXPECT_EQ(ends.size(), 0u);
    ends.push(5);
    EXPECT_EQ(ends[0], 5u);
}

} // namespace
