#include "catalogue/Catalogue.h"

#include "platform/TextCodec.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void Catalogue::clear()
{
    bytes_.clear();
    ends_.clear();
    collectionOf_.clear();
    collections_.clear();
    statCount_ = 0;
}

void Catalogue::reserve(std::size_t pathBytes)
{
    // Room beyond what is already held, so that the auto-scan folder's songs
    // and then the list files' can each ask for their own. A path is seldom
    // shorter than 32 bytes: more songs than that only grow the indexes.
    bytes_.reserveMore(pathBytes);
    ends_.reserveMore(pathBytes / 32);
    collectionOf_.reserveMore(pathBytes / 32);
}

void Catalogue::checkRoom(std::size_t more) const
{
    // A line of Windows-1252 takes up to three bytes per byte in UTF-8.
    if (more > kMaxBytes / 3 || bytes_.size() + 3 * more + 1 > kMaxBytes)
        throw std::length_error("the catalogue holds at most 4 GB of paths");
}

void Catalogue::beginCollection(CollectionKind kind, const QString &title, bool inStats)
{
    collections_.push_back(Collection{kind, inStats, title});
}

void Catalogue::finishSong(char *end)
{
    *end++ = '\n';
    bytes_.setSize(std::size_t(end - bytes_.data()));
    ends_.push(std::uint32_t(bytes_.size() - 1));
    collectionOf_.push(std::uint32_t(collections_.size() - 1));
    if (collections_.back().inStats)
        ++statCount_;
}

void Catalogue::appendSong(const char *line, std::size_t size)
{
    checkRoom(size);
    bytes_.reserveMore(3 * size + 1);
    finishSong(textcodec::writeLineAsUtf8(bytes_.tail(), line, size));
}

void Catalogue::appendSong(const QString &path)
{
    const QByteArray utf8 = path.toUtf8();
    appendSong(utf8.constData(), std::size_t(utf8.size()));
}

void Catalogue::appendListFile(const char *bytes, std::size_t size)
{
    checkRoom(size);
    // The lines take no more room than the file, CR LF becoming '\n', unless
    // Windows-1252 bytes grow them.
    bytes_.reserveMore(size + 1);
    char *out = bytes_.tail();
    const std::size_t first = ends_.size();
    textcodec::forEachLineMarked(bytes, size, [&](const char *line, std::size_t length, bool ascii) {
        if (ascii) {
            std::memcpy(out, line, length);
            out += length;
        } else {
            bytes_.setSize(std::size_t(out - bytes_.data()));
            bytes_.reserveMore(3 * length + 1);
            out = textcodec::writeLineAsUtf8(bytes_.tail(), line, length);
        }
        *out = '\n';
        ends_.push(std::uint32_t(out - bytes_.data()));
        ++out;
    });
    bytes_.setSize(std::size_t(out - bytes_.data()));
    // Every song of the file belongs to the collection begun last.
    collectionOf_.fillTo(ends_.size(), std::uint32_t(collections_.size() - 1));
    if (collections_.back().inStats)
        statCount_ += ends_.size() - first;
}

std::string_view Catalogue::pathBytes(std::size_t index) const
{
    const std::size_t start = startOf(index);
    return std::string_view(bytes_.data() + start, ends_[index] - start);
}

QString Catalogue::path(std::size_t index) const
{
    const std::string_view bytes = pathBytes(index);
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

QString Catalogue::title(std::size_t index) const { return collections_[collectionOf_[index]].title; }
CollectionKind Catalogue::kind(std::size_t index) const { return collections_[collectionOf_[index]].kind; }
bool Catalogue::inStats(std::size_t index) const { return collections_[collectionOf_[index]].inStats; }

SongEntry Catalogue::entry(std::size_t index) const
{
    return SongEntry{path(index), title(index), kind(index)};
}

std::size_t Catalogue::memoryUsed() const
{
    std::size_t titles = 0;
    for (const Collection &c : collections_)
        titles += std::size_t(c.title.capacity()) * sizeof(QChar);
    return bytes_.capacity() + ends_.capacity() * sizeof(ends_[0])
        + collectionOf_.capacity() * sizeof(collectionOf_[0]) + collections_.capacity() * sizeof(Collection) + titles;
}

namespace {

char foldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
}

bool isAsciiLetter(char c)
{
    const char lower = foldAscii(c);
    return lower >= 'a' && lower <= 'z';
}

bool equalsFolded(const char *text, const std::string &needle)
{
    for (std::size_t k = 0; k < needle.size(); ++k) {
        if (foldAscii(text[k]) != needle[k])
            return false;
    }
    return true;
}

// Finds the first place at or after `from` where `needle` (already folded)
// occurs in `text` with the ASCII letters folded. The filter compares the
// needle's first and last bytes at 16 positions at a time; a letter is
// compared with its 0x20 bit set, which matches exactly its two cases.
class FoldedFinder {
public:
    explicit FoldedFinder(std::string needle)
        : needle_(std::move(needle))
    {
    }

    std::size_t find(std::string_view text, std::size_t from) const
    {
        const std::size_t n = needle_.size();
        const std::size_t size = text.size();
        if (n > size)
            return std::string::npos;
        const std::size_t lastStart = size - n;
        const char *data = text.data();
        std::size_t i = from;
#if defined(__SSE2__)
        const char first = needle_.front();
        const char last = needle_.back();
        const __m128i firstOr = _mm_set1_epi8(isAsciiLetter(first) ? 0x20 : 0);
        const __m128i lastOr = _mm_set1_epi8(isAsciiLetter(last) ? 0x20 : 0);
        const __m128i firstWant = _mm_set1_epi8(first);
        const __m128i lastWant = _mm_set1_epi8(last);
        for (; i + 16 <= lastStart + 1; i += 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i + n - 1));
            const __m128i hit = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(a, firstOr), firstWant),
                                              _mm_cmpeq_epi8(_mm_or_si128(b, lastOr), lastWant));
            unsigned mask = unsigned(_mm_movemask_epi8(hit));
            while (mask != 0) {
                const std::size_t at = i + std::size_t(__builtin_ctz(mask));
                if (equalsFolded(data + at, needle_))
                    return at;
                mask &= mask - 1;
            }
        }
#endif
        for (; i <= lastStart; ++i) {
            if (equalsFolded(data + i, needle_))
                return i;
        }
        return std::string::npos;
    }

private:
    std::string needle_;
};

} // namespace

std::vector<std::uint32_t> Catalogue::search(const QString &text, bool all) const
{
    std::vector<std::uint32_t> found;
    std::string needle = text.toUtf8().toStdString();
    // A path never holds a line end, so such a text matches nothing; an empty
    // text is no search.
    if (needle.empty() || needle.find_first_of("\r\n") != std::string::npos)
        return found;
    for (char &c : needle)
        c = foldAscii(c);

    const FoldedFinder finder(std::move(needle));
    std::size_t song = 0;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = finder.find(std::string_view(bytes_.data(), bytes_.size()), from);
        if (at == std::string::npos)
            break;
        // The song whose '\n' is the first at or after the hit: the next
        // one when hits are close, else found by halving.
        if (ends_[song] < at)
            song = std::size_t(std::lower_bound(ends_.begin() + song, ends_.end(), std::uint32_t(at)) - ends_.begin());
        if (all || inStats(song))
            found.push_back(std::uint32_t(song));
        from = ends_[song] + 1;
    }
    return found;
}
