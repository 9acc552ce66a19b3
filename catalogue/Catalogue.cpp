#include "catalogue/Catalogue.h"

#include "catalogue/FoldedSearch.h"
#include "platform/ContentHash.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>

void Catalogue::clear()
{
    tagBytes_.clear();
    tagEnds_.clear();
    bytes_.clear();
    ends_.clear();
    outOfStats_.clear();
    collections_.clear();
    statCount_ = 0;
}

void Catalogue::reserve(std::size_t pathBytes)
{
    // Room beyond what is already held, so that the auto-scan folder's songs
    // and then the list files' can each ask for their own. A path is seldom
    // shorter than 32 bytes: more songs than that only grow the indexes.
    // What will surely be filled is made present in one go (see populate()),
    // and no more, since every page made present is memory held: the paths'
    // room less the CR that ends each line of a list file (a 64th of paths
    // of 64 bytes), and the ends' for paths of 80 bytes. The rest is made
    // present as it is filled.
    bytes_.reserveMore(pathBytes);
    bytes_.populateMore(pathBytes - pathBytes / 64);
    ends_.reserveMore(pathBytes / 32, pathBytes / 80);
}

void Catalogue::checkRoom(std::size_t more) const
{
    // A line of Windows-1252 takes up to three bytes per byte in UTF-8.
    if (more > kMaxBytes / 3 || bytes_.size() + 3 * more + 1 > kMaxBytes)
        throw std::length_error("the catalogue holds at most 4 GB of paths");
}

void Catalogue::beginCollection(CollectionKind kind, const QString &title, bool inStats, int number)
{
    collections_.push_back(Collection{kind, inStats, title, number, std::uint32_t(allCount())});
}

void Catalogue::finishSong(char *end)
{
    *end++ = '\n';
    bytes_.setSize(std::size_t(end - bytes_.data()));
    ends_.push(std::uint32_t(bytes_.size() - 1));
    if (collections_.back().inStats)
        ++statCount_;
    else
        markOutOfStats(ends_.size() - 1, ends_.size());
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

void Catalogue::appendListFile(const char *bytes, std::size_t size, std::uint64_t *hash)
{
    checkRoom(size);
    // The lines take no more room than the file, CR LF becoming '\n', unless
    // Windows-1252 bytes grow them.
    bytes_.reserveMore(size + 1);
    char *out = bytes_.tail();
    const std::size_t first = ends_.size();
    auto appendLine = [&](const char *line, std::size_t length, bool ascii) {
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
    };
    // The hash takes the blocks the scan looks at while they are at hand,
    // then whatever the scan left.
    ContentHash hasher(size);
    std::size_t hashed = 0;
    auto hashBlock = [&](const char *block) {
        if (hash) {
            hasher.add64(block);
            hashed += 64;
        }
    };
    textcodec::forEachLineMarked(bytes, size, appendLine, hashBlock);
    if (hash) {
        for (; hashed + 64 <= size; hashed += 64)
            hasher.add64(bytes + hashed);
        *hash = hasher.finish(bytes + hashed, size - hashed);
    }
    bytes_.setSize(std::size_t(out - bytes_.data()));
    // Every song of the file belongs to the collection begun last.
    if (collections_.back().inStats)
        statCount_ += ends_.size() - first;
    else
        markOutOfStats(first, ends_.size());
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

void Catalogue::markOutOfStats(std::size_t from, std::size_t to)
{
    outOfStats_.fillTo((to + 63) / 64, 0);
    for (std::size_t song = from; song < to; ++song)
        outOfStats_.data()[song / 64] |= std::uint64_t(1) << (song % 64);
}

std::size_t Catalogue::collectionOf(std::size_t index) const
{
    // The last collection that begins at or before the song: empty ones
    // begin where the next does, and come before it.
    const auto after = std::upper_bound(collections_.begin(), collections_.end(), index,
                                        [](std::size_t song, const Collection &c) { return song < c.firstSong; });
    return std::size_t(after - collections_.begin()) - 1;
}

QString Catalogue::title(std::size_t index) const
{
    return collections_[collectionOf(index)].title;
}
CollectionKind Catalogue::kind(std::size_t index) const
{
    return collections_[collectionOf(index)].kind;
}
bool Catalogue::inStats(std::size_t index) const
{
    return index / 64 >= outOfStats_.size() || (outOfStats_[index / 64] & (std::uint64_t(1) << (index % 64))) == 0;
}

int Catalogue::number(std::size_t index) const
{
    return collections_[collectionOf(index)].number;
}

SongEntry Catalogue::entry(std::size_t index) const
{
    return SongEntry{path(index), title(index), kind(index)};
}

std::size_t Catalogue::memoryUsed() const
{
    std::size_t titles = 0;
    for (const Collection &c : collections_)
        titles += std::size_t(c.title.capacity()) * sizeof(QChar);
    return bytes_.capacity() + ends_.bytesHeld() + outOfStats_.capacity() * sizeof(outOfStats_[0])
        + collections_.capacity() * sizeof(Collection) + titles + tagBytes_.capacity()
        + tagEnds_.capacity() * sizeof(tagEnds_[0]);
}

std::vector<std::uint32_t> Catalogue::search(const QString &text, bool all) const
{
    return search(text, all, 0, allCount());
}

std::vector<std::uint32_t> Catalogue::search(const QString &text, bool all, std::size_t first, std::size_t end) const
{
    std::vector<std::uint32_t> found;
    search(text, all, first, end, found);
    return found;
}

void Catalogue::search(const QString &text, bool all, std::size_t first, std::size_t end,
                       std::vector<std::uint32_t> &found) const
{
    std::string needle = text.toUtf8().toStdString();
    // A path never holds a line end, so such a text matches nothing; an empty
    // text is no search.
    if (needle.empty() || needle.find_first_of("\r\n") != std::string::npos || first >= end)
        return;

    // The songs' paths are whole lines of the block: the matching lines are
    // the songs found.
    const std::size_t from = startOf(first);
    const std::size_t before = found.size();
    const FoldedFinder finder(needle);
    finder.matchingLines(std::string_view(bytes_.data() + from, startOf(end) - from), std::uint32_t(first), found);
    if (all)
        return;
    // The songs out of the statistics all lie below the end of their marks:
    // with none, no song found is looked at again.
    const auto marked = std::lower_bound(found.begin() + std::ptrdiff_t(before), found.end(),
                                         std::uint32_t(std::min<std::size_t>(outOfStats_.size() * 64, UINT32_MAX)));
    found.erase(std::remove_if(found.begin() + std::ptrdiff_t(before), marked,
                               [this](std::uint32_t song) { return !inStats(song); }),
                marked);
}

std::vector<std::uint32_t> Catalogue::songsBeyondAscii(std::size_t first, std::size_t end) const
{
    // One pass over the block of their paths: at each byte beyond ASCII, the
    // song whose line holds it, then on after that line.
    std::vector<std::uint32_t> found;
    const std::size_t stop = startOf(end);
    std::size_t song = first;
    for (std::size_t at = textcodec::firstBeyondAscii(bytes_.data(), startOf(first), stop); at < stop;
         at = textcodec::firstBeyondAscii(bytes_.data(), at, stop)) {
        while (ends_[song] < at)
            ++song;
        found.push_back(std::uint32_t(song));
        at = std::size_t(ends_[song]) + 1;
        ++song;
    }
    return found;
}

void Catalogue::setTagLine(std::size_t index, std::string_view line)
{
    if (tagBytes_.size() + line.size() + 1 >= kMaxBytes)
        return; // tags beyond what a catalogue holds are left out, never the songs
    tagEnds_.fillTo(index, std::uint32_t(tagBytes_.size()));
    tagBytes_.append(line.data(), line.size());
    tagBytes_.push('\n');
    tagEnds_.push(std::uint32_t(tagBytes_.size()));
}

bool Catalogue::appendTagFile(std::size_t firstSong, std::size_t songs, const TagBodyStart &bodyStart,
                              const std::function<std::optional<std::size_t>(const TagRoom &room)> &read)
{
    // The file is read into the room beyond the kept lines, and its lines
    // become theirs by their ends alone once the first line is dropped.
    const std::size_t base = tagBytes_.size();
    const std::optional<std::size_t> size = read([this, base](std::size_t used, std::size_t wanted) {
        tagBytes_.setSize(base + used);
        tagBytes_.reserveMore(wanted - used);
        tagBytes_.setSize(base);
        return tagBytes_.tail();
    });
    char *file = tagBytes_.tail();
    if (!size || base + *size >= kMaxBytes)
        return false;
    const std::optional<tagfile::BodyStart> start = bodyStart(std::string_view(file, *size));
    if (!start)
        return false;
    const std::size_t body = *size - start->offset;
    std::memmove(file, file + start->offset, body);
    if (body == 0)
        return songs == 0 && (!start->bodyHash || *start->bodyHash == ContentHash::of(file, 0));
    return keepTagBody(firstSong, songs, body, start->bodyHash);
}

bool Catalogue::appendTagLines(std::size_t firstSong, std::string_view body, std::size_t songs)
{
    const auto atStart = [](std::string_view) { return std::optional<tagfile::BodyStart>(tagfile::BodyStart()); };
    return appendTagFile(firstSong, songs, atStart, [&](const TagRoom &room) -> std::optional<std::size_t> {
        if (!body.empty())
            std::memcpy(room(0, body.size()), body.data(), body.size());
        return body.size();
    });
}

bool Catalogue::keepTagBody(std::size_t firstSong, std::size_t songs, std::size_t size,
                            std::optional<std::uint64_t> hash)
{
    // One pass over the body (the `size` bytes beyond the kept lines), 64
    // bytes at a time: each line's end kept as it
    // is found, its tabs counted on the way, and all of them taken back when
    // one line is damaged or the count is wrong.
    const char *body = tagBytes_.tail();
    const std::size_t base = tagBytes_.size();
    const std::size_t keptEnds = tagEnds_.size();
    tagEnds_.fillTo(firstSong, std::uint32_t(base));
    tagEnds_.reserveMore(songs);
    std::size_t song = 0;
    std::size_t lineStart = 0;
    std::size_t tabs = 0; // in the line at hand, before the block at hand
    bool whole = body[size - 1] == '\n';
    auto endLine = [&](std::size_t at, std::size_t tabsInLine) {
        whole = whole && song < songs && tabsInLine == (at == lineStart ? 0 : 7);
        if (whole)
            tagEnds_.push(std::uint32_t(base + at + 1));
        ++song;
        lineStart = at + 1;
    };
    ContentHash bodyHash(size); // worked out in the same pass, when the file names one
    std::size_t i = 0;
    for (; whole && i + 64 <= size; i += 64) {
        if (hash)
            bodyHash.add64(body + i);
        std::uint64_t ends = textcodec::detail::bytesEqual64(body + i, '\n');
        std::uint64_t tabBits = textcodec::detail::bytesEqual64(body + i, '\t');
        for (; ends != 0; ends &= ends - 1) {
            const std::size_t at = std::size_t(__builtin_ctzll(ends));
            const std::uint64_t before = ~textcodec::detail::bitsFrom(at);
            endLine(i + at, tabs + std::size_t(__builtin_popcountll(tabBits & before)));
            tabBits &= ~before;
            tabs = 0;
        }
        tabs += std::size_t(__builtin_popcountll(tabBits));
    }
    for (; whole && i < size; ++i) {
        if (body[i] == '\n') {
            endLine(i, tabs);
            tabs = 0;
        } else if (body[i] == '\t') {
            ++tabs;
        }
    }
    if (whole && hash)
        whole = bodyHash.finish(body + (size & ~std::size_t(63)), size & 63) == *hash;
    if (whole && song == songs) {
        tagBytes_.setSize(base + size);
        return true;
    }
    tagEnds_.setSize(keptEnds);
    return false;
}

void Catalogue::takeTags(Catalogue &from)
{
    std::swap(tagBytes_, from.tagBytes_);
    std::swap(tagEnds_, from.tagEnds_);
}

void Catalogue::reserveTags(std::size_t bytes)
{
    tagBytes_.reserveMore(bytes);
    tagEnds_.reserveMore(bytes / 32);
}

void Catalogue::replaceTagLines(std::size_t first, const std::vector<std::string_view> &lines)
{
    Catalogue old;
    std::swap(old.tagBytes_, tagBytes_);
    std::swap(old.tagEnds_, tagEnds_);
    const std::size_t songs = std::max(old.tagEnds_.size(), first + lines.size());
    for (std::size_t i = 0; i < songs; ++i) {
        const bool replaced = i >= first && i - first < lines.size();
        const std::string_view line = replaced ? lines[i - first] : old.tagLine(i);
        if (!line.empty())
            setTagLine(i, line);
    }
}

std::string_view Catalogue::tagLine(std::size_t index) const
{
    if (index >= tagEnds_.size())
        return {};
    const std::size_t start = index == 0 ? 0 : tagEnds_[index - 1];
    const std::size_t end = tagEnds_[index];
    return std::string_view(tagBytes_.data() + start, end == start ? 0 : end - start - 1); // without its LF
}

SongTags Catalogue::tags(std::size_t index) const
{
    const std::string_view line = tagLine(index);
    std::vector<std::string_view> fields;
    std::size_t from = 0;
    for (std::size_t tab; (tab = line.find('\t', from)) != std::string_view::npos; from = tab + 1)
        fields.push_back(line.substr(from, tab - from));
    fields.push_back(line.substr(from));
    if (fields.size() != 8)
        return {};
    auto text = [&](int i) {
        return QString::fromUtf8(fields[std::size_t(i)].data(), qsizetype(fields[std::size_t(i)].size()));
    };
    auto number = [&](int i) {
        return QByteArray(fields[std::size_t(i)].data(), qsizetype(fields[std::size_t(i)].size())).toInt();
    };
    return SongTags{text(0), text(1), text(2), text(4), number(3), number(5), number(6), number(7)};
}

std::vector<std::uint32_t> Catalogue::searchTags(const std::string &text) const
{
    std::vector<std::uint32_t> found;
    // A tag holds no control character: such a text matches none.
    if (text.empty() || tagBytes_.empty()
        || std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
        return found;
    const FoldedFinder finder(text);
    const std::string_view block(tagBytes_.data(), tagBytes_.size());
    std::size_t song = 0;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = finder.find(block, from);
        if (at == std::string::npos)
            break;
        // The song whose line holds the hit: its end is the first beyond it.
        song = std::size_t(std::upper_bound(tagEnds_.begin() + song, tagEnds_.end(), std::uint32_t(at))
                           - tagEnds_.begin());
        const std::size_t start = song == 0 ? 0 : tagEnds_[song - 1];
        // Only the artist, title, album and genre count: fields 0, 1, 2 and 4.
        const auto field = std::count(tagBytes_.data() + start, tagBytes_.data() + at, '\t');
        if (field <= 2 || field == 4) {
            found.push_back(std::uint32_t(song));
            from = tagEnds_[song];
        } else {
            from = at + 1;
        }
    }
    return found;
}
