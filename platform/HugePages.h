#pragma once

#include <algorithm>
#include <cstddef>

// Big text buffers (a million songs' paths, a scan's list file) are filled
// once from start to end. On small pages every first touch of 4 KB is a page
// fault, and on a virtual machine the faults can cost more than the work; this
// asks the system for huge pages for the buffer at `data`, where it offers them
// on request. Call it before the buffer is filled.
void adviseHugePages(const void *data, std::size_t size);

// Makes room in a growing buffer (std::string, std::vector) for `more`
// elements, at least doubling. The new buffer is advised onto huge pages
// before the old elements are copied into it, so that no page of it is
// touched before.
template <typename Buffer>
void makeRoomOnHugePages(Buffer &buffer, std::size_t more)
{
    const std::size_t needed = buffer.size() + more;
    if (needed <= buffer.capacity())
        return;
    Buffer bigger;
    bigger.reserve(std::max(needed, 2 * buffer.capacity()));
    adviseHugePages(bigger.data(), bigger.capacity() * sizeof(buffer[0]));
    bigger.assign(buffer.begin(), buffer.end());
    buffer.swap(bigger);
}
