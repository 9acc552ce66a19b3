#include "catalogue/ArchiveLoad.h"

#include "platform/ContentHash.h"
#include "platform/FindFile.h"
#include "platform/TextCodec.h"
#include "store/Archive.h"
#include "store/FileError.h"
#include "store/IniFile.h"
#include "store/TagFile.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

void report(const LoadProgress &progress, LoadStep step)
{
    if (progress)
        progress(step);
}

// Entry N of a title list, counted from 1; a missing entry gives an empty title.
QString titleOf(const QStringList &titles, qsizetype number)
{
    return number >= 1 && number <= titles.size() ? titles[number - 1] : QString();
}

// Told of each list file a load has just given the catalogue: its size and
// ContentHash, and the index of its first song.
using ListRead =
    std::function<void(const QString &listFile, std::size_t size, std::uint64_t hash, std::size_t firstSong)>;

void loadCollectionsOf(const Archive &archive, const ArchiveSettings &settings, CollectionKind kind,
                       Catalogue &catalogue, const ListRead &read)
{
    for (int n = 1; n <= int(settings.titles(kind).size()); ++n) {
        const QString file = archive.paths().collectionFile(kind, n);
        const QByteArray bytes = archive.readBytes(file);
        const std::size_t first = catalogue.allCount();
        std::uint64_t hash = 0;
        appendCollection(catalogue, settings, kind, n, bytes, file, read ? &hash : nullptr);
        if (read)
            read(file, std::size_t(bytes.size()), hash, first);
    }
}

void loadSingleSongs(const Archive &archive, const ArchiveSettings &settings, Catalogue &catalogue,
                     const ListRead &read = {})
{
    const QByteArray bytes = archive.readBytes(archive.paths().fileList());
    const std::size_t first = catalogue.allCount();
    std::uint64_t hash = 0;
    appendSingleSongs(catalogue, settings, bytes, read ? &hash : nullptr);
    if (read)
        read(archive.paths().fileList(), std::size_t(bytes.size()), hash, first);
}

} // namespace

void appendCollection(Catalogue &catalogue, const ArchiveSettings &settings, CollectionKind kind, int number,
                      const QByteArray &bytes, const QString &file, std::uint64_t *hash)
{
    catalogue.beginCollection(kind, titleOf(settings.titles(kind), number), countsInStats(settings, kind, number),
                              number);
    try {
        catalogue.appendListFile(bytes.constData(), std::size_t(bytes.size()), hash);
    } catch (const std::length_error &) {
        throwCannotOpen(file); // more songs than a catalogue holds
    }
}

void appendFolder(Catalogue &catalogue, const ArchiveSettings &settings, const QByteArray &bytes, std::uint64_t *hash)
{
    catalogue.beginCollection(CollectionKind::Folder, settings.autoFolder.title, true);
    catalogue.appendListFile(bytes.constData(), std::size_t(bytes.size()), hash);
}

void appendSingleSongs(Catalogue &catalogue, const ArchiveSettings &settings, const QByteArray &bytes,
                       std::uint64_t *hash)
{
    qsizetype line = 0;
    textcodec::forEachLine(bytes.constData(), std::size_t(bytes.size()), [&](const char *data, std::size_t size) {
        // Each single song has a title of its own; one with no title line gets an empty one.
        catalogue.beginCollection(CollectionKind::File, titleOf(settings.fileTitles, ++line), true);
        catalogue.appendSong(data, size);
    });
    if (hash)
        *hash = ContentHash::of(bytes.constData(), std::size_t(bytes.size()));
}

bool countsInStats(const ArchiveSettings &settings, CollectionKind kind, int number)
{
    const bool numbered = kind == CollectionKind::Cd || kind == CollectionKind::Playlist;
    return !numbered || !settings.exclusions.contains(kind, number);
}

bool appendTagFileOf(const Archive &archive, const QString &tagFile, std::size_t listSize, std::uint64_t listHash,
                     std::size_t firstSong, std::size_t songs, Catalogue &into)
{
    return into.appendTagFile(
        firstSong, songs, [&](std::string_view file) { return tagfile::bodyStart(file, listSize, listHash); },
        [&](const Catalogue::TagRoom &room) { return archive.readWhileHeld(tagFile, room); });
}

void loadCollections(const Archive &archive, const ArchiveSettings &settings, CollectionKind kind, Catalogue &catalogue)
{
    loadCollectionsOf(archive, settings, kind, catalogue, {});
}

namespace {

// Reads the collections' tags in a thread of its own while the calling
// thread loads their paths: the calling thread hands over each list file's
// size and hash as it has loaded it (the hash worked out in the same pass),
// and this thread reads the tag file that begins with the first line they
// make and keeps its lines, in order, into tags of its own that the
// catalogue takes at the end. Its tag files are read with no lock of its
// own: the load holds the archive's for as long as this lives.
class TagLoader {
public:
    TagLoader(const Archive &archive, std::size_t listBytes)
        : archive_(archive)
    {
        // Tag lines are about as long as the paths they belong to: their
        // room is taken once, never grown and copied song by song.
        tags_.reserveTags(listBytes);
        thread_ = std::thread([this] { run(); });
    }
    ~TagLoader() { finish(); }
    TagLoader(const TagLoader &) = delete;
    TagLoader &operator=(const TagLoader &) = delete;

    void listRead(const QString &tagFile, std::size_t listSize, std::uint64_t listHash, std::size_t firstSong,
                  std::size_t songs)
    {
        Job job{tagFile, listSize, listHash, firstSong, songs};
        const std::lock_guard<std::mutex> hold(lock_);
        jobs_.push_back(std::move(job));
        // Woken for a batch, not for every file: each wake costs both
        // threads a system call.
        if (jobs_.size() == kBatch)
            ready_.notify_one();
    }

    void giveTo(Catalogue &catalogue)
    {
        finish();
        catalogue.takeTags(tags_);
    }

private:
    struct Job {
        QString tagFile;
        std::size_t listSize = 0;
        std::uint64_t listHash = 0;
        std::size_t firstSong = 0;
        std::size_t songs = 0;
    };

    void finish()
    {
        {
            const std::lock_guard<std::mutex> hold(lock_);
            done_ = true;
            ready_.notify_one();
        }
        if (thread_.joinable())
            thread_.join();
    }

    void run()
    {
        for (;;) {
            std::vector<Job> batch;
            {
                std::unique_lock<std::mutex> hold(lock_);
                ready_.wait(hold, [this] { return done_ || jobs_.size() >= kBatch; });
                if (jobs_.empty())
                    return;
                batch.swap(jobs_);
            }
            for (const Job &job : batch)
                readTagFile(job);
        }
    }

    void readTagFile(const Job &job)
    {
        appendTagFileOf(archive_, job.tagFile, job.listSize, job.listHash, job.firstSong, job.songs, tags_);
    }

    const Archive &archive_;
    Catalogue tags_; // its tags alone
    std::mutex lock_;
    std::condition_variable ready_;
    static constexpr std::size_t kBatch = 64;
    std::vector<Job> jobs_;
    bool done_ = false;
    std::thread thread_;
};

std::size_t listFilesSize(const Archive &archive, const ArchiveSettings &settings)
{
    const ArchivePaths &paths = archive.paths();
    std::size_t total = 0;
    for (int n = 1; n <= settings.cdCount(); ++n)
        total += archive.fileSize(paths.cdFile(n));
    for (int n = 1; n <= settings.playlistCount(); ++n)
        total += archive.fileSize(paths.playlistFile(n));
    if (settings.hasSingleFiles)
        total += archive.fileSize(paths.fileList());
    return total;
}

// The record the last scan of the auto-scan folder left; empty when there is
// none or it cannot be read (the scan then reads every folder). One bigger
// than any real tree gives is no record of ours and is not read.
QByteArray readFolderRecord(const Archive &archive)
{
    constexpr std::size_t kLargestRecord = std::size_t(1) << 30;
    const QString file = archive.paths().folderRecordFile();
    try {
        if (!archive.isFile(file) || archive.fileSize(file) > kLargestRecord)
            return QByteArray();
        return archive.readBytes(file);
    } catch (const FileError &) {
        return QByteArray();
    }
}

} // namespace

void readArchiveSettings(const Archive &archive, ArchiveSettings &s, const LoadProgress &progress)
{
    s = ArchiveSettings();
    report(progress, LoadStep::ReadingOptions);
    const ArchiveLock reading(archive, IHostLock::Mode::Shared);
    const SnapshotIni ini = archive.readConfig();
    s.copy = config::readCopyOptions(ini);
    s.autoFolder = config::readAutoFolder(ini);
    report(progress, LoadStep::ReadingTitles);
    s.playlistTitles = config::readTitles(ini, CollectionKind::Playlist);
    s.cdTitles = config::readTitles(ini, CollectionKind::Cd);
    report(progress, LoadStep::ReadingPatterns);
    s.patterns = config::readPatterns(ini);
    s.exclusions = config::Exclusions::read(ini);
    if (config::readHasSingleSongs(ini)) {
        s.fileTitles = archive.readLines(archive.paths().fileTitles());
        s.hasSingleFiles = true;
    }
}

void loadCatalogue(Archive &archive, const ArchiveSettings &settings, Catalogue &catalogue,
                   const std::optional<QByteArray> &folderList, const LoadProgress &progress, LoadTags tags)
{
    const ArchiveLock reading(archive, IHostLock::Mode::Shared);
    catalogue.clear();
    report(progress, LoadStep::LoadingSongs);
    if (folderList) {
        catalogue.reserve(std::size_t(folderList->size()));
        appendFolder(catalogue, settings, *folderList);
        // Its tags come with its check, which follows the load.
    }
    const std::size_t listBytes = listFilesSize(archive, settings);
    catalogue.reserve(listBytes);
    // The tags are read beside the paths, in a thread of their own.
    std::optional<TagLoader> tagLoader;
    ListRead read;
    if (tags == LoadTags::Loaded && archive.hasTagsFolder()) {
        tagLoader.emplace(archive, listBytes);
        read = [&](const QString &file, std::size_t size, std::uint64_t hash, std::size_t first) {
            tagLoader->listRead(archive.paths().tagFileOf(file), size, hash, first, catalogue.allCount() - first);
        };
    }
    loadCollectionsOf(archive, settings, CollectionKind::Cd, catalogue, read);
    loadCollectionsOf(archive, settings, CollectionKind::Playlist, catalogue, read);
    if (settings.hasSingleFiles)
        loadSingleSongs(archive, settings, catalogue, read);
    if (tagLoader)
        tagLoader->giveTo(catalogue);
}

std::optional<FolderScan> refreshAutoFolder(Archive &archive, const PathMapping &mapping,
                                            const ArchiveSettings &settings)
{
    if (!settings.autoFolder.scan)
        return std::nullopt;
    const config::AutoFolder &folder = settings.autoFolder;
    const ArchivePaths &paths = archive.paths();
    if (!folderReachable(mapping, folder.path)) {
        // Its songs are still where they were, out of reach for now: a scan
        // would find none, and emptying the list would lose their tags.
        FolderScan kept{folder, settings.patterns, QByteArray(), true, QString(), true};
        if (archive.isFile(paths.autoFolderList()))
            kept.list = archive.readBytes(paths.autoFolderList());
        return kept;
    }
    ScanMemory memory;
    memory.previous = readFolderRecord(archive);
    std::optional<ReadList> before;
    if (archive.isFile(paths.autoFolderList())) {
        const std::optional<FileIdentity> identity = archive.identity(paths.autoFolderList());
        memory.lastList = archive.readBytes(paths.autoFolderList());
        if (identity)
            before = ReadList{*identity, memory.lastList};
    }
    const bool hadList = before.has_value();
    FolderScan scan{folder, settings.patterns,
                    findFilesAsListFile(mapping, folder.path, settings.patterns, folder.recurse, &memory), true,
                    QString()};
    scan.folders = memory.folders;
    scan.foldersRead = memory.foldersRead;
    // The same list as the archive keeps and the same record: nothing to
    // write, no lock alone.
    const bool sameList = hadList && (memory.listAsBefore || memory.lastList == scan.list);
    const bool sameRecord = memory.next.isEmpty() || memory.next == memory.previous;
    if (sameList && sameRecord)
        return scan;
    const auto notStored = [&](const QString &why) {
        // A record that could not be kept costs the next scan its reading, nothing more.
        if (!sameList) {
            scan.stored = false;
            scan.whyNotStored = why;
        }
    };
    try {
        if (!sameList) {
            ArchiveChange change(archive);
            const SnapshotIni ini = change.config();
            if (!sameScan(scan, config::readAutoFolder(ini), config::readPatterns(ini))) {
                // Another program changed the folder meanwhile: its list is
                // its own scan's, and the next load scans again.
                scan.stored = false;
                return scan;
            }
            putFolderList(change, scan.list, before);
            change.commit();
        }
        // The record vouches for the folders, not for the list: it needs no
        // journal with the list, and one that names another list only costs
        // the next scan the making of its list.
        if (!sameRecord) {
            ArchiveChange change(archive);
            change.put(paths.folderRecordFile(), memory.next);
            change.commit();
        }
    } catch (const ArchiveNotWritable &e) {
        notStored(e.message());
    } catch (const ArchiveBusy &e) {
        notStored(e.message());
    }
    return scan;
}

bool sameScan(const FolderScan &scan, const config::AutoFolder &folder, const QStringList &patterns)
{
    return folder.scan && folder.path == scan.folder.path && folder.recurse == scan.folder.recurse
        && patterns == scan.patterns;
}

std::optional<QByteArray> folderListFor(const Archive &archive, const ArchiveSettings &settings,
                                        const std::optional<FolderScan> &scan)
{
    if (!settings.autoFolder.scan)
        return std::nullopt;
    if (scan && sameScan(*scan, settings.autoFolder, settings.patterns))
        return scan->list;
    const QString list = archive.paths().autoFolderList();
    return archive.isFile(list) ? archive.readBytes(list) : QByteArray();
}

void loadArchive(Archive &archive, const PathMapping &mapping, LoadedArchive &into, const LoadProgress &progress,
                 LoadTags tags)
{
    // A fresh catalogue: whoever still holds the old one keeps it whole.
    into.catalogue = std::make_shared<Catalogue>();
    into.folderScan.reset();
    const auto loadSongs = [&] {
        loadCatalogue(archive, into.settings, *into.catalogue, folderListFor(archive, into.settings, into.folderScan),
                      {}, tags);
        into.stamp = archive.stamp(Archive::Look::Quick);
    };
    // Without the auto-scan folder, the settings and the songs in one read;
    // with it, the folder is scanned between the two, holding nothing.
    bool loaded = false;
    readArchive(archive, [&] {
        readArchiveSettings(archive, into.settings, progress);
        loaded = !into.settings.autoFolder.scan;
        if (loaded) {
            into.catalogue = std::make_shared<Catalogue>();
            report(progress, LoadStep::LoadingSongs);
            loadSongs();
        }
    });
    if (loaded)
        return;
    report(progress, LoadStep::LoadingSongs);
    into.folderScan = refreshAutoFolder(archive, mapping, into.settings);
    readArchive(archive, [&] {
        into.catalogue = std::make_shared<Catalogue>();
        readArchiveSettings(archive, into.settings);
        loadSongs();
    });
}

LoadedArchive loadArchive(Archive &archive, const PathMapping &mapping, const LoadProgress &progress, LoadTags tags)
{
    LoadedArchive loaded;
    loadArchive(archive, mapping, loaded, progress, tags);
    return loaded;
}

void putFolderList(ArchiveChange &change, const QByteArray &list, const std::optional<ReadList> &before)
{
    const Archive &archive = change.archive();
    const ArchivePaths &paths = archive.paths();
    const bool had = change.exists(paths.autoFolderList()) && archive.isFile(paths.autoFolderList());
    QByteArray old;
    if (had)
        old = before && archive.identity(paths.autoFolderList()) == before->identity
            ? before->bytes
            : archive.readBytes(paths.autoFolderList());
    if (had && old == list)
        return;
    // The songs still there keep their tags and stamps by path; the folder's
    // tag check reads the new ones.
    const QString tagFile = paths.tagFileOf(paths.autoFolderList());
    if (had && archive.hasTagsFolder() && !(archive.isFile(tagFile) && tagfile::belongsTo(archive, tagFile, list))) {
        tagfile::carryOver(change, tagFile, tagfile::kTagFields, old, list);
        tagfile::carryOver(change, paths.folderStampFile(), tagfile::kStampFields, old, list);
    }
    change.put(paths.autoFolderList(), list);
}

QByteArray scanAutoFolder(Archive &archive, const PathMapping &mapping, const config::AutoFolder &folder,
                          const QStringList &patterns)
{
    const QByteArray list = findFilesAsListFile(mapping, folder.path, patterns, folder.recurse);
    ArchiveChange change(archive);
    putFolderList(change, list);
    change.commit();
    return list;
}

QString collectionTitle(const ArchiveSettings &settings, CollectionKind kind, int number)
{
    switch (kind) {
    case CollectionKind::Cd:
    case CollectionKind::Playlist:
        return titleOf(settings.titles(kind), number);
    case CollectionKind::Folder:
        return settings.autoFolder.title;
    case CollectionKind::File:
        break;
    }
    return QString();
}

std::optional<QString> collectionListFile(const Archive &archive, const ArchiveSettings &settings, CollectionKind kind,
                                          int number)
{
    const QString file = archive.paths().listFileOf(kind, number);
    switch (kind) {
    case CollectionKind::Cd:
    case CollectionKind::Playlist:
        if (number < 1 || number > settings.titles(kind).size())
            return std::nullopt;
        return file;
    case CollectionKind::File:
        return settings.hasSingleFiles ? std::optional<QString>(file) : std::nullopt;
    case CollectionKind::Folder:
        return archive.isFile(file) ? std::optional<QString>(file) : std::nullopt;
    }
    return std::nullopt;
}

bool loadCollectionAlone(const Archive &archive, const ArchiveSettings &settings, CollectionKind kind, int number,
                         Catalogue &catalogue)
{
    const ArchiveLock reading(archive, IHostLock::Mode::Shared);
    const std::optional<QString> file = collectionListFile(archive, settings, kind, number);
    if (!file)
        return false;
    if (kind == CollectionKind::File) {
        loadSingleSongs(archive, settings, catalogue);
        return true;
    }
    const QByteArray bytes = archive.readBytes(*file);
    catalogue.beginCollection(kind, collectionTitle(settings, kind, number), countsInStats(settings, kind, number),
                              number);
    catalogue.appendListFile(bytes.constData(), std::size_t(bytes.size()));
    return true;
}

QStringList readPatterns(const Archive &archive)
{
    return config::readPatterns(archive.readConfig());
}

bool isExcluded(const Archive &archive, CollectionKind kind, int number)
{
    return config::isExcluded(archive.readConfig(), kind, number);
}
