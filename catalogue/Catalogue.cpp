#include "catalogue/Catalogue.h"

#include "platform/HugePages.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Makes room for `more` elements, at least doubling. A million songs fill
// about 100 MB: the new buffer is advised onto huge pages before the old
// elements are copied into it, so that no page of it is touched before.
template <typename Buffer>
void makeRoom(Buffer &buffer, std::size_t more)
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

} // namespace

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
    // Room beyond the paths already held, so that the auto-scan folder's songs
    // and then the list files' can each ask for their own.
    makeRoom(bytes_, pathBytes);
}

void Catalogue::beginCollection(CollectionKind kind, const QString &title, bool inStats)
{
    collections_.push_back(Collection{kind, inStats, title});
}

void Catalogue::finishSong()
{
    makeRoom(ends_, 1);
    makeRoom(collectionOf_, 1);
    bytes_.push_back('\n');
    ends_.push_back(bytes_.size() - 1);
    collectionOf_.push_back(std::uint32_t(collections_.size() - 1));
    if (collections_.back().inStats)
        ++statCount_;
}

void Catalogue::appendSong(const char *line, std::size_t size)
{
    // A line of Windows-1252 takes up to three bytes per byte in UTF-8.
    makeRoom(bytes_, 3 * size + 1);
    textcodec::appendLineAsUtf8(bytes_, line, size);
    finishSong();
}

void Catalogue::appendSong(const QString &path)
{
    const QByteArray utf8 = path.toUtf8();
    makeRoom(bytes_, std::size_t(utf8.size()) + 1);
    bytes_.append(utf8.constData(), std::size_t(utf8.size()));
    finishSong();
}

void Catalogue::appendListFile(const char *bytes, std::size_t size)
{
    textcodec::forEachLineMarked(bytes, size, [this](const char *line, std::size_t length, bool ascii) {
        if (!ascii) {
            appendSong(line, length);
            return;
        }
        // Plain ASCII, most lines: UTF-8 as it stands.
        makeRoom(bytes_, length + 1);
        bytes_.append(line, length);
        finishSong();
    });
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

    std::size_t find(const std::string &text, std::size_t from) const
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
        const std::size_t at = finder.find(bytes_, from);
        if (at == std::string::npos)
            break;
        while (ends_[song] < at)
            ++song;
        if (all || inStats(song))
            found.push_back(std::uint32_t(song));
        from = ends_[song] + 1;
    }
    return found;
}
