/*
 * Finds the generated archives under a data folder, loads one into a catalogue and measures the
 * bytes involved, on disk, in the catalogue's paths and in the process. Nothing is kept between
 * calls: loadCatalogue opens the archive afresh each time, so a caller can time it repeatedly.
 */
#include "bench/BenchSupport.h"

#include "catalogue/ArchiveLoad.h"
#include "platform/PathMapping.h"
#include "platform/fake/FakeDriveTable.h"
#include "platform/HostFiles.h"
#include "store/Archive.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <unistd.h>

namespace bench {

std::vector<SongScale> songScales(const QString &dataDir)
{
    std::vector<SongScale> scales;
    // The order of the names gives the order of the result; a scale without a config.ini is left
    // out, so a partly generated data folder still works.
    for (const char *name : {"10k", "100k", "1m"}) {
        const QString folder = QDir(dataDir).absoluteFilePath(QStringLiteral("songs-") + QLatin1String(name));
        if (QFileInfo(folder + QStringLiteral("/config.ini")).isFile())
            scales.push_back({name, folder});
    }
    return scales;
}

std::size_t listFilesBytes(const QString &archive)
{
    std::size_t total = 0;
    const QDir data(archive + QStringLiteral("/data"));
    for (const QFileInfo &file : data.entryInfoList({QStringLiteral("cdfile_*.dat")}, QDir::Files))
        total += std::size_t(file.size());
    return total;
}

std::shared_ptr<Catalogue> loadCatalogue(const QString &archive)
{
    // The archives hold CD lists only and no auto-scan folder, so no drive is needed.
    const FakeDriveTable drives;
    const PathMapping mapping(drives);
    SystemHostFiles files;
    Archive opened(ArchivePaths(archive), files);
    return loadArchive(opened, mapping).catalogue;
}

QByteArray catalogueBytes(const Catalogue &catalogue)
{
    QByteArray bytes;
    for (std::size_t i = 0; i < catalogue.allCount(); ++i) {
        const std::string_view path = catalogue.pathBytes(i);
        bytes.append(path.data(), qsizetype(path.size()));
        bytes.append('\n');
    }
    return bytes;
}

std::size_t residentBytes()
{
    ::malloc_trim(0);
    // The second number in statm is the resident size in pages: 2,000 pages of 4,096 bytes give
    // 8,192,000.
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    std::size_t resident = 0;
    statm >> pages >> resident;
    return resident * std::size_t(::sysconf(_SC_PAGESIZE));
}

QString dataDirFromArguments(int argc, char **argv)
{
    // Google Benchmark must have taken its own options out of argv first, as any left over would
    // count here as extra arguments.
    if (argc != 2) {
        std::fprintf(stderr, "Uso: %s [opzioni di Google Benchmark] CARTELLA_DATI\n", argv[0]);
        std::exit(2);
    }
    return QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
}

} // namespace bench
