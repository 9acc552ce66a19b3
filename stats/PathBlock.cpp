#include "stats/PathBlock.h"

#include "platform/HugePages.h"
#include "platform/TextCodec.h"
#include "store/Archive.h"
#include "store/FileError.h"


#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace stats {

namespace {

// What one pass over a list file's bytes tells: how many LF bytes it holds,
// and whether every line ends in LF or CR LF (no lone CR, no NUL), so that
// its bytes can stand in the block as they are.
struct LineEnds {
    int newlines = 0;
    bool plain = true;
};

#if defined(__x86_64__) && defined(__GNUC__)
#define VERLINDO_SCAN_AVX2 1
// The same pass as below, 32 bytes at a time, on processors that have AVX2.
// Returns where the rest is to go on.
__attribute__((target("avx2,popcnt"))) std::size_t scanLineEndsAvx2(const char *data, std::size_t size, LineEnds &ends,
                                                                    unsigned &carry)
{
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i nul = _mm256_setzero_si256();
    std::size_t i = 0;
    for (; i + 32 <= size; i += 32) {
        const __m256i chunk = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(data + i));
        const std::uint32_t lfs = std::uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(chunk, lf)));
        const std::uint32_t crs = std::uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(chunk, cr)));
        const std::uint32_t nuls = std::uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(chunk, nul)));
        const std::uint32_t wantLf = (crs << 1) | carry;
        if (nuls != 0 || (wantLf & ~lfs) != 0)
            ends.plain = false;
        carry = crs >> 31;
        ends.newlines += __builtin_popcount(lfs);
    }
    return i;
}

const bool kHasAvx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
#endif

LineEnds scanLineEnds(const char *data, std::size_t size)
{
    LineEnds ends;
    std::size_t i = 0;
    unsigned carry = 0; // a CR at the end of the previous bytes wants an LF first
#if defined(VERLINDO_SCAN_AVX2)
    if (kHasAvx2)
        i = scanLineEndsAvx2(data, size, ends, carry);
#endif
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i nul = _mm_setzero_si128();
    // LFs are counted per byte lane (each lane counts to at most 255) and
    // summed when a lane could overflow, and at the end.
    __m128i lanes = _mm_setzero_si128();
    int laneRounds = 0;
    auto sumLanes = [&] {
        const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
        ends.newlines += _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
        lanes = _mm_setzero_si128();
        laneRounds = 0;
    };
    for (; i + 16 <= size; i += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i));
        const __m128i isLf = _mm_cmpeq_epi8(chunk, lf);
        const unsigned lfs = unsigned(_mm_movemask_epi8(isLf));
        const unsigned crs = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, cr)));
        const unsigned nuls = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, nul)));
        const unsigned wantLf = ((crs << 1) | carry) & 0xFFFFu;
        if (nuls != 0 || (wantLf & ~lfs) != 0)
            ends.plain = false;
        carry = crs >> 15;
        lanes = _mm_sub_epi8(lanes, isLf);
        if (++laneRounds == 255)
            sumLanes();
    }
    sumLanes();
#endif
    for (; i < size; ++i) {
        const char c = data[i];
        if (carry && c != '\n')
            ends.plain = false;
        carry = c == '\r';
        if (c == '\n')
            ++ends.newlines;
        else if (c == '\0')
            ends.plain = false;
    }
    if (carry)
        ends.plain = false;
    return ends;
}

// The bytes of `text` as the block's paths hold them, when a count can look
// at the block's bytes as they are: ASCII bytes mean the same in UTF-8 and in
// Windows-1252, and no byte of a character beyond ASCII is one.
std::optional<QByteArray> plainNeedle(const QString &text)
{
    QByteArray needle = textcodec::encode(text);
    if (!textcodec::allAscii(needle.constData(), std::size_t(needle.size())))
        return std::nullopt;
    return needle;
}

bool holdsLineEnd(const QByteArray &needle)
{
    return needle.contains('\n') || needle.contains('\r');
}

} // namespace

void PathBlock::clear()
{
    // The room stays, for the next load.
    size_ = 0;
    count_ = 0;
    tallies_.clear();
    counted_.clear();
}

void PathBlock::reserve(std::size_t bytes)
{
    makeRoom(bytes);
}

// At least doubling; a new buffer is advised onto huge pages before anything
// is copied into it, and is not filled with zeros first.
void PathBlock::makeRoom(std::size_t more)
{
    const std::size_t needed = size_ + more;
    if (needed <= capacity_)
        return;
    const std::size_t capacity = std::max(needed, 2 * capacity_);
    std::unique_ptr<char[]> bigger(new char[capacity]);
    adviseHugePages(bigger.get(), capacity);
    if (size_ > 0)
        std::memcpy(bigger.get(), data_.get(), size_);
    data_ = std::move(bigger);
    capacity_ = capacity;
}

void PathBlock::countWhileAdding(const QStringList &texts)
{
    if (size_ > 0)
        return;
    for (const QString &text : texts) {
        const std::optional<QByteArray> needle = plainNeedle(text);
        if (text.isEmpty() || !needle || holdsLineEnd(*needle))
            continue;
        const bool known =
            std::any_of(tallies_.cbegin(), tallies_.cend(), [&text](const Tally &t) { return t.text == text; });
        if (!known)
            tallies_.push_back(
                Tally{text, FoldedFinder(std::string_view(needle->constData(), std::size_t(needle->size()))), 0});
    }
}

int PathBlock::appendListFile(const QByteArray &bytes)
{
    const std::size_t start = size_;
    makeRoom(std::size_t(bytes.size()) + 1);
    if (!bytes.isEmpty())
        std::memcpy(data_.get() + size_, bytes.constData(), std::size_t(bytes.size()));
    size_ += std::size_t(bytes.size());
    return takeIn(start);
}

int PathBlock::appendListFileAt(const Archive &archive, const QString &hostPath)
{
    // Straight onto the block's end: no copy in between, and room to spare
    // after it for a last line without its end.
    const std::size_t start = size_;
    try {
        size_ = start + archive.read(hostPath, [this, start](std::size_t used, std::size_t size) {
            size_ = start + used;
            makeRoom(size - used + 1);
            return data_.get() + start;
        });
    } catch (const FileError &) {
        size_ = start;
        throw;
    }
    return takeIn(start);
}

int PathBlock::takeIn(std::size_t start)
{
    counted_.clear();
    const char *added = data_.get() + start;
    const std::size_t size = size_ - start;
    const LineEnds ends = scanLineEnds(added, size);
    int lines = 0;
    if (ends.plain) {
        // Lines ending in LF or CR LF, as the archive writes them: the bytes
        // as they are, a last line without its end given one.
        lines = ends.newlines;
        if (size > 0 && added[size - 1] != '\n') {
            makeRoom(1);
            data_[size_++] = '\n';
            ++lines;
        }
    } else {
        const QByteArray bytes(added, qsizetype(size));
        size_ = start;
        textcodec::forEachLine(bytes.constData(), std::size_t(bytes.size()),
                               [this, &lines](const char *line, std::size_t length) {
            makeRoom(length + 1);
            std::memcpy(data_.get() + size_, line, length);
            size_ += length;
            data_[size_++] = '\n';
            ++lines;
        });
    }
    tally(start);
    count_ += lines;
    return lines;
}

// The texts asked for beforehand, counted over the bytes just added while
// they are still in the processor's cache.
void PathBlock::tally(std::size_t start)
{
    for (Tally &t : tallies_)
        t.count += t.finder.countLines(bytes(), start);
}

template <typename Fn>
void PathBlock::forEachPath(Fn &&fn) const
{
    const std::string_view block = bytes();
    std::size_t start = 0;
    for (int i = 0; i < count_; ++i) {
        const std::size_t end = block.find('\n', start);
        std::size_t length = end - start;
        if (length > 0 && block[end - 1] == '\r')
            --length;
        fn(block.data() + start, length);
        start = end + 1;
    }
}

int PathBlock::countContaining(const QString &text) const
{
    if (text.isEmpty())
        return count_;
    for (const Tally &t : tallies_) {
        if (t.text == text)
            return t.count;
    }
    const auto known = counted_.constFind(text);
    if (known != counted_.constEnd())
        return *known;
    const QByteArray needle = textcodec::encode(text);
    int found = 0;
    // A path never holds a line end, so a text with one is in none.
    if (!holdsLineEnd(needle)) {
        const FoldedFinder finder(std::string_view(needle.constData(), std::size_t(needle.size())));
        if (plainNeedle(text)) {
            found = finder.countLines(bytes(), 0);
        } else {
            std::string line;
            forEachPath([&](const char *data, std::size_t size) {
                line.resize(3 * size);
                const char *end = textcodec::writeLineAsUtf8(line.data(), data, size);
                if (finder.find(std::string_view(line.data(), std::size_t(end - line.data())), 0) != std::string::npos)
                    ++found;
            });
        }
    }
    counted_.insert(text, found);
    return found;
}

QStringList PathBlock::toStringList() const
{
    QStringList paths;
    forEachPath([&paths](const char *data, std::size_t size) { paths.append(textcodec::decodeLine(data, size)); });
    return paths;
}

} // namespace stats
