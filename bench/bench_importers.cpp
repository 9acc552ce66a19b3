// The importers' scans: the CD scan ("Aggiorna ..." of the CD dialog) of a
// disc of 20,000 files in 500 folders, and the folder count (CheckNFile of
// the folder dialog) of a 200,000-file tree, both recursive with the three
// first-run patterns. bench/importers.sh times `find` on the same trees
// between their runs.
//
//   bench_importers [Google Benchmark options] DATA_DIR
//
// DATA_DIR holds "disc" (make_archive disc) and "tree" (make_archive tree);
// D: is a CD drive whose disc is DATA_DIR/disc, C: is DATA_DIR.

#include "bench/BenchSupport.h"
#include "importers/DiscImport.h"
#include "importers/FolderImport.h"
#include "platform/PathMapping.h"
#include "platform/fake/FakeDriveTable.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFileInfo>

namespace {

const QStringList kPatterns{QStringLiteral("*.mp3"), QStringLiteral("*.wma"), QStringLiteral("*.ogg")};

struct Drives {
    explicit Drives(const QString &dataDir)
        : table({FakeDriveTable::folderDrive('C', dataDir),
                 FakeDriveTable::cdDrive('D', dataDir + QStringLiteral("/disc"), QStringLiteral("DISCO"))})
        , mapping(table)
    {
    }
    FakeDriveTable table;
    PathMapping mapping;
};

void cdScan(benchmark::State &state, const QString &dataDir)
{
    const Drives drives(dataDir);
    qsizetype found = 0;
    for (auto _ : state) {
        QStringList files = importers::scanDisc(drives.mapping, u'd', kPatterns);
        found = files.size();
        benchmark::DoNotOptimize(files);
    }
    state.counters["found"] = double(found);
}

void folderCount(benchmark::State &state, const QString &dataDir)
{
    const Drives drives(dataDir);
    qsizetype found = 0;
    for (auto _ : state) {
        QStringList files = importers::countFolder(drives.mapping, QStringLiteral("C:\\tree"), kPatterns, true);
        found = files.size();
        benchmark::DoNotOptimize(files);
    }
    state.counters["found"] = double(found);
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    const QString dataDir = bench::dataDirFromArguments(argc, argv);
    QCoreApplication app(argc, argv);
    for (const char *folder : {"disc", "tree"}) {
        if (!QFileInfo(dataDir + QLatin1Char('/') + QLatin1String(folder)).isDir()) {
            std::fprintf(stderr, "%s: manca %s (make_archive)\n", dataDir.toLocal8Bit().constData(), folder);
            return 2;
        }
    }
    benchmark::RegisterBenchmark("Importers/CdScan", cdScan, dataDir)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Importers/FolderCount", folderCount, dataDir)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
