#include "importers/PlaylistImport.h"

#include "importers/NewCollection.h"
#include "platform/HugePages.h"
#include "platform/TextCodec.h"
#include "store/FileError.h"
#include "store/ListFile.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace importers {

namespace {

constexpr QByteArrayView kM3uHeader = "#EXTM3U";
constexpr QByteArrayView kM3uInfo = "#EXTINF:";
constexpr QByteArrayView kB4sEntry = "    <entry Playstring=\"file:";

template <typename Fn>
void forEachLine(QByteArrayView bytes, Fn &&fn)
{
    textcodec::forEachLine(bytes.data(), std::size_t(bytes.size()),
                           [&fn](const char *data, std::size_t size) { fn(QByteArrayView(data, qsizetype(size))); });
}

// A to Z lowered, every other character as it is: the marks are ASCII, and
// no other character may fold into one of them.
QString asciiLowered(QString text)
{
    for (QChar &c : text) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return text;
}

} // namespace

PlaylistLines m3uLines(QByteArrayView bytes)
{
    PlaylistLines lines;
    // A song takes two lines of some tens of bytes each: room for all at once.
    lines.reserve(std::size_t(bytes.size() / 64));
    bool first = true;
    bool refused = false;
    forEachLine(bytes, [&](QByteArrayView line) {
        if (first) {
            first = false;
            refused = !line.contains(kM3uHeader);
        }
        if (!refused && !line.startsWith(kM3uInfo))
            lines.push_back(line);
    });
    if (first)
        throw ImportRefused(QStringLiteral("Il file della playlist è vuoto."));
    if (refused)
        throw ImportRefused(QStringLiteral("Formato del file *.m3u errato."));
    return lines;
}

PlaylistLines b4sLines(QByteArrayView bytes)
{
    PlaylistLines lines;
    forEachLine(bytes, [&](QByteArrayView line) {
        if (!line.startsWith(kB4sEntry))
            return;
        const QByteArrayView rest = line.sliced(kB4sEntry.size());
        const qsizetype quote = rest.indexOf('"');
        lines.push_back(quote < 0 ? rest : rest.first(quote));
    });
    return lines;
}

PlaylistRules playlistRules(const QString &path)
{
    const QString lowered = asciiLowered(path);
    return {lowered.contains(QLatin1StringView(".m3u")), lowered.contains(QLatin1StringView(".b4s"))};
}

PlaylistLines playlistLines(QByteArrayView bytes, PlaylistRules rules)
{
    PlaylistLines lines;
    if (rules.m3u)
        lines = m3uLines(bytes);
    if (rules.b4s) {
        const PlaylistLines entries = b4sLines(bytes);
        lines.insert(lines.end(), entries.begin(), entries.end());
    }
    return lines;
}

QByteArray listFileBytes(const PlaylistLines &lines)
{
    qsizetype size = 0;
    for (const QByteArrayView line : lines)
        size += line.size() + 2;
    QByteArray bytes(size, Qt::Uninitialized);
    adviseHugePages(bytes.data(), std::size_t(size));
    char *out = bytes.data();
    for (const QByteArrayView line : lines) {
        std::memcpy(out, line.data(), std::size_t(line.size()));
        out += line.size();
        *out++ = '\r';
        *out++ = '\n';
    }
    return bytes;
}

void importPlaylist(const ArchivePaths &paths, const QString &hostFile, const QString &chosenPath,
                    const QString &title, int number)
{
    if (hostFile.isEmpty())
        throwCannotOpen(chosenPath); // a drive letter that stands for no folder
    // A playlist of some hundred thousand lines is read where the system
    // keeps it (mapped), not copied into fresh memory first.
    QFile file(hostFile);
    QByteArray copy;
    QByteArrayView playlist;
    const qint64 size = QFileInfo(hostFile).isFile() ? file.size() : 0;
    const uchar *mapped = size > 0 && file.open(QIODevice::ReadOnly) ? file.map(0, size) : nullptr;
    if (mapped) {
        playlist = QByteArrayView(mapped, qsizetype(size));
    } else {
        copy = listfile::readBytes(hostFile);
        playlist = copy;
    }
    const QByteArray list = listFileBytes(playlistLines(playlist, playlistRules(chosenPath)));
    storeCollection(paths, CollectionKind::Playlist, number, list, title, false);
}

} // namespace importers
