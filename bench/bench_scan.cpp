// The auto-scan of a music folder: the catalogue load with the auto-scan on
// and three patterns ("*.mp3", "*.wma", "*.ogg"), which walks the folder,
// rewrites "data\autfold.dat" and adds what it found to the catalogue; and
// the walk alone (findFilesByPatterns).
//
//   bench_scan [Google Benchmark options] DATA_DIR
//
// DATA_DIR holds "tree" and "scan" as `make_archive tree` writes them; the
// drive C: stands for DATA_DIR, so the auto-scan folder C:\tree is DATA_DIR/tree.

#include "platform/HostFiles.h"
#include "store/Archive.h"
#include "bench/BenchSupport.h"
#include "catalogue/ArchiveLoad.h"
#include "platform/FindFile.h"
#include "platform/PathMapping.h"
#include "platform/fake/FakeDriveTable.h"
#include "store/ArchivePaths.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFileInfo>

namespace {

struct ScanSetup {
    explicit ScanSetup(const QString &dataDir)
        : drives({FakeDriveTable::folderDrive('C', dataDir)})
        , mapping(drives)
        , archive(ArchivePaths(dataDir + QStringLiteral("/scan")), files)
    {
        readArchiveSettings(archive, settings);
    }

    FakeDriveTable drives;
    PathMapping mapping;
    SystemHostFiles files;
    mutable Archive archive;
    ArchiveSettings settings;
};

// The auto-scan archive holds no collection: its load is the scan.
void autoScanLoad(benchmark::State &state, const QString &dataDir)
{
    const ScanSetup setup(dataDir);
    std::size_t found = 0;
    for (auto _ : state) {
        Catalogue catalogue;
        const std::optional<FolderScan> scan = refreshAutoFolder(setup.archive, setup.mapping, setup.settings);
        loadCatalogue(setup.archive, setup.settings, catalogue, folderListFor(setup.archive, setup.settings, scan));
        found = catalogue.allCount();
    }
    state.counters["found"] = double(found);
}

void findFiles(benchmark::State &state, const QString &dataDir)
{
    const ScanSetup setup(dataDir);
    std::size_t found = 0;
    for (auto _ : state) {
        const QStringList files = findFilesByPatterns(setup.mapping, setup.settings.autoFolder.path,
                                                      setup.settings.patterns, setup.settings.autoFolder.recurse);
        found = std::size_t(files.size());
    }
    state.counters["found"] = double(found);
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    const QString dataDir = bench::dataDirFromArguments(argc, argv);
    QCoreApplication app(argc, argv);
    if (!QFileInfo(dataDir + QStringLiteral("/scan/config.ini")).isFile()) {
        std::fprintf(stderr, "%s: manca scan/config.ini (make_archive tree)\n", dataDir.toLocal8Bit().constData());
        return 2;
    }
    benchmark::RegisterBenchmark("AutoScan/load", autoScanLoad, dataDir)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("AutoScan/findFilesByPatterns", findFiles, dataDir)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
