#include "importers/SingleSongs.h"

#include "platform/TextCodec.h"
#include "store/Archive.h"
#include "store/ArchiveConfig.h"
#include "store/ListFile.h"
#include "store/SingleSongFiles.h"
#include "store/TagFile.h"

#include <cstring>
#include <vector>

namespace singlesongs {

namespace {

// A list file's bytes under the lock, or nothing when there is no such file
// (a folder of that name is no list file: the write that follows reports it).
// A hundred thousand single songs are some megabytes, read once into room of
// their size on huge pages.
class ListBytes {
public:
    ListBytes(const Archive &archive, const QString &hostPath)
    {
        if (archive.isFile(hostPath))
            archive.readBytes(hostPath, buffer_);
    }
    QByteArrayView bytes() const { return QByteArrayView(buffer_.data(), qsizetype(buffer_.size())); }

private:
    RawBuffer<char> buffer_;
};

struct SongSearch {
    qsizetype lines = 0;
    bool found = false;
};

// Counts the lines of a song list and looks for `song` among them, exactly.
// Lines are compared as bytes: a line equals the song when it holds the
// song's own bytes, or when it is a line of Windows-1252 bytes (one character
// a byte) that reads as the song. No line is decoded otherwise.
SongSearch findSong(QByteArrayView list, const QString &song)
{
    const QByteArray encoded = textcodec::encode(song);
    const std::size_t encodedSize = std::size_t(encoded.size());
    const std::size_t characters = std::size_t(song.size());
    SongSearch search;
    textcodec::forEachLineMarked(list.constData(), std::size_t(list.size()),
                                 [&](const char *line, std::size_t length, bool ascii) {
        ++search.lines;
        if (search.found)
            return;
        if (length == encodedSize && std::memcmp(line, encoded.constData(), length) == 0)
            search.found = true;
        else if (!ascii && length == characters && !textcodec::isValidUtf8(line, length))
            search.found = textcodec::decodeLine(line, length) == song;
    });
    return search;
}

// The first `keep` lines of a list file (empty lines added when it has
// fewer), each ending in CR LF, keeping their bytes: the file's own bytes when
// they are already in that form, else rebuilt into `rebuilt`.
QByteArrayView keptLines(QByteArrayView old, qsizetype keep, QByteArray &rebuilt)
{
    const char *data = old.constData();
    const std::size_t size = std::size_t(old.size());
    std::size_t expected = 0; // where the next line starts if every line so far ended in CR LF
    bool written = true;
    qsizetype count = 0;
    std::size_t keptEnd = 0;
    textcodec::forEachLine(data, size, [&](const char *text, std::size_t length) {
        const std::size_t start = std::size_t(text - data);
        written = written && start == expected;
        expected = start + length + 2;
        if (++count == keep)
            keptEnd = expected;
    });
    written = written && expected == size;
    if (written && count >= keep)
        return QByteArrayView(data, qsizetype(keptEnd));

    rebuilt.reserve(old.size() + 2 * keep);
    qsizetype n = 0;
    textcodec::forEachLine(data, size, [&](const char *text, std::size_t length) {
        if (n < keep) {
            rebuilt.append(text, qsizetype(length));
            rebuilt.append("\r\n", 2);
            ++n;
        }
    });
    for (; n < keep; ++n)
        rebuilt.append("\r\n", 2);
    return rebuilt;
}

// A list file with a line added after its first `keep` lines.
class ListWithLine {
public:
    ListWithLine(QByteArrayView old, qsizetype keep, QByteArray line)
        : kept_(keptLines(old, keep, rebuilt_))
        , line_(std::move(line))
    {
    }
    ListWithLine(const ListWithLine &) = delete;
    ListWithLine &operator=(const ListWithLine &) = delete;

    std::vector<QByteArrayView> pieces() const { return {kept_, line_, QByteArrayView("\r\n")}; }

private:
    QByteArray rebuilt_;
    QByteArrayView kept_;
    QByteArray line_;
};

bool holdsLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

} // namespace

QString refusalMessage(Refusal refusal)
{
    switch (refusal) {
    case Refusal::Extension:
        return QStringLiteral("Scrivi un file con l' estensione appropriata, stabilita nel form avanzate.");
    case Refusal::Title:
        return QStringLiteral("Specifica un titolo per la canzone.");
    case Refusal::Duplicate:
        return QStringLiteral("Canzone già presente nell'archivio. Selezionane o scrivine un'altra.");
    case Refusal::LineBreak:
        return QStringLiteral("Il nome del file contiene un ritorno a capo. Scrivilo su una sola riga.");
    }
    return {};
}

Addition addSong(Archive &archive, const QStringList &patterns, const QString &song, const QString &title,
                 const SongTags &tags)
{
    if (!config::hasRecognisedExtension(song, patterns))
        return {Refusal::Extension};
    if (title.isEmpty())
        return {Refusal::Title};
    // From the reading of the song list to the writing of both files, no
    // other program writes them: the line this song takes stays its own.
    ArchiveChange change(archive);
    const ListBytes list(archive, archive.paths().fileList());
    const SongSearch search = findSong(list.bytes(), song);
    if (search.found)
        return {Refusal::Duplicate};
    // A list file cannot hold a line break: the song would become two songs
    // and every later title would stand beside the wrong one.
    if (holdsLineBreak(song))
        return {Refusal::LineBreak};

    const ListBytes titles(archive, archive.paths().fileTitles());
    const ListWithLine titlesFile(titles.bytes(), search.lines, textcodec::encode(listfile::singleLine(title)));
    const ListWithLine songsFile(list.bytes(), search.lines, textcodec::encode(song));
    std::map<std::size_t, QByteArray> tagLines;
    if (!tags.empty()) {
        archive.makeTagsFolder();
        tagLines.emplace(std::size_t(search.lines), tagfile::lineOf(tags));
    }
    singlesongfiles::put(change, titlesFile.pieces(), songsFile.pieces(), true, tagLines);
    change.commit();
    return {std::nullopt, int(search.lines + 1)};
}

} // namespace singlesongs
