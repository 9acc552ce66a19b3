// The catalogue: load, memory held, search for a rare text, and one memmem
// pass over the same bytes as the reference of that search.
//
//   bench_catalogue [Google Benchmark options] DATA_DIR
//
// DATA_DIR holds songs-10k, songs-100k and songs-1m as make_archive writes them.

#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstring>
#include <memory>
#include <optional>

namespace {

void setSongCounters(benchmark::State &state, const Catalogue &catalogue, std::size_t listBytes)
{
    state.counters["songs"] = double(catalogue.allCount());
    state.counters["list_bytes"] = double(listBytes);
}

// loadArchive with a warm cache; the old catalogue is freed outside the timing.
void loadArchive(benchmark::State &state, const bench::SongScale &scale)
{
    const std::size_t listBytes = bench::listFilesBytes(scale.folder);
    std::shared_ptr<Catalogue> catalogue;
    for (auto _ : state) {
        catalogue = bench::loadCatalogue(scale.folder);
        state.PauseTiming();
        catalogue.reset();
        state.ResumeTiming();
    }
    setSongCounters(state, *bench::loadCatalogue(scale.folder), listBytes);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(listBytes));
}

// What the loaded catalogue holds: its own count of bytes, and how much the
// process's resident memory grew, beside the list files' bytes.
void memoryHeld(benchmark::State &state, const bench::SongScale &scale)
{
    const std::size_t listBytes = bench::listFilesBytes(scale.folder);
    std::shared_ptr<Catalogue> catalogue;
    std::size_t growth = 0;
    for (auto _ : state) {
        catalogue.reset();
        const std::size_t before = bench::residentBytes();
        catalogue = bench::loadCatalogue(scale.folder);
        growth = bench::residentBytes() - before;
    }
    setSongCounters(state, *catalogue, listBytes);
    state.counters["held_bytes"] = double(catalogue->memoryUsed());
    state.counters["rss_growth"] = double(growth);
    state.counters["held_per_list_byte"] = double(catalogue->memoryUsed()) / double(listBytes);
    state.counters["rss_per_list_byte"] = double(growth) / double(listBytes);
}

// Catalogue::search(text, true): every song, "Includi canzoni fuori dalle statistiche" checked.
void searchRare(benchmark::State &state, const bench::SongScale &scale)
{
    const std::shared_ptr<Catalogue> loaded = bench::loadCatalogue(scale.folder);
    const Catalogue &catalogue = *loaded;
    std::size_t found = 0;
    for (auto _ : state) {
        const std::vector<std::uint32_t> rows = catalogue.search(bench::kRareText, true);
        found = rows.size();
        benchmark::DoNotOptimize(rows.data());
    }
    state.counters["found"] = double(found);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * bench::catalogueBytes(catalogue).size());
}

// The reference: one memmem pass over a buffer holding the catalogue's paths,
// counting the places where the rare text stands (as written, so case-sensitive).
void memmemRare(benchmark::State &state, const bench::SongScale &scale)
{
    QByteArray bytes;
    bytes = bench::catalogueBytes(*bench::loadCatalogue(scale.folder));
    const char needle[] = "Quetzal";
    const std::size_t needleSize = std::strlen(needle);
    std::size_t found = 0;
    for (auto _ : state) {
        found = 0;
        const char *at = bytes.constData();
        const char *const end = at + bytes.size();
        while (const void *hit = ::memmem(at, std::size_t(end - at), needle, needleSize)) {
            ++found;
            at = static_cast<const char *>(hit) + needleSize;
        }
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = double(found);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * bytes.size());
}

void registerBenchmarks(const QString &dataDir)
{
    const std::vector<bench::SongScale> scales = bench::songScales(dataDir);
    // Memory first, before other loads have grown the heap.
    for (const bench::SongScale &scale : scales)
        benchmark::RegisterBenchmark(("Memory/" + scale.name).c_str(), memoryHeld, scale)->Iterations(1);
    for (const bench::SongScale &scale : scales)
        benchmark::RegisterBenchmark(("Load/" + scale.name).c_str(), loadArchive, scale)->Unit(benchmark::kMillisecond);
    for (const bench::SongScale &scale : scales)
        benchmark::RegisterBenchmark(("SearchRare/" + scale.name).c_str(), searchRare, scale)
            ->Unit(benchmark::kMillisecond);
    for (const bench::SongScale &scale : scales)
        benchmark::RegisterBenchmark(("MemmemRare/" + scale.name).c_str(), memmemRare, scale)
            ->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    const QString dataDir = bench::dataDirFromArguments(argc, argv);
    QCoreApplication app(argc, argv);
    registerBenchmarks(dataDir);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
