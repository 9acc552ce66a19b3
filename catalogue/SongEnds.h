#pragma once

#include "platform/RawBuffer.h"

#include <cstddef>
#include <cstdint>

// Where each song's path ends in the catalogue's block of paths (the offset
// of the '\n' after it), in about two bytes a song instead of four: songs
// come in runs of 64, each run keeps the offset where its first path begins,
// and each song its end counted from there in 16 bits. A run whose paths
// reach 64 KB from its start (paths of a KB and more) keeps its ends whole.
// Every path begins right after the '\n' of the one before.
class SongEnds {
public:
    std::size_t size() const { return size_; }
    void clear();
    // Room for `songs` more, and the room of `present` of them made present now.
    void reserveMore(std::size_t songs, std::size_t present);

    std::uint32_t operator[](std::size_t song) const
    {
        const std::size_t run = song / kRun;
        const std::uint32_t wide = wideRun_[run];
        return wide == 0 ? runStart_[run] + fromStart_[song] : wide_[(wide - 1) * kRun + song % kRun];
    }
    void push(std::uint32_t end);

    // The first song from `from` on whose end is at or after `offset`; size() when none.
    std::size_t firstEndingAtOrAfter(std::size_t from, std::size_t offset) const;

    std::size_t bytesHeld() const;

private:
    static constexpr std::size_t kRun = 64;
    void widen(std::size_t run);

    RawBuffer<std::uint32_t> runStart_;  // per run: where its first path begins
    RawBuffer<std::uint32_t> wideRun_;   // per run: 0, or 1 + the number of its whole ends in wide_
    RawBuffer<std::uint16_t> fromStart_; // per song: its end less its run's start
    RawBuffer<std::uint32_t> wide_;      // the whole ends of wide runs, 64 each
    std::size_t size_ = 0;
};
