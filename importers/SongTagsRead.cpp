#include "importers/SongTagsRead.h"

#include "catalogue/SongCopy.h"
#include "platform/PathMapping.h"
#include "platform/TextCodec.h"
#include "store/Archive.h"
#include "store/FileError.h"
#include "store/TagFile.h"


namespace importers {

bool readSongTags(ITagReader &reader, const QList<QByteArray> &hostPaths, std::vector<SongTags> &tags,
                  const TagProgress &progress)
{
    tags.assign(std::size_t(hostPaths.size()), SongTags());
    for (qsizetype i = 0; i < hostPaths.size(); ++i) {
        if (!hostPaths[i].isEmpty())
            tags[std::size_t(i)] = reader.read(hostPaths[i]);
        if (progress && !progress(std::size_t(i) + 1, tags.size()))
            return false;
    }
    return true;
}

QByteArray hostPathOf(const PathMapping &mapping, const QString &archivePath)
{
    return archivePath.contains(QLatin1String(":\\")) ? mapping.toHostBytes(archivePath) : QByteArray();
}

SongTags songTagsAt(ITagReader &reader, const PathMapping &mapping, const QString &archivePath)
{
    const QByteArray host = hostPathOf(mapping, archivePath);
    return host.isEmpty() ? SongTags() : reader.read(host);
}

QList<QByteArray> hostPathsOf(const PathMapping &mapping, const QByteArray &listBytes, CollectionKind kind, QChar drive)
{
    QList<QByteArray> paths;
    const QString entry = drive.isNull() ? QString() : QString(drive) + QLatin1Char(':');
    textcodec::forEachLine(listBytes.constData(), std::size_t(listBytes.size()),
                           [&](const char *data, std::size_t size) {
        const QString stored = textcodec::decodeLine(data, size);
        const QString source =
            kind == CollectionKind::Cd && entry.isEmpty() ? QString() : songcopy::sourcePath(stored, entry);
        paths.append(hostPathOf(mapping, source));
    });
    return paths;
}

QList<QByteArray> hostPathsOf(const PathMapping &mapping, const QStringList &archivePaths)
{
    QList<QByteArray> paths;
    paths.reserve(archivePaths.size());
    for (const QString &path : archivePaths)
        paths.append(hostPathOf(mapping, path));
    return paths;
}

std::size_t taggedCount(const std::vector<SongTags> &tags)
{
    std::size_t tagged = 0;
    for (const SongTags &t : tags)
        tagged += t.hasTags();
    return tagged;
}

std::vector<SongTags> storedTags(const Archive &archive, const QString &listFile, const QByteArray &listBytes)
{
    const QString tagFile = archive.paths().tagFileOf(listFile);
    std::optional<std::vector<SongTags>> tags;
    if (archive.isFile(tagFile))
        tags = tagfile::parse(archive.readBytes(tagFile), listBytes);
    return tags ? std::move(*tags) : std::vector<SongTags>(tagfile::lineCount(listBytes));
}

TagReadOutcome rereadTags(Archive &archive, const PathMapping &mapping, ITagReader &reader, CollectionKind kind,
                          int number, QChar drive, const TagProgress &progress)
{
    const QString listFile = archive.paths().listFileOf(kind, number);
    const QByteArray listBytes = archive.readBytes(listFile);
    // No lock while the songs are read: a disc reads slowly.
    std::vector<SongTags> tags;
    const bool whole = readSongTags(reader, hostPathsOf(mapping, listBytes, kind, drive), tags, progress);
    TagReadOutcome outcome{taggedCount(tags), tags.size(), !whole, false};
    if (outcome.stopped)
        return outcome;
    archive.makeTagsFolder();
    ArchiveChange change(archive);
    outcome.changed = archive.readBytes(listFile) != listBytes;
    if (outcome.changed)
        return outcome;
    change.put(archive.paths().tagFileOf(listFile), tagfile::format(listBytes, tags));
    change.commit();
    return outcome;
}

QString tagReadSummary(const TagReadOutcome &outcome)
{
    return QStringLiteral("%1 canzoni con tag su %2").arg(outcome.tagged).arg(outcome.songs);
}

} // namespace importers
