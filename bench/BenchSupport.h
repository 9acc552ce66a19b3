#pragma once

// What the benchmark programs share: where the generated archives are, the
// catalogue load as the main window runs it, and the process's memory.

#include "catalogue/Catalogue.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace bench {

// The text that make_archive plants in one song in 5,000.
inline const QString kRareText = QStringLiteral("quetzal");

// One generated song archive: DATA_DIR/songs-<name>.
struct SongScale {
    std::string name; // "10k", "100k", "1m"
    QString folder;   // the archive root
};

// The song archives present under `dataDir`, smallest first.
std::vector<SongScale> songScales(const QString &dataDir);

// The bytes of the archive's list files ("data/cdfile_N.dat").
std::size_t listFilesBytes(const QString &archive);

// The archive's catalogue, loaded as start-up and reload load it (the
// archives have the auto-scan off).
std::shared_ptr<Catalogue> loadCatalogue(const QString &archive);

// The catalogue's paths as one block, each followed by '\n': the bytes a
// search goes through.
QByteArray catalogueBytes(const Catalogue &catalogue);

// Resident memory of this process, after giving freed heap back to the system.
std::size_t residentBytes();

// Takes the data folder from the arguments that Google Benchmark left,
// or exits with a usage line.
QString dataDirFromArguments(int argc, char **argv);

} // namespace bench
