#pragma once

#include <algorithm>
#include <cstddef>

// Big text buffers (a million songs' paths, a scan's list file) are filled
// once from start to end. On small pages every first touch of 4 KB is a page
// fault, and on a virtual machine the faults can cost more than the work; this
// asks the system for huge pages for the buffer at `data`, where it offers them
// on request. Call it before the buffer is filled.
void adviseHugePages(void *data, std::size_t size);
