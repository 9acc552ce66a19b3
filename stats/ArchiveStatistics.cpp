/*
 * Loads an archive's song lists into one ArchiveStatistics and derives the totals, averages and
 * label texts from it. loadStatistics() runs the steps, which share that record and depend on
 * their order. readInputs() sets the collection counts that bound the later loops, and
 * clearSongFigures() zeroes the sums before songs are added. The adding steps count excluded
 * collections in the sums as well; countExclusions() then takes them off, and
 * computeGeneralFigures() works on what remains.
 */
#include "stats/ArchiveStatistics.h"

#include "catalogue/ArchiveLoad.h"
#include "collections/LineCount.h"
#include "store/Archive.h"
#include "store/IniFile.h"

namespace stats {

// ---- ArchiveStatistics ----

int ArchiveStatistics::countSongsWithExtension(const QString &pattern) const
{
    // Cuts the first character just as clearSongFigures() does, so the block is asked for the same
    // text it was told to count.
    return countedSongs.countContaining(pattern.mid(1));
}

std::size_t ArchiveStatistics::memoryUsed() const
{
    // Works from capacities rather than sizes, so room reserved but not filled is counted too.
    std::size_t bytes = sizeof(*this) + countedSongs.memoryUsed();
    for (const QList<IncludedCollection> *list : {&includedCds, &includedPlaylists}) {
        bytes += std::size_t(list->capacity()) * sizeof(IncludedCollection);
        for (const IncludedCollection &c : *list)
            bytes += std::size_t(c.title.capacity()) * sizeof(QChar);
    }
    for (const QString &pattern : extensionPatterns)
        bytes += sizeof(QString) + std::size_t(pattern.capacity()) * sizeof(QChar);
    return bytes;
}

// ---- The load ----


namespace {

// The bytes the counted songs of the collections and single songs will take.
std::size_t countedFilesSize(const Archive &archive, const config::Exclusions &exclusions, const ArchiveStatistics &s)
{
    // Worked out before the lists are appended, so that room can be reserved once for all of them.
    // The 1 added to the collections is for the single-song list: 3 CDs and 2 playlists give 6
    // spare bytes.
    const ArchivePaths &paths = archive.paths();
    // A byte a file for a last line without its end.
    std::size_t total = std::size_t(s.cdCollections + s.playlistCollections + 1);
    for (const CollectionKind kind : {CollectionKind::Cd, CollectionKind::Playlist}) {
        const int count = kind == CollectionKind::Cd ? s.cdCollections : s.playlistCollections;
        for (int n = 1; n <= count; ++n) {
            // An excluded collection has its lines counted but its paths are not stored, so it
            // needs no room.
            if (!exclusions.contains(kind, n))
                total += archive.fileSize(paths.collectionFile(kind, n));
        }
    }
    if (s.hasSingleList)
        total += archive.fileSize(paths.fileList());
    return total;
}

// The collections of one kind: every line counts in the songs of its kind
// and in the songs read; those of an included collection are counted songs.
// The list files whose tags count are added to `tagged`.
void addCollections(const Archive &archive, CollectionKind kind, const QStringList &titles,
                    const config::Exclusions &exclusions, ArchiveStatistics &s, QStringList &tagged)
{
    collections::LineCounter counter;
    const bool isCd = kind == CollectionKind::Cd;
    const int count = isCd ? s.cdCollections : s.playlistCollections;
    // References pick the fields of the kind, so one loop serves CDs and playlists alike.
    int &kindSongs = isCd ? s.cdSongs : s.playlistSongs;
    QList<IncludedCollection> &included = isCd ? s.includedCds : s.includedPlaylists;
    for (int n = 1; n <= count; ++n) {
        const QString file = archive.paths().collectionFile(kind, n);
        int lines;
        if (exclusions.contains(kind, n)) {
            // The count is remembered by file, so countExclusions() can take off the same number
            // without reading the file again.
            lines = int(counter.countFile(archive, file));
            s.excludedFileLines.insert(file, lines);
        } else {
            lines = s.countedSongs.appendListFileAt(archive, file);
            // Only included files are listed here, which keeps the tags of excluded songs out of
            // the tally.
            tagged.append(file);
            // Collections are numbered from 1 and titles from 0; value() gives an empty title when
            // there is none at that index.
            included.append(IncludedCollection{titles.value(n - 1), lines});
        }
        // Excluded lines are added here as well. With 10 songs on CD 1 and 4 on an excluded CD 2,
        // both sums grow by 14, and cdSongs returns to 10 in countExclusions().
        s.allSongCount += lines;
        kindSongs += lines;
    }
}

} // namespace

StatisticsInputs readInputs(const Archive &archive, ArchiveStatistics &s)
{
    StatisticsInputs inputs;
    // Zeroed first, so a read that throws does not leave the counts of an earlier load.
    s.cdCollections = 0;
    s.playlistCollections = 0;
    s.hasSingleList = 0;
    const SnapshotIni ini = archive.readConfig();
    inputs.autoFolder = config::readAutoFolder(ini);
    inputs.playlistTitles = config::readTitles(ini, CollectionKind::Playlist);
    // The number of titles is the number of collections: the later loops run from 1 to this count.
    s.playlistCollections = int(inputs.playlistTitles.size());
    inputs.cdTitles = config::readTitles(ini, CollectionKind::Cd);
    s.cdCollections = int(inputs.cdTitles.size());
    if (config::readHasSingleSongs(ini)) {
        inputs.fileTitles = archive.readLines(archive.paths().fileTitles());
        // Set only after the titles were read: if their file cannot be opened, the throw leaves
        // this at 0.
        s.hasSingleList = 1;
    }
    inputs.chartPreference = config::readChartPreference(ini);
    inputs.patterns = config::readPatterns(ini);
    return inputs;
}

void clearSongFigures(ArchiveStatistics &s, const StatisticsInputs &inputs)
{
    s.countedSongs.clear();
    QStringList extensions;
    for (const QString &pattern : inputs.patterns)
        extensions.append(pattern.mid(1));
    // Must come after the clear and before the first list is appended, because the counts are
    // taken as the paths go in.
    s.countedSongs.countWhileAdding(extensions);
    s.includedCds.clear();
    s.includedPlaylists.clear();
    // countExclusions() relies on these counts by path, so one left from an earlier load would
    // take off a wrong number.
    s.excludedFileLines.clear();
    s.tags = TagTally();
    s.allSongCount = 0;
    s.singleSongs = 0;
    s.cdSongs = 0;
    s.playlistSongs = 0;
}

void addAutoFolderSongs(const Archive &archive, const QByteArray &found, ArchiveStatistics &s)
{
    s.countedSongs.reserve(std::size_t(found.size()));
    // These songs enter the block first and belong to neither kind, so they touch allSongCount but
    // not cdSongs or playlistSongs.
    s.autoFolderSongs = s.countedSongs.appendListFile(found);
    if (archive.hasTagsFolder())
        s.tags.addTagFileOf(archive, archive.paths().autoFolderList(), found);
    s.allSongCount += s.autoFolderSongs;
}

void addCollectionSongs(const Archive &archive, const StatisticsInputs &inputs, ArchiveStatistics &s)
{
    // Needs the collection counts from readInputs() and the sums zeroed by clearSongFigures(),
    // since the songs are added to what is there.
    const config::Exclusions exclusions = config::Exclusions::read(archive.readConfig());
    s.countedSongs.reserve(countedFilesSize(archive, exclusions, s));
    QStringList tagged;
    // CDs, then playlists, then single songs: this order is also the order of the paths in
    // countedSongs and of the files in `tagged`.
    addCollections(archive, CollectionKind::Cd, inputs.cdTitles, exclusions, s, tagged);
    addCollections(archive, CollectionKind::Playlist, inputs.playlistTitles, exclusions, s, tagged);
    if (s.hasSingleList) {
        s.singleSongs = s.countedSongs.appendListFileAt(archive, archive.paths().fileList());
        tagged.append(archive.paths().fileList());
        s.allSongCount += s.singleSongs;
    }
    // The paths first, then their tags: every core on the tags.
    if (archive.hasTagsFolder())
        s.tags.addTagFilesOf(archive, tagged);
}

// Runs once after addCollectionSongs(): its own totals restart at 0, but cdSongs and playlistSongs
// are reduced in place, so a second run would take the same songs off again.
void countExclusions(const Archive &archive, ArchiveStatistics &s)
{
    s.excludedSongs = 0;
    s.excludedCds = 0;
    s.excludedPlaylists = 0;
    const SnapshotIni ini = archive.readConfig();
    collections::LineCounter counter;
    for (const CollectionKind kind : {CollectionKind::Playlist, CollectionKind::Cd}) {
        const bool isCd = kind == CollectionKind::Cd;
        const int collections = isCd ? s.cdCollections : s.playlistCollections;
        for (const config::ExclusionEntry &entry : config::readExclusionEntries(ini, kind)) {
            // An entry that names no collection of the archive took no song
            // off the counts: nothing to give back, no file to read.
            const std::optional<int> number = config::exclusionNumber(kind, entry);
            if (!number || *number > collections)
                continue;
            const QString file = archive.paths().collectionFile(kind, *number);
            // -1 means not counted in this load, since 0 is a valid count for an empty list; only
            // then is the file read.
            const int known = s.excludedFileLines.value(file, -1);
            const int songs = known >= 0 ? known : int(counter.countFile(archive, file));
            (isCd ? s.excludedCds : s.excludedPlaylists) += 1;
            (isCd ? s.cdSongs : s.playlistSongs) -= songs;
            s.excludedSongs += songs;
        }
    }
}

namespace {

// "5", or "5 [7]" when some of the 7 are excluded.
QString collectionsText(int included, int all, int excluded)
{
    QString text = QString::number(included);
    if (excluded > 0)
        text += QStringLiteral(" [") + QString::number(all) + QLatin1Char(']');
    return text;
}

double average(int songs, int collections)
{
    // Without collections the result is 0, shown as "0.000", where dividing zero by zero would
    // give NaN.
    return collections == 0 ? 0.0 : double(songs) / double(collections);
}

} // namespace

GeneralTexts computeGeneralFigures(ArchiveStatistics &s)
{
    // Relies on countExclusions() having run, as the songs of excluded CDs are already off
    // cdSongs. With 3 CDs, 1 excluded and 21 songs on the other two, the texts are "2 [3]" and
    // "10.500".
    const int includedCds = s.cdCollections - s.excludedCds;
    const int includedPlaylists = s.playlistCollections - s.excludedPlaylists;
    s.countedSongTotal = s.allSongCount - s.excludedSongs;
    s.averageSongsPerCd = average(s.cdSongs, includedCds);
    s.averageSongsPerPlaylist = average(s.playlistSongs, includedPlaylists);

    GeneralTexts texts;
    texts.ncdcanz = collectionsText(includedCds, s.cdCollections, s.excludedCds);
    texts.nplay = collectionsText(includedPlaylists, s.playlistCollections, s.excludedPlaylists);
    texts.mcd = averageText(s.averageSongsPerCd);
    texts.mplay = averageText(s.averageSongsPerPlaylist);
    // Shows 0 or 1, whether the single-song list exists, not how many songs it has.
    texts.nfile = QString::number(s.hasSingleList);
    texts.laut = QString::number(s.autoFolderSongs);
    texts.ncanz = QString::number(s.countedSongTotal);
    texts.playingTime = playingTimeText(s.tags.playingSeconds());
    return texts;
}

QString patternCountText(qsizetype patterns)
{
    return QStringLiteral("[ ") + QString::number(patterns) + QStringLiteral(" ]");
}

QString averageText(double average)
{
    // QString::number() does not follow the user's locale, so the decimal sign stays a point.
    return QString::number(average, 'f', 3);
}

QString extensionCountText(int songs, const QString &pattern)
{
    return QString::number(songs) + QStringLiteral(" canzoni per l' estensione *") + pattern.mid(1);
}

void loadStatistics(Archive &archive, const PathMapping &mapping, StatisticsLoad &into,
                    const StatisticsProgress &progress, const std::function<void()> &alsoRead)
{
    const auto report = [&progress](StatisticsStep step) {
        // Calling an empty std::function throws, so a caller who passes no progress is checked for
        // here.
        if (progress)
            progress(step);
    };
    ArchiveSettings folder;
    // Everything read at one moment: the inputs, the songs and the figures.
    const auto readAll = [&](const std::optional<FolderScan> &scan) {
        ArchiveStatistics &s = into.statistics;
        report(StatisticsStep::InputsRead);
        s.extensionPatterns = into.inputs.patterns;
        into.lblest = patternCountText(s.extensionPatterns.size());
        report(StatisticsStep::PatternsRead);
        clearSongFigures(s, into.inputs);
        // Set again from the inputs just read, because they may differ from those the scan was
        // made with.
        folder.autoFolder = into.inputs.autoFolder;
        folder.patterns = into.inputs.patterns;
        // Without a list for the folder, no auto-scan songs are added.
        if (const std::optional<QByteArray> found = folderListFor(archive, folder, scan))
            addAutoFolderSongs(archive, *found, s);
        addCollectionSongs(archive, into.inputs, s);
        countExclusions(archive, s);
        into.texts = computeGeneralFigures(s);
        // Comes last, so it finds the figures complete while the archive is still at the same
        // moment.
        if (alsoRead)
            alsoRead();
    };
    // Without the auto-scan folder in one read; with it, the folder scanned
    // first, holding nothing, its list brought up to date.
    bool done = false;
    readArchive(archive, [&] {
        into.inputs = readInputs(archive, into.statistics);
        // With the scan on, this first read only fetches the settings the scan needs; the songs
        // wait for the second.
        done = !into.inputs.autoFolder.scan;
        if (done)
            readAll(std::nullopt);
    });
    if (done)
        return;
    folder.autoFolder = into.inputs.autoFolder;
    folder.patterns = into.inputs.patterns;
    // Runs between the two reads, not inside either, so a long scan does not hold the archive.
    const std::optional<FolderScan> scan = refreshAutoFolder(archive, mapping, folder);
    readArchive(archive, [&] {
        // Read anew, since the configuration may have changed during the scan; the figures then
        // rest on this second read alone.
        into.inputs = readInputs(archive, into.statistics);
        readAll(scan);
    });
}

} // namespace stats
