#pragma once

#include "catalogue/Catalogue.h"
#include "platform/HostFiles.h"
#include "store/ArchiveConfig.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <memory>

class Archive;
class ArchiveChange;
class PathMapping;

// What config.ini says the archive holds, with the single songs' titles.
struct ArchiveSettings {
    config::CopyOptions copy;
    config::AutoFolder autoFolder;
    QStringList playlistTitles; // entry N-1 is playlist N's title, an empty one included
    QStringList cdTitles;
    QStringList fileTitles;      // the lines of "data\filetitle.dat"
    bool hasSingleFiles = false; // "IsList" on and the titles file read
    QStringList patterns;        // the recognised patterns, "*.mp3"
    config::Exclusions exclusions;

    int playlistCount() const { return int(playlistTitles.size()); }
    int cdCount() const { return int(cdTitles.size()); }
    const QStringList &titles(CollectionKind kind) const
    {
        return kind == CollectionKind::Cd ? cdTitles : playlistTitles;
    }
};

// The steps of a load, in order, for a status line or a splash window.
enum class LoadStep {
    ReadingOptions,
    ReadingTitles,
    ReadingPatterns,
    LoadingSongs
};
using LoadProgress = std::function<void(LoadStep)>;

// The auto-scan folder as one scan found it, and whether the archive keeps
// that list.
struct FolderScan {
    config::AutoFolder folder; // scanned with these settings
    QStringList patterns;
    QByteArray list;      // what it found, as "data\autfold.dat" holds it
    bool stored = true;   // "data\autfold.dat" holds it
    QString whyNotStored; // when it does not: a read-only archive, a busy one
    // The folder could not be reached (FindFile's folderReachable): `list`
    // is the one its last scan left, kept with its tags.
    bool away = false;
    // The folders the scan went through, and how many of them it read again
    // (the others stood as its record left them).
    std::size_t folders = 0;
    std::size_t foldersRead = 0;
};

// Everything one load of the archive gives.
struct LoadedArchive {
    ArchiveSettings settings;
    std::shared_ptr<Catalogue> catalogue = std::make_shared<Catalogue>();
    std::optional<FolderScan> folderScan; // when the auto-scan is on
    QByteArray stamp;                     // Archive::stamp(Quick) as the load read it
};

// Loads the archive: the settings, then, when the auto-scan is on, the
// folder scanned and its list brought up to date (refreshAutoFolder), then
// the catalogue, all read at one moment (readArchive) so that no change is
// seen half made: the auto-scan folder's songs, CD collections 1 to N,
// playlist collections 1 to N, the single songs. It writes nothing but a
// changed folder list. `into` gets a new catalogue and is filled as the load
// goes, so a list file that cannot be opened ("Cannot open file", raised)
// leaves what was read before it.
// The songs' tags come with them (`tags`) from the tag files beside the
// archive, except the auto-scan folder's, which its tag check gives
// (importers::FolderTagCheck); a caller that shows no tags leaves them out.
enum class LoadTags {
    Loaded,
    Left
};
void loadArchive(Archive &archive, const PathMapping &mapping, LoadedArchive &into, const LoadProgress &progress = {},
                 LoadTags tags = LoadTags::Loaded);
LoadedArchive loadArchive(Archive &archive, const PathMapping &mapping, const LoadProgress &progress = {},
                          LoadTags tags = LoadTags::Loaded);

// One CD's or playlist's list bytes (read from `file`) appended to
// `catalogue` as a load appends them: a collection with its title, counted in
// the statistics unless excluded; with `hash`, the bytes' ContentHash worked
// out on the way. More songs than a catalogue holds raise "Cannot open file".
void appendCollection(Catalogue &catalogue, const ArchiveSettings &settings, CollectionKind kind, int number,
                      const QByteArray &bytes, const QString &file, std::uint64_t *hash = nullptr);
// The auto-scan folder's list bytes, as a collection counted in the statistics.
void appendFolder(Catalogue &catalogue, const ArchiveSettings &settings, const QByteArray &bytes,
                  std::uint64_t *hash = nullptr);
// The single songs' list bytes, each song a collection of its own with its title.
void appendSingleSongs(Catalogue &catalogue, const ArchiveSettings &settings, const QByteArray &bytes,
                       std::uint64_t *hash = nullptr);
// Whether a collection's songs count in the statistics: all but the CDs and
// playlists config.ini excludes.
bool countsInStats(const ArchiveSettings &settings, CollectionKind kind, int number);

// The songs' lines of the tag file `tagFile`, when it belongs to the list of
// `listSize` bytes and that ContentHash, given to the `songs` songs of
// `into` from `firstSong` on; nothing, and false, otherwise. It is read
// straight into `into`'s room, with no lock of its own: for a thread of a
// reader that holds the archive's lock meanwhile.
bool appendTagFileOf(const Archive &archive, const QString &tagFile, std::size_t listSize, std::uint64_t listHash,
                     std::size_t firstSong, std::size_t songs, Catalogue &into);

// The first half of a load: the settings alone, in one read of config.ini.
void readArchiveSettings(const Archive &archive, ArchiveSettings &into, const LoadProgress &progress = {});

// The second half: the catalogue from settings already read (the caller
// holds the lock), the auto-scan folder's songs from `folderList`.
void loadCatalogue(Archive &archive, const ArchiveSettings &settings, Catalogue &catalogue,
                   const std::optional<QByteArray> &folderList, const LoadProgress &progress = {},
                   LoadTags tags = LoadTags::Loaded);

// Scans the auto-scan folder when `settings` have it on, once per pattern
// (grouped by pattern in pattern order, a file matching two patterns listed
// twice), and brings "data\autfold.dat" up to date: replaced, its songs'
// tags carried over, only when the scan found something else than it holds,
// under the lock alone; never written when it holds the same bytes. Where
// the archive cannot be written (a read-only disc or share) or another
// program keeps it busy, the list is left as it is and the scan says why:
// it is still what a load shows. Beside config.ini, the record of what the
// scan found in each folder ("autfold.scan") lets the next scan read again
// only the folders that changed; it is written, with the list or alone, only
// when it changed, and one that cannot be written costs the next scan its
// reading, nothing more. A folder that cannot be reached (an
// unmounted disk) is not scanned: its last list and tags are kept and shown.
// Nothing when the auto-scan is off.
std::optional<FolderScan> refreshAutoFolder(Archive &archive, const PathMapping &mapping,
                                            const ArchiveSettings &settings);
// Whether `scan` was made with this folder and these patterns.
bool sameScan(const FolderScan &scan, const config::AutoFolder &folder, const QStringList &patterns);
// The auto-scan folder's songs a load shows with these settings: the scan's
// when it was made with them, else the list the archive keeps; nothing when
// the auto-scan is off. The caller holds the lock.
std::optional<QByteArray> folderListFor(const Archive &archive, const ArchiveSettings &settings,
                                        const std::optional<FolderScan> &scan);
// The auto-scan folder's list put in a change, the tags of its songs still
// there carried over; nothing when the archive holds these bytes already.
// `before`: the list as read before the change, with where its file stood
// then; the change reads it again only when the file moved since.
struct ReadList {
    FileIdentity identity;
    QByteArray bytes;
};
void putFolderList(ArchiveChange &change, const QByteArray &list, const std::optional<ReadList> &before = std::nullopt);

// Scans the auto-scan folder as refreshAutoFolder does and writes its list
// when it changed, whatever the settings say; gives the list's bytes.
QByteArray scanAutoFolder(Archive &archive, const PathMapping &mapping, const config::AutoFolder &folder,
                          const QStringList &patterns);

// The collections of one kind, CDs or playlists, 1 to N as the titles
// list them, appended to `catalogue` without their tags (the caller holds
// the lock).
void loadCollections(const Archive &archive, const ArchiveSettings &settings, CollectionKind kind,
                     Catalogue &catalogue);

// The title of CD or playlist `number`, or of the auto-scan folder; empty
// for the single songs and for a number the archive does not have.
QString collectionTitle(const ArchiveSettings &settings, CollectionKind kind, int number);

// The list file of a collection the archive has: CD or playlist `number`
// among its titles, the single songs when it keeps them, the auto-scan
// folder's list when there is one; nothing otherwise.
std::optional<QString> collectionListFile(const Archive &archive, const ArchiveSettings &settings, CollectionKind kind,
                                          int number);

// One collection alone, appended to `catalogue`: CD or playlist `number`,
// every single song (kind File), or the auto-scan folder's songs as its last
// scan stored them (kind Folder). False when the archive has no such
// collection.
bool loadCollectionAlone(const Archive &archive, const ArchiveSettings &settings, CollectionKind kind, int number,
                         Catalogue &catalogue);

// The recognised patterns alone, read from config.ini afresh.
QStringList readPatterns(const Archive &archive);

// The exclusion test, reading config.ini afresh.
bool isExcluded(const Archive &archive, CollectionKind kind, int number);
