#include "catalogue/Catalogue.h"

#include "catalogue/FoldedSearch.h"
#include "platform/HugePages.h"
#include "platform/TextCodec.h"

#include <cstdint>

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
    makeRoomOnHugePages(bytes_, pathBytes);
}

void Catalogue::beginCollection(CollectionKind kind, const QString &title, bool inStats)
{
    collections_.push_back(Collection{kind, inStats, title});
}

void Catalogue::finishSong()
{
    makeRoomOnHugePages(ends_, 1);
    makeRoomOnHugePages(collectionOf_, 1);
    bytes_.push_back('\n');
    ends_.push_back(bytes_.size() - 1);
    collectionOf_.push_back(std::uint32_t(collections_.size() - 1));
    if (collections_.back().inStats)
        ++statCount_;
}

void Catalogue::appendSong(const char *line, std::size_t size)
{
    // A line of Windows-1252 takes up to three bytes per byte in UTF-8.
    makeRoomOnHugePages(bytes_, 3 * size + 1);
    textcodec::appendLineAsUtf8(bytes_, line, size);
    finishSong();
}

void Catalogue::appendSong(const QString &path)
{
    const QByteArray utf8 = path.toUtf8();
    makeRoomOnHugePages(bytes_, std::size_t(utf8.size()) + 1);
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
        makeRoomOnHugePages(bytes_, length + 1);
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

std::vector<std::uint32_t> Catalogue::search(const QString &text, bool all) const
{
    std::vector<std::uint32_t> found;
    std::string needle = text.toUtf8().toStdString();
    // A path never holds a line end, so such a text matches nothing; an empty
    // text is no search.
    if (needle.empty() || needle.find_first_of("\r\n") != std::string::npos)
        return found;

    const FoldedFinder finder(needle);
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
