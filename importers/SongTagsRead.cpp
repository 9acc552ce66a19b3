#include "importers/SongTagsRead.h"

#include "importers/UnreadableSongs.h"

#include "catalogue/SongCopy.h"
#include "platform/PathMapping.h"
#include "platform/TextCodec.h"
#include "store/Archive.h"
#include "store/FileError.h"
#include "store/ListFile.h"
#include "store/TagFile.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>


namespace importers {

namespace {

// Fewer songs than this are read by one thread, in order.
constexpr std::size_t kSongsToShare = 64;
// How often the calling thread reports the progress while songs are read.
constexpr auto kProgressEvery = std::chrono::milliseconds(100);

} // namespace

TagReadReport readSongTags(ITagReader &reader, const QList<QByteArray> &hostPaths, std::vector<SongTags> &tags,
                           const TagProgress &progress, const UnreadableSongs *unreadable)
{
    const std::size_t total = std::size_t(hostPaths.size());
    tags.assign(total, SongTags());
    TagReadReport report;
    report.results.assign(total, TagReadResult::Stopped);
    // Reading a song is mostly waiting on its file and on the reader: the
    // songs are shared out over the cores, song by song, while the calling
    // thread only reports the progress, so that it answers at every moment
    // whatever a file does to the reader.
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> done{0};
    std::atomic<bool> stop{false};
    std::atomic<bool> readerDown{false};
    std::mutex lock;
    std::condition_variable finished;
    unsigned running = 0;
    // A few songs at a time, so that a reader in another process is sent
    // them together, but never so many that one thread is left all the work.
    const unsigned threads = total < kSongsToShare ? 1u : std::max(1u, std::thread::hardware_concurrency());
    const std::size_t chunk = std::clamp<std::size_t>(total / (std::size_t(std::max(1u, threads)) * 8), 1, 16);
    auto readSome = [&] {
        QList<QByteArray> paths;
        std::vector<std::size_t> songs;
        std::vector<TagReading> readings;
        for (std::size_t first; !stop && (first = next.fetch_add(chunk)) < total;) {
            const std::size_t last = std::min(total, first + chunk);
            paths.clear();
            songs.clear();
            for (std::size_t i = first; i < last; ++i) {
                const QByteArray &path = hostPaths[qsizetype(i)];
                if (unreadable && !path.isEmpty() && unreadable->contains(path))
                    report.results[i] = TagReadResult::Failed;
                else if (path.isEmpty())
                    report.results[i] = TagReadResult::Read;
                else {
                    paths.append(path);
                    songs.push_back(i);
                }
            }
            readings.assign(songs.size(), TagReading());
            if (!songs.empty())
                reader.readTagsOf(paths, readings.data(), &stop);
            for (std::size_t n = 0; n < songs.size(); ++n) {
                if (readings[n].result == TagReadResult::NoReader) {
                    readerDown = true;
                    stop = true;
                }
                tags[songs[n]] = std::move(readings[n].tags);
                report.results[songs[n]] = readings[n].result;
            }
            done += last - first;
        }
        const std::lock_guard<std::mutex> hold(lock);
        --running;
        finished.notify_all();
    };
    std::vector<std::thread> readers;
    const unsigned starting = total == 0 ? 0 : threads;
    running = starting;
    for (unsigned n = 0; n < starting; ++n)
        readers.emplace_back(readSome);
    bool stoppedByProgress = false;
    for (;;) {
        bool allDone = false;
        {
            std::unique_lock<std::mutex> hold(lock);
            allDone = finished.wait_for(hold, kProgressEvery, [&] { return running == 0; });
        }
        if (!stoppedByProgress && progress && !progress(done, total)) {
            stoppedByProgress = true;
            stop = true;
        }
        if (allDone)
            break;
    }
    for (std::thread &thread : readers)
        thread.join();
    for (std::size_t i = 0; i < total; ++i) {
        if (report.results[i] == TagReadResult::NotAudio)
            ++report.notAudio;
        else if (report.results[i] == TagReadResult::Failed) {
            const QByteArray &path = hostPaths[qsizetype(i)];
            if (unreadable && unreadable->contains(path))
                ++report.skipped;
            else
                report.failed.push_back(path);
        }
    }
    if (readerDown) {
        report.noReader = reader.problem();
        if (report.noReader.isEmpty())
            report.noReader = QStringLiteral("il lettore di tag non si avvia");
    }
    report.whole = !stoppedByProgress && !readerDown;
    return report;
}

TagReadReport readSongTagsFor(Archive &archive, ITagReader &reader, const QList<QByteArray> &hostPaths,
                              std::vector<SongTags> &tags, const TagProgress &progress)
{
    const UnreadableSongs unreadable = UnreadableSongs::of(archive);
    TagReadReport report = readSongTags(reader, hostPaths, tags, progress, &unreadable);
    UnreadableSongs::remember(archive, report.failed);
    return report;
}

QString tagReadNotes(const TagReadReport &report, const QString &withoutTags)
{
    QStringList notes;
    if (report.notAudio > 0)
        notes.append(QStringLiteral("%1 file non sono audio e non sono stati letti").arg(report.notAudio));
    if (!report.failed.empty())
        notes.append(QStringLiteral("%1 file hanno bloccato il lettore di tag e non saranno più letti")
                         .arg(report.failed.size()));
    if (report.skipped > 0)
        notes.append(QStringLiteral("%1 file saltati perché avevano già bloccato il lettore di tag")
                         .arg(report.skipped));
    if (!report.noReader.isEmpty())
        notes.append(withoutTags.isEmpty() ? report.noReader : report.noReader + QStringLiteral(": ") + withoutTags);
    QString text = notes.join(QStringLiteral("; "));
    if (!text.isEmpty()) {
        text[0] = text[0].toUpper();
        text += QLatin1Char('.');
    }
    return text;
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

TagReading songTagsAt(ITagReader &reader, const PathMapping &mapping, const QString &archivePath)
{
    const QByteArray host = hostPathOf(mapping, archivePath);
    return host.isEmpty() ? TagReading() : reader.readTags(host);
}

QString tagReadingNote(const TagReading &reading)
{
    switch (reading.result) {
    case TagReadResult::NotAudio:
        return QStringLiteral("Il file non è audio: la canzone è aggiunta senza tag.");
    case TagReadResult::Failed:
        return QStringLiteral("Il file ha bloccato il lettore di tag: la canzone è aggiunta senza tag.");
    case TagReadResult::NoReader:
        return QStringLiteral("Il lettore di tag non si avvia: la canzone è aggiunta senza tag.");
    case TagReadResult::Read:
    case TagReadResult::Stopped:
        break;
    }
    return {};
}

QStringList sourcePathsOf(const QByteArray &listBytes, CollectionKind kind, QChar drive)
{
    QStringList paths;
    const QString entry = drive.isNull() ? QString() : QString(drive) + QLatin1Char(':');
    textcodec::forEachLine(listBytes.constData(), std::size_t(listBytes.size()),
                           [&](const char *data, std::size_t size) {
        if (!listfile::isSong(std::string_view(data, size)) || (kind == CollectionKind::Cd && entry.isEmpty())) {
            paths.append(QString());
            return;
        }
        paths.append(songcopy::sourcePath(textcodec::decodeLine(data, size), entry));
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
    TagReadReport report = readSongTagsFor(archive, reader, hostPathsOf(mapping, listBytes, kind, drive), tags, progress);
    TagReadOutcome outcome{taggedCount(tags), tags.size(), !report.whole && report.noReader.isEmpty(), false,
                           std::move(report)};
    if (!outcome.report.whole)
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
    const QString notes = tagReadNotes(outcome.report);
    const QString summary = QStringLiteral("%1 canzoni con tag su %2").arg(outcome.tagged).arg(outcome.songs);
    return notes.isEmpty() ? summary : summary + QStringLiteral(". ") + notes.chopped(1);
}

} // namespace importers
