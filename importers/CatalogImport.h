#pragma once

#include "importers/CatalogFile.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <vector>

class Archive;

// The import of another cataloger's catalog file: each volume becomes a CD
// collection titled with its name, its songs stored as a CD import stores a
// disc's, all volumes in one change of the archive. Before anything is
// written, a plan says which volumes are new and which the archive holds
// already, by the disc comparison or by a CD collection of the same title.
namespace importers {

enum class VolumeState {
    New,
    SameDisc,  // the disc comparison finds a CD collection with exactly its songs
    SameTitle, // a CD collection has its name for title
    NoSongs,   // none of its files matches a recognised pattern
};

struct PlannedVolume {
    CatalogVolume volume;
    VolumeState state = VolumeState::New;
    int number = 0; // the CD collection it already is (SameDisc, SameTitle)
    QString title;  // and that collection's title
    bool imported = false; // whether the import stores it
    int storedAs = 0;      // after the import: its CD collection's number

    // What the preview says of it, in Italian.
    QString status() const;
};

struct CatalogPlan {
    std::vector<PlannedVolume> volumes;

    std::size_t importedVolumes() const;
    std::size_t importedSongs() const;
    // "3 volumi con 120 canzoni da importare; 1 già nell'archivio, saltato; ..."
    QString summary() const;
};

// The largest catalog file read: a bigger one is refused before it is read.
constexpr std::size_t kMaxCatalogFile = std::size_t(1) << 30;

// Reads the catalog file at `hostFile` (through the archive's reading, as a
// playlist is read) and plans its import: songs by `patterns`, volumes the
// archive holds already imported only when `again`. Raises ImportRefused
// for a file that cannot be read whole, FileError for one that cannot be
// opened.
CatalogPlan planCatalogImport(const Archive &archive, const QString &hostFile, CatalogFormat format,
                              const QStringList &patterns, bool again);
// The same for volumes read already.
CatalogPlan planCatalogImport(const Archive &archive, std::vector<CatalogVolume> volumes, bool again);

// Stores every volume the plan imports as the next CD collections, in the
// file's order, excluded from the statistics unless `inStatistics`, with
// their tags when the file gave any: one change of the archive, all of it
// or nothing. Sets each one's storedAs. ImportRefused when the plan imports
// no volume.
void importCatalog(Archive &archive, CatalogPlan &plan, bool inStatistics);

} // namespace importers
