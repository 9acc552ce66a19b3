#include "importers/PlaylistImport.h"

#include "importers/NewCollection.h"
#include "platform/AsciiFold.h"
#include "platform/TextCodec.h"
#include "store/FileError.h"
#include "store/IniFile.h"
#include "store/Archive.h"

#include <cstring>
#include <optional>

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

} // namespace

PlaylistLines m3uLines(QByteArrayView bytes)
{
    PlaylistLines lines;
    // A song takes two lines of some tens of bytes each: room for all at once.
    lines.reserveMore(std::size_t(bytes.size() / 64));
    bool first = true;
    bool refused = false;
    forEachLine(bytes, [&](QByteArrayView line) {
        if (first) {
            first = false;
            refused = !line.contains(kM3uHeader);
        }
        if (!refused && !line.startsWith(kM3uInfo))
            lines.push(line);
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
        lines.push(quote < 0 ? rest : rest.first(quote));
    });
    return lines;
}

PlaylistRules playlistRules(const QString &path)
{
    // A to Z lowered only: the marks are ASCII, and no other character may
    // fold into one of them.
    const QString lowered = asciifold::lower(path);
    return {lowered.contains(QLatin1StringView(".m3u")), lowered.contains(QLatin1StringView(".b4s"))};
}

PlaylistLines playlistLines(QByteArrayView bytes, PlaylistRules rules)
{
    PlaylistLines lines;
    if (rules.m3u)
        lines = m3uLines(bytes);
    if (rules.b4s) {
        const PlaylistLines entries = b4sLines(bytes);
        lines.append(entries.data(), entries.size());
    }
    return lines;
}

RawBuffer<char> listFileBytes(const PlaylistLines &lines)
{
    std::size_t size = 0;
    for (const QByteArrayView line : lines)
        size += std::size_t(line.size()) + 2;
    RawBuffer<char> bytes;
    bytes.reserveMore(size);
    char *out = bytes.tail();
    for (const QByteArrayView line : lines) {
        std::memcpy(out, line.data(), std::size_t(line.size()));
        out += line.size();
        *out++ = '\r';
        *out++ = '\n';
    }
    bytes.setSize(size);
    return bytes;
}

int importPlaylist(Archive &archive, const QString &hostFile, const QString &chosenPath, const QString &title,
                   const ReadTagsOf &readTags)
{
    if (hostFile.isEmpty())
        throwCannotOpen(chosenPath); // a drive letter that stands for no folder
    // A playlist of some hundred thousand lines is read once into room of its
    // size on huge pages: here that is cheaper than mapping it, whose every
    // page the parse would then fault in.
    RawBuffer<char> playlist;
    archive.readBytes(hostFile, playlist);
    const PlaylistLines lines =
        playlistLines(QByteArrayView(playlist.data(), qsizetype(playlist.size())), playlistRules(chosenPath));
    const RawBuffer<char> list = listFileBytes(lines);
    const QByteArrayView listBytes(list.data(), qsizetype(list.size()));
    std::optional<std::vector<SongTags>> tags;
    if (readTags)
        tags = readTags(listBytes.toByteArray());
    return storeCollection(archive, CollectionKind::Playlist, listBytes, title, false, tags ? &*tags : nullptr);
}

} // namespace importers
