#pragma once

#include "store/ArchiveConfig.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

class ArchivePaths;
class PathMapping;

namespace stats {

// Song paths in load order, in one block: the list files' lines as the files
// hold them (UTF-8, or Windows-1252 where a line is not valid UTF-8), each
// ending in LF or CR LF (a path never holds a line end). A million songs take
// their list files' bytes, and a count over them is one pass over the block.
class PathBlock {
public:
    void clear();
    // Room for about this many more bytes of paths (the list files' sizes).
    void reserve(std::size_t bytes);
    // Every line of a list file's bytes, one path each (an empty line
    // included); returns how many were added.
    int appendListFile(const QByteArray &bytes);

    int count() const { return count_; }
    std::string_view bytes() const { return bytes_; }
    // The number of paths that hold `text`, ignoring the case of the ASCII
    // letters A to Z; every path holds the empty text. Each text is counted
    // once per load and kept.
    int countContaining(const QString &text) const;
    // The paths one by one, for a few of them.
    QStringList toStringList() const;

    std::size_t memoryUsed() const;

private:
    // fn(const char *data, std::size_t size) for each path, without its line end.
    template <typename Fn>
    void forEachPath(Fn &&fn) const;

    std::string bytes_;
    int count_ = 0;
    mutable QHash<QString, int> counted_;
};

struct IncludedCollection {
    QString title;
    int songs = 0;
    bool operator==(const IncludedCollection &) const = default;
};

// One full load of the statistics. Counts are 32-bit, starting at 0.
struct ArchiveStatistics {
    int cdCollections = 0;       // the run of keys cd1, cd2, ... of the CD titles
    int playlistCollections = 0; // the same for pl1, pl2, ...
    int hasSingleList = 0;       // 1 when the single-song list exists
    int autoFolderSongs = 0;     // paths of this load's auto-scan; 0 with the scan off
    int allSongCount = 0;        // every line read: excluded collections too
    PathBlock countedSongs;      // auto-scan, included CDs, included playlists, single songs
    int cdSongs = 0;             // songs on the included CDs
    int playlistSongs = 0;       // songs on the included playlists
    int singleSongs = 0;
    int excludedCds = 0;         // exclusion entries that name a CD
    int excludedPlaylists = 0;
    int excludedSongs = 0;       // songs of the excluded collections
    int countedSongTotal = 0;    // allSongCount - excludedSongs
    QList<IncludedCollection> includedCds; // by collection number
    QList<IncludedCollection> includedPlaylists;
    QStringList extensionPatterns; // "*.mp3", ...
    double averageSongsPerCd = 0;
    double averageSongsPerPlaylist = 0;

    // The counted songs whose path holds the pattern without its first
    // character ("*.mp3" gives ".mp3") anywhere, ignoring the case of A to Z.
    int countSongsWithExtension(const QString &pattern) const;
    // Bytes held.
    std::size_t memoryUsed() const;
};

// What a load reads besides the figures, not kept in the record.
struct StatisticsInputs {
    config::AutoFolder autoFolder;
    QStringList cdTitles;       // entry N-1 is CD N's title, an empty one included
    QStringList playlistTitles;
    QStringList fileTitles;     // the lines of "data\filetitle.dat"
    std::optional<config::ChartPreference> chartPreference;
};

// The texts of the general figures' labels.
struct GeneralTexts {
    QString ncanz, ncdcanz, nplay, nfile, laut, mcd, mplay;
};

// ---- The steps of a full load, in the order the window runs them ----------

// One read of config.ini: the auto-scan folder, the titles (setting the
// collection counts and hasSingleList), the single songs' titles when the
// list exists, the preferred chart. Throws FileError when "data\filetitle.dat"
// cannot be opened.
StatisticsInputs readInputs(const ArchivePaths &paths, ArchiveStatistics &into);

// Empties the song figures before the songs are read again.
void clearSongFigures(ArchiveStatistics &into);

// Scans the auto-scan folder with `into.extensionPatterns`, rewrites
// "data\autfold.dat" and counts what it found.
void addAutoFolderSongs(const ArchivePaths &paths, const PathMapping &mapping, const config::AutoFolder &folder,
                        ArchiveStatistics &into);

// The CD collections, the playlist collections and the single songs. A list
// file that cannot be opened throws FileError, leaving what was read before.
void addCollectionSongs(const ArchivePaths &paths, const StatisticsInputs &inputs, ArchiveStatistics &into);

// The exclusion totals, and the excluded songs taken off the CD and playlist
// songs. Only an entry that names a collection of the archive counts (its
// list file is read again); any other is left alone.
void countExclusions(const ArchivePaths &paths, ArchiveStatistics &into);

// The totals, the averages and the general labels' texts.
GeneralTexts computeGeneralFigures(ArchiveStatistics &into);

// The number of songs in a list file's bytes: every line, an empty one included.
int lineCount(const QByteArray &bytes);

// ---- Number forms ---------------------------------------------------------

// "[ 3 ]": the number of recognised patterns.
QString patternCountText(qsizetype patterns);
// Three decimals, a point, no grouping: "10.500".
QString averageText(double average);
// "12 canzoni per l' estensione *.mp3".
QString extensionCountText(int songs, const QString &pattern);

// ---- The whole load, without a window -------------------------------------

struct StatisticsLoad {
    ArchiveStatistics statistics;
    StatisticsInputs inputs;
    GeneralTexts texts;
    QString lblest;
};

// Runs every step above in order (the preferred chart is read, not applied).
// `into` is filled as the load goes, so a file error leaves what was read.
void loadStatistics(const ArchivePaths &paths, const PathMapping &mapping, StatisticsLoad &into);

} // namespace stats
