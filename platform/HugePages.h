#pragma once

#include <algorithm>
#include <cstddef>

inline constexpr std::size_t kHugePage = std::size_t(2) << 20;
// Room from this size up is taken in whole huge pages. On a virtual machine
// the first write to each fresh small page can cost several microseconds even
// once it is populated, while one huge page costs about what twenty small
// ones do: from an eighth of a huge page up, the whole huge page is cheaper.
// A small archive's paths (a few hundred KB) thus hold 2 MB.
inline constexpr std::size_t kHugePagesFrom = kHugePage / 8;

// Big text buffers (a million songs' paths, a scan's list file) are filled
// once from start to end. On small pages every first touch of 4 KB is a page
// fault, and on a virtual machine the faults can cost more than the work; this
// asks the system for huge pages for the buffer at `data`, where it offers them
// on request, for room of kHugePagesFrom or more. Call it before the buffer
// is filled.
void adviseHugePages(void *data, std::size_t size);

// Makes the `size` bytes at `data` present at once, in one call. Where the
// system has no huge page to give, the buffer is then filled without a fault
// on each of its small pages: with a million songs, 300 ms become 230 here.
// For room that will be filled whole: every page populated is memory held.
void populate(void *data, std::size_t size);
