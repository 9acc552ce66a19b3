#include "importers/SongTagsRead.h"

#include "catalogue/SongCopy.h"
#include "platform/PathMapping.h"
#include "platform/TextCodec.h"
#include "store/Archive.h"
#include "store/FileError.h"
#include "store/TagFile.h"

#include <algorithm>
#include <atomic>
#include <thread>


namespace importers {

namespace {

// Fewer songs than this are read by the calling thread alone.
constexpr std::size_t kSongsToShare = 64;

} // namespace

bool readSongTags(ITagReader &reader, const QList<QByteArray> &hostPaths, std::vector<SongTags> &tags,
                  const TagProgress &progress)
{
    tags.assign(std::size_t(hostPaths.size()), SongTags());
    // Reading a song is mostly waiting on its file and on TagLib's parsing of
    // it: the songs are shared out over the cores, song by song. The calling
    // thread reads too, and is the one that reports the progress.
    const std::size_t total = tags.size();
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> done{0};
    std::atomic<bool> stop{false};
    auto readSome = [&](bool reporting) {
        for (std::size_t i; !stop && (i = next++) < total;) {
            if (!hostPaths[qsizetype(i)].isEmpty())
                tags[i] = reader.read(hostPaths[qsizetype(i)]);
            const std::size_t count = ++done;
            if (reporting && progress && !progress(count, total))
                stop = true;
        }
    };
    const unsigned helpers = total < kSongsToShare ? 0 : std::max(1u, std::thread::hardware_concurrency()) - 1;
    std::vector<std::thread> threads;
    for (unsigned n = 0; n < helpers; ++n)
        threads.emplace_back(readSome, false);
    readSome(true);
    for (std::thread &thread : threads)
        thread.join();
    // The last songs may have been read by the others after this thread's last report.
    if (!stop && progress && !progress(total, total))
        stop = true;
    return !stop;
}

QByteArray hostPathOf(const PathMapping::Roots &roots, const QString &archivePath, bool lookOnDisk)
{
    return archivePath.contains(QLatin1String(":\\")) ? PathMapping::toHostBytes(archivePath, roots, lookOnDisk)
                                                      : QByteArray();
}

QByteArray hostPathOf(const PathMapping &mapping, const QString &archivePath)
{
    return hostPathOf(mapping.roots(), archivePath);
}

SongTags songTagsAt(ITagReader &reader, const PathMapping &mapping, const QString &archivePath)
{
    const QByteArray host = hostPathOf(mapping, archivePath);
    return host.isEmpty() ? SongTags() : reader.read(host);
}

QStringList sourcePathsOf(const QByteArray &listBytes, CollectionKind kind, QChar drive)
{
    QStringList paths;
    const QString entry = drive.isNull() ? QString() : QString(drive) + QLatin1Char(':');
    textcodec::forEachLine(listBytes.constData(), std::size_t(listBytes.size()),
                           [&](const char *data, std::size_t size) {
        const QString stored = textcodec::decodeLine(data, size);
        paths.append(kind == CollectionKind::Cd && entry.isEmpty() ? QString() : songcopy::sourcePath(stored, entry));
    });
    return paths;
}

QList<QByteArray> hostPathsOf(const PathMapping &mapping, const QByteArray &listBytes, CollectionKind kind, QChar drive)
{
    return hostPathsOf(mapping, sourcePathsOf(listBytes, kind, drive));
}

QList<QByteArray> hostPathsOf(const PathMapping &mapping, const QStringList &archivePaths)
{
    const PathMapping::Roots roots = mapping.roots();
    QList<QByteArray> paths;
    paths.reserve(archivePaths.size());
    for (const QString &path : archivePaths)
        paths.append(hostPathOf(roots, path));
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
