#include "collections/LineCount.h"

#include "store/Archive.h"

#include <cstring>

namespace collections {

namespace {

// The count carried from one block of a file to the next.
struct LineTally {
    std::size_t ends = 0;   // line ends seen
    bool pendingCr = false; // the last byte seen is a CR whose LF may follow
    bool openLine = false;  // bytes seen since the last line end
    bool stopped = false;   // a NUL byte ended the text

    void add(const unsigned char *data, std::size_t size)
    {
        if (stopped || size == 0)
            return;
        if (const void *nul = std::memchr(data, 0, size)) {
            size = std::size_t(static_cast<const unsigned char *>(nul) - data);
            stopped = true;
            if (size == 0)
                return;
        }
        // A CR that ended the last block ends a line of its own unless this
        // block goes on with its LF, which then counts instead.
        if (pendingCr && data[0] != '\n')
            ++ends;
        // Every LF, and every CR not followed by an LF, ends a line. One pass
        // of byte tests the compiler turns into vector code.
        std::size_t counted = 0;
        for (std::size_t i = 0; i + 1 < size; ++i)
            counted += (data[i] == '\n') | ((data[i] == '\r') & (data[i + 1] != '\n'));
        const unsigned char last = data[size - 1];
        counted += last == '\n';
        ends += counted;
        pendingCr = last == '\r';
        openLine = last != '\n' && last != '\r';
    }

    std::size_t lines() const { return ends + (pendingCr ? 1 : 0) + (openLine ? 1 : 0); }
};

} // namespace

std::size_t countLines(const char *data, std::size_t size)
{
    LineTally tally;
    tally.add(reinterpret_cast<const unsigned char *>(data), size);
    return tally.lines();
}

std::size_t LineCounter::countFile(const Archive &archive, const QString &hostPath)
{
    // A regular file only, as every list file reader: a FIFO would hang the
    // listing, a device never end.
    LineTally tally;
    archive.readBlocks(hostPath, buffer_, [&tally](const char *data, std::size_t size) {
        tally.add(reinterpret_cast<const unsigned char *>(data), size);
        return !tally.stopped;
    });
    return tally.lines();
}

} // namespace collections
