#pragma once

#include "platform/HostFiles.h"
#include "store/CollectionKind.h"

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <optional>
#include <vector>

class Archive;

namespace collections {

// One row of the collections list: a playlist, a CD or the auto-scan folder.
struct CollectionRow {
    CollectionKind kind = CollectionKind::Playlist;
    int number = 0; // from 1; 0 for the folder
    QString title;
    std::size_t songs = 0;
    bool excluded = false; // from the statistics
    // Its list file as the listing found it: a change of its own acts on
    // this collection only while the file is still this one.
    std::optional<FileIdentity> list;

    // The cells as the table shows them: "N.", "Posizione", "Titolo",
    // "N.canzoni", "Statistiche" ("#" in the first and last for the folder).
    QStringList cells() const;
};

// What one listing gives: the rows, the song totals and the row counts.
struct CollectionListing {
    std::vector<CollectionRow> rows;
    std::size_t cdSongs = 0;       // of the CDs that count in the statistics
    std::size_t playlistSongs = 0; // of the playlists that count in the statistics
    std::size_t singleSongs = 0;   // lines of "data\filelist.dat", 0 without it
    std::size_t folderSongs = 0;   // lines of "data\autfold.dat" while the auto-scan is on
    int playlistRows = 0;
    int cdRows = 0;
    bool folderListed = false; // the auto-scan was on when the listing reached the folder

    std::size_t total() const { return cdSongs + playlistSongs + singleSongs + folderSongs; }
    // The folder's count as its label shows it: "/" while the auto-scan is off.
    QString folderSongsText() const;
};

// Lists the archive's collections straight from config.ini (one snapshot,
// never committed) and the list files: every playlist of the unbroken run of
// title keys that has a title, then every CD likewise, then the auto-scan
// folder when `autoScan` is on; with each one's song count (the lines of its
// list file) and whether it counts in the statistics. A list file that
// cannot be opened stops the listing ("Cannot open file", FileError); `into`
// then holds the rows listed until there.
void listCollections(const Archive &archive, bool autoScan, CollectionListing &into);
CollectionListing listCollections(const Archive &archive, bool autoScan);

// Whether config.ini has the auto-scan folder scanned at every load.
bool readAutoScan(const Archive &archive);

// The rows of a listing, for a table: columns "N.", "Posizione", "Titolo",
// "N.canzoni", "Statistiche".
class CollectionListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRows(std::vector<CollectionRow> rows);
    const std::vector<CollectionRow> &rows() const { return rows_; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<CollectionRow> rows_;
};

} // namespace collections
