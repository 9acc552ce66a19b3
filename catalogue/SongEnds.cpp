/*
 * Appends path ends in runs of 64 and looks them up again. push opens a run at each multiple of 64
 * and calls widen once an end no longer fits 16 bits; later reads, the binary search included, go
 * through operator[], which picks the form.
 */
#include "catalogue/SongEnds.h"

void SongEnds::clear()
{
    runStart_.clear();
    wideRun_.clear();
    fromStart_.clear();
    wide_.clear();
    size_ = 0;
}

void SongEnds::reserveMore(std::size_t songs, std::size_t present)
{
    fromStart_.reserveMore(songs);
    fromStart_.populateMore(present);
    for (RawBuffer<std::uint32_t> *runs : {&runStart_, &wideRun_})
        runs->reserveMore(songs / kRun + 1);
}

void SongEnds::push(std::uint32_t end)
{
    const std::size_t run = size_ / kRun;
    if (size_ % kRun == 0) {
        runStart_.push(size_ == 0 ? 0 : (*this)[size_ - 1] + 1);
        wideRun_.push(0);
    }
    // With a run start of 1000, end 66535 still fits (65535) and 66536 widens. The subtraction is
    // unsigned, so ends must come in ascending order.
    if (wideRun_[run] == 0 && end - runStart_[run] > 0xffff)
        widen(run);
    const std::uint32_t wide = wideRun_[run];
    if (wide != 0)
        wide_.data()[(wide - 1) * kRun + size_ % kRun] = end;
    // A wide run still pushes a 0, which keeps fromStart_ indexed by song.
    fromStart_.push(wide == 0 ? std::uint16_t(end - runStart_[run]) : 0);
    ++size_;
}

void SongEnds::widen(std::size_t run)
{
    const std::size_t first = run * kRun;
    const std::size_t at = wide_.size();
    wide_.fillTo(at + kRun, 0);
    for (std::size_t song = first; song < size_; ++song)
        wide_.data()[at + song - first] = (*this)[song];
    // Set last, since the loop above reads the narrow ends through operator[]. With at = 128 the
    // number is 3.
    wideRun_.data()[run] = std::uint32_t(at / kRun + 1);
}

std::size_t SongEnds::firstEndingAtOrAfter(std::size_t from, std::size_t offset) const
{
    std::size_t low = from;
    std::size_t high = size_;
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if ((*this)[middle] < offset)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

std::size_t SongEnds::bytesHeld() const
{
    return (runStart_.capacity() + wideRun_.capacity() + wide_.capacity()) * sizeof(std::uint32_t)
        + fromStart_.capacity() * sizeof(std::uint16_t);
}
