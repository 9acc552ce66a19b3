// The statistics: the full load with the three per-pattern counts that the
// window's first chart and its pattern box ask for, and the memory the
// loaded record holds.
//
//   bench_stats [Google Benchmark options] ARCHIVE_DIR
//
// ARCHIVE_DIR is an archive as `make_archive songs DIR 2000 --stats` writes it.

#include "platform/HostFiles.h"
#include "store/Archive.h"
#include "bench/BenchSupport.h"
#include "platform/PathMapping.h"
#include "platform/fake/FakeDriveTable.h"
#include "stats/ArchiveStatistics.h"
#include "store/ArchivePaths.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <memory>

namespace {

// The archives have no auto-scan folder, so no drive is needed.
const FakeDriveTable kNoDrives;
const PathMapping kMapping(kNoDrives);

std::unique_ptr<stats::StatisticsLoad> loadWithCounts(const QString &archive)
{
    auto load = std::make_unique<stats::StatisticsLoad>();
    SystemHostFiles files;
    Archive opened(ArchivePaths(archive + QLatin1Char('/')), files);
    stats::loadStatistics(opened, kMapping, *load);
    int songs = 0;
    for (const QString &pattern : load->statistics.extensionPatterns)
        songs += load->statistics.countSongsWithExtension(pattern);
    benchmark::DoNotOptimize(songs);
    return load;
}

// loadStatistics and the three counts, warm cache; freeing the old record is not timed.
void loadSGen(benchmark::State &state, const QString &archive)
{
    const std::size_t listBytes = bench::listFilesBytes(archive);
    std::unique_ptr<stats::StatisticsLoad> load;
    for (auto _ : state) {
        load = loadWithCounts(archive);
        state.PauseTiming();
        load.reset();
        state.ResumeTiming();
    }
    load = loadWithCounts(archive);
    state.counters["counted_songs"] = double(load->statistics.countedSongs.count());
    state.counters["all_songs"] = double(load->statistics.allSongCount);
    state.counters["list_bytes"] = double(listBytes);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(listBytes));
}

// What the loaded record holds by its own count, and how much the process's
// resident memory grew over the load, beside the list files' bytes.
void memoryHeld(benchmark::State &state, const QString &archive)
{
    const std::size_t listBytes = bench::listFilesBytes(archive);
    std::unique_ptr<stats::StatisticsLoad> load;
    std::size_t growth = 0;
    for (auto _ : state) {
        load.reset();
        const std::size_t before = bench::residentBytes();
        load = loadWithCounts(archive);
        growth = bench::residentBytes() - before;
    }
    state.counters["list_bytes"] = double(listBytes);
    state.counters["held_bytes"] = double(load->statistics.memoryUsed());
    state.counters["rss_growth"] = double(growth);
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    const QString archive = bench::dataDirFromArguments(argc, argv);
    QCoreApplication app(argc, argv);
    // Memory first, before other loads have grown the heap.
    benchmark::RegisterBenchmark("Memory", memoryHeld, archive)->Iterations(1);
    benchmark::RegisterBenchmark("LoadSGen", loadSGen, archive)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
