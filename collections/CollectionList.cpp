/*
 * Builds the list of collections with their song counts and shows it as a table. listCollections
 * reads the configuration once under a shared lock, then adds the playlists, the CDs and, with the
 * auto-scan on, the folder, while totals gather in the same CollectionListing. CollectionListModel
 * holds the rows it is given and turns them into text through CollectionRow::cells.
 */
#include "collections/CollectionList.h"

#include "collections/LineCount.h"
#include "store/ArchiveConfig.h"
#include "store/Archive.h"
#include "store/IniFile.h"

namespace collections {

namespace {

QString statisticsCell(const CollectionRow &row)
{
    // The folder is tested first: its row carries excluded = false, which would otherwise read as
    // "Si".
    if (row.kind == CollectionKind::Folder)
        return QStringLiteral("#");
    return row.excluded ? QStringLiteral("No") : QStringLiteral("Si");
}

// The rows of one kind: a row for every key of the unbroken run whose title
// is not empty (an empty title gives no row but does not end the run).
void listKind(const Archive &archive, const IniReader &ini, const config::Exclusions &exclusions, CollectionKind kind,
              LineCounter &counter, CollectionListing &into)
{
    std::size_t &songsTotal = kind == CollectionKind::Cd ? into.cdSongs : into.playlistSongs;
    int &rowCount = kind == CollectionKind::Cd ? into.cdRows : into.playlistRows;
    const QStringList titles = config::readTitles(ini, kind);
    // Numbers start at 1 and the titles at index 0. Titles "A", "", "C" give rows 1 and 3, each
    // with the list file of its own number, and a row count of 2.
    for (int number = 1; number <= int(titles.size()); ++number) {
        const QString &title = titles[number - 1];
        if (title.isEmpty())
            continue;
        CollectionRow row{kind, number, title, 0, exclusions.contains(kind, number), std::nullopt};
        ++rowCount;
        const QString file = archive.paths().collectionFile(kind, number);
        // The same call that changedSinceShown in CollectionEdit.cpp makes, so the two identities
        // can be compared.
        row.list = archive.identity(file);
        row.songs = counter.countFile(archive, file);
        // An excluded collection keeps its row and its own count but stays out of the total: CDs
        // of 12 and 10 songs, the second excluded, give two rows and cdSongs 12.
        if (!row.excluded)
            songsTotal += row.songs;
        into.rows.push_back(std::move(row));
    }
}

} // namespace

// The order of the cells must match the headers in headerData, and their number the 5 of
// columnCount.
QStringList CollectionRow::cells() const
{
    const bool folder = kind == CollectionKind::Folder;
    return {folder ? QStringLiteral("#") : QString::number(number), kindWord(kind), title, QString::number(songs),
            statisticsCell(*this)};
}

QString CollectionListing::folderSongsText() const
{
    // "/" tells a folder that is not listed from one listed with no songs, which shows "0".
    return folderListed ? QString::number(folderSongs) : QStringLiteral("/");
}

void listCollections(const Archive &archive, bool autoScan, CollectionListing &into)
{
    // listKind adds to the totals, so a listing used before must start again from zero.
    into = CollectionListing();
    // Held until the return, so that titles, exclusions and list files belong to one state of the
    // archive: a deletion renumbers them together, and a reading across it could pair a title with
    // another collection's songs.
    const ArchiveLock reading(archive, IHostLock::Mode::Shared);
    const ArchivePaths &paths = archive.paths();
    const SnapshotIni ini = archive.readConfig();
    const config::Exclusions exclusions = config::Exclusions::read(ini);
    LineCounter counter;
    listKind(archive, ini, exclusions, CollectionKind::Playlist, counter, into);
    listKind(archive, ini, exclusions, CollectionKind::Cd, counter, into);
    if (autoScan) {
        into.folderListed = true;
        into.folderSongs = counter.countFile(archive, paths.autoFolderList());
        into.rows.push_back(CollectionRow{CollectionKind::Folder, 0, config::readAutoFolder(ini).title,
                                          into.folderSongs, false, archive.identity(paths.autoFolderList())});
    }
    // Single songs are no rows, only counted; without their list there are none.
    if (archive.isFile(paths.fileList()))
        into.singleSongs = counter.countFile(archive, paths.fileList());
}

CollectionListing listCollections(const Archive &archive, bool autoScan)
{
    CollectionListing listing;
    listCollections(archive, autoScan, listing);
    return listing;
}

// Gives the stored flag. listCollections does not look at it and goes by the autoScan its caller
// passes.
bool readAutoScan(const Archive &archive)
{
    return config::readAutoFolder(archive.readConfig()).scan;
}

// ---- The table ----

void CollectionListModel::setRows(std::vector<CollectionRow> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int CollectionListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and the cells of a table have no children.
    return parent.isValid() ? 0 : int(rows_.size());
}

int CollectionListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 5;
}

QVariant CollectionListModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || std::size_t(index.row()) >= rows_.size())
        return {};
    // value() gives an empty text for a column outside the five cells instead of failing.
    return rows_[std::size_t(index.row())].cells().value(index.column());
}

QVariant CollectionListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    static const QStringList headers = {QStringLiteral("N."), QStringLiteral("Posizione"), QStringLiteral("Titolo"),
                                        QStringLiteral("N.canzoni"), QStringLiteral("Statistiche")};
    return headers.value(section);
}

} // namespace collections
