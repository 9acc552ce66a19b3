// The auto-scan of a music folder: CaricaAutofolder with the auto-scan on and
// three patterns ("*.mp3", "*.wma", "*.ogg"), which walks the folder, adds what
// it found to the catalogue and rewrites "data\autfold.dat"; and the walk alone
// (findFilesByPatterns).
//
//   bench_scan [Google Benchmark options] DATA_DIR
//
// DATA_DIR holds "tree" and "scan" as `make_archive tree` writes them; the
// drive C: stands for DATA_DIR, so the auto-scan folder C:\tree is DATA_DIR/tree.

#include "bench/BenchSupport.h"
#include "catalogue/CatalogueLoader.h"
#include "catalogue/MainSettings.h"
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
        , paths(dataDir + QStringLiteral("/scan"))
        , settings(mainsettings::readOptions(paths, [](const QString &) {}))
    {
    }

    FakeDriveTable drives;
    PathMapping mapping;
    ArchivePaths paths;
    CollectionSettings settings;
};

void caricaAutofolder(benchmark::State &state, const QString &dataDir)
{
    const ScanSetup setup(dataDir);
    const CatalogueLoader loader(setup.paths, setup.mapping, [](const QString &) {});
    QStringList extensions;
    std::size_t found = 0;
    for (auto _ : state) {
        Catalogue catalogue;
        loader.CaricaAutofolder(setup.settings, extensions, catalogue);
        found = catalogue.allCount();
    }
    state.counters["found"] = double(found);
}

void findFiles(benchmark::State &state, const QString &dataDir)
{
    const ScanSetup setup(dataDir);
    const QStringList patterns = mainsettings::readExtension(setup.paths);
    std::size_t found = 0;
    for (auto _ : state) {
        const QStringList files = findFilesByPatterns(setup.mapping, setup.settings.AutoFolderPath, patterns,
                                                      setup.settings.AutoRecurse);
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
    benchmark::RegisterBenchmark("AutoScan/CaricaAutofolder", caricaAutofolder, dataDir)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("AutoScan/findFilesByPatterns", findFiles, dataDir)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
