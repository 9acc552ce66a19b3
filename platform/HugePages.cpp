/*
 * Passes memory advice to the Linux kernel for the whole pages inside a buffer; where the advice
 * is not defined, the calls do nothing.
 */
#include "platform/HugePages.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Gives `advice` for the whole pages within the `size` bytes at `data`.
void adviseWholePages(void *data, std::size_t size, int advice)
{
    const std::uintptr_t page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    // The start rounds up and the end down, so bytes outside the buffer are never touched: with
    // 4096-byte pages, 5000 bytes at address 4000 give 4096 to 8192.
    const std::uintptr_t start = (std::uintptr_t(data) + page - 1) & ~(page - 1);
    const std::uintptr_t end = (std::uintptr_t(data) + size) & ~(page - 1);
    if (end > start)
        ::madvise(reinterpret_cast<void *>(start), end - start, advice);
}

} // namespace
#endif

void adviseHugePages(void *data, std::size_t size)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (size >= kHugePagesFrom)
        adviseWholePages(data, size, MADV_HUGEPAGE);
#else
    (void)data;
    (void)size;
#endif
}

void populate(void *data, std::size_t size)
{
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    adviseWholePages(data, size, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)size;
#endif
}
