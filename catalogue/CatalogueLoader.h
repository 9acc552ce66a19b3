#pragma once

#include "catalogue/Catalogue.h"
#include "catalogue/MainSettings.h"

#include <QSet>
#include <QString>
#include <QStringList>

class ArchivePaths;
class PathMapping;

// Which CD and playlist collections are excluded from the statistics: the
// keys "cd" + N of "ESCLUDI-CD" and "pl" + N of "ESCLUDI-PLAYLIST", whatever
// their values.
class Exclusions {
public:
    static Exclusions read(const ArchivePaths &paths);
    // Only the exact word "CD" selects the CD exclusions; any other kind the playlists'.
    bool excluded(int number, const QString &kind) const;

private:
    QSet<QString> cdKeys_; // lower case
    QSet<QString> playlistKeys_;
};

// The exclusion test, reading config.ini afresh.
bool CheckEliminato(const ArchivePaths &paths, int number, const QString &kind);

// Fills the catalogue from the archive files.
class CatalogueLoader {
public:
    CatalogueLoader(const ArchivePaths &paths, const PathMapping &mapping, StatusFn status);

    // Rebuilds the catalogue: the auto-scan folder's songs (when on), CD
    // collections 1 to CdCount, playlist collections 1 to PlaylistCount, then
    // the single songs. A list file that cannot be opened stops the load with
    // "Cannot open file"; the songs appended until then stay.
    void LoadAll(const CollectionSettings &settings, QStringList &extensions, Catalogue &catalogue) const;

    // Re-reads `extensions`, scans the auto-scan folder once per pattern into
    // the catalogue and rewrites "data\autfold.dat" with what it found.
    void CaricaAutofolder(const CollectionSettings &settings, QStringList &extensions, Catalogue &catalogue) const;

private:
    void loadCollections(SongKind kind, int count, const QStringList &titles, const Exclusions &exclusions,
                         Catalogue &catalogue) const;
    void loadSingleSongs(const CollectionSettings &settings, Catalogue &catalogue) const;
    std::size_t listFilesSize(const CollectionSettings &settings) const;

    const ArchivePaths &paths_;
    const PathMapping &mapping_;
    StatusFn status_;
};
