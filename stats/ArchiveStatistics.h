#pragma once

#include "stats/PathBlock.h"
#include "stats/TagCharts.h"
#include "store/ArchiveConfig.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class Archive;
class PathMapping;

namespace stats {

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
    int excludedCds = 0; // exclusion entries that name a CD
    int excludedPlaylists = 0;
    int excludedSongs = 0;                 // songs of the excluded collections
    int countedSongTotal = 0;              // allSongCount - excludedSongs
    QList<IncludedCollection> includedCds; // by collection number
    QList<IncludedCollection> includedPlaylists;
    QStringList extensionPatterns; // "*.mp3", ...
    double averageSongsPerCd = 0;
    double averageSongsPerPlaylist = 0;
    // The line counts of the excluded collections' list files as this load
    // read them, by host path: the exclusion totals and the exclusions list
    // take them from here instead of reading the files again.
    QHash<QString, int> excludedFileLines;
    // The counted songs' tags, from the tag files beside the archive.
    TagTally tags;

    // The counted songs whose path holds the pattern without its first
    // character ("*.mp3" gives ".mp3") anywhere, ignoring the case of A to Z.
    int countSongsWithExtension(const QString &pattern) const;
    // Bytes held.
    std::size_t memoryUsed() const;
};

// What a load reads besides the figures, not kept in the record.
struct StatisticsInputs {
    config::AutoFolder autoFolder;
    QStringList cdTitles; // entry N-1 is CD N's title, an empty one included
    QStringList playlistTitles;
    QStringList fileTitles; // the lines of "data\filetitle.dat"
    std::optional<config::ChartPreference> chartPreference;
    QStringList patterns; // the recognised patterns, "*.mp3", ...
};

// The texts of the general figures' labels.
struct GeneralTexts {
    QString ncanz, ncdcanz, nplay, nfile, laut, mcd, mplay;
    QString playingTime; // the playing time the songs' tags tell
};

// ---- The steps of a full load, in the order the window runs them ----------

// One read of config.ini: the auto-scan folder, the titles (setting the
// collection counts and hasSingleList), the single songs' titles when the
// list exists, the preferred chart. Throws FileError when "data\filetitle.dat"
// cannot be opened.
StatisticsInputs readInputs(const Archive &archive, ArchiveStatistics &into);

// Empties the song figures before the songs are read again, and prepares
// the counts of the patterns' extensions, taken while the songs are read.
void clearSongFigures(ArchiveStatistics &into, const StatisticsInputs &inputs);

// Counts the auto-scan folder's songs, as a scan found them.
void addAutoFolderSongs(const Archive &archive, const QByteArray &found, ArchiveStatistics &into);

// The CD collections, the playlist collections and the single songs. A list
// file that cannot be opened throws FileError, leaving what was read before.
void addCollectionSongs(const Archive &archive, const StatisticsInputs &inputs, ArchiveStatistics &into);

// The exclusion totals, and the excluded songs taken off the CD and playlist
// songs. Only an entry that names a collection of the archive counts (its
// list file is read again); any other is left alone.
void countExclusions(const Archive &archive, ArchiveStatistics &into);

// The totals, the averages and the general labels' texts.
GeneralTexts computeGeneralFigures(ArchiveStatistics &into);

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

// The points of a load where a window shows what is known so far.
enum class StatisticsStep {
    InputsRead,   // config.ini read: the preferred chart can be applied
    PatternsRead, // the recognised patterns and their count known
};
using StatisticsProgress = std::function<void(StatisticsStep)>;

// The auto-scan folder scanned and its list brought up to date
// (refreshAutoFolder), then every step above in order, config.ini read once
// (the preferred chart is read, not applied), all at one moment of the
// archive, with `alsoRead` (more of it for the same moment). `into` is
// filled as the load goes, so a file error leaves what was read.
void loadStatistics(Archive &archive, const PathMapping &mapping, StatisticsLoad &into,
                    const StatisticsProgress &progress = {}, const std::function<void()> &alsoRead = {});

} // namespace stats
