// config.ini at sizes far beyond a usual archive: many sections (a file
// grown by hand or by a broken tool) and a title section of thousands of
// collections, read the way a load reads them.
//
//   bench_ini [Google Benchmark options]
//
// The files are generated in a temporary folder; nothing else is needed.

#include "store/ArchiveConfig.h"
#include "store/CollectionKind.h"
#include "store/IniFile.h"
#include "platform/HostFiles.h"
#include <stdexcept>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>


namespace {

// A file's bytes, read as the archive reads config.ini.
QByteArray fileBytes(const QString &path)
{
    return readWhole(SystemHostFiles(), path).value_or(QByteArray());
}

// A generated file, written whole and flushed as the archive's own are.
void writeBenchFile(const QString &path, const QByteArray &bytes)
{
    const QByteArrayView view(bytes);
    if (!SystemHostFiles().write(path, {&view, 1}))
        throw std::runtime_error("cannot write " + path.toStdString());
}

QTemporaryDir *folder()
{
    static QTemporaryDir dir;
    return &dir;
}

QString writeConfig(const QString &name, const QByteArray &bytes)
{
    const QString path = folder()->filePath(name);
    writeBenchFile(path, bytes);
    return path;
}

// N sections "[SEZIONE-i]", each with one key.
QString manySections(int count)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes += "[SEZIONE-" + QByteArray::number(i) + "]\r\nchiave=valore " + QByteArray::number(i) + "\r\n\r\n";
    return writeConfig(QStringLiteral("sections-%1.ini").arg(count), bytes);
}

// The first-run sections, then a TITOLI-CD section of N titles.
QString manyTitles(int count)
{
    QByteArray bytes = "[ESTENSIONI]\r\nest1=*.mp3\r\n\r\n[TITOLI-CD]\r\n";
    for (int i = 1; i <= count; ++i)
        bytes += "cd" + QByteArray::number(i) + "=Raccolta " + QByteArray::number(i) + "\r\n";
    bytes += "\r\n[TITOLO-FILE]\r\nIsList=0\r\n";
    return writeConfig(QStringLiteral("titles-%1.ini").arg(count), bytes);
}

// Opening a snapshot (the parse) and one read in every section.
void sectionsParseAndRead(benchmark::State &state)
{
    const int count = int(state.range(0));
    const QString path = manySections(count);
    const QString key = QStringLiteral("chiave");
    for (auto _ : state) {
        const SnapshotIni ini(fileBytes(path));
        int found = 0;
        for (int i = 0; i < count; ++i)
            found += ini.keyExists(QStringLiteral("SEZIONE-%1").arg(i), key);
        if (found != count)
            state.SkipWithError("a section was not found");
    }
    state.counters["sections"] = double(count);
}

// The titles of the CD collections, as the load reads them from its snapshot
// (one listing of the section).
void titlesRead(benchmark::State &state)
{
    const int count = int(state.range(0));
    const QString path = manyTitles(count);
    for (auto _ : state) {
        const SnapshotIni ini(fileBytes(path));
        const QStringList titles = config::readTitles(ini, CollectionKind::Cd);
        if (titles.size() != count)
            state.SkipWithError("titles missing");
        benchmark::DoNotOptimize(titles.constData());
    }
    state.counters["titles"] = double(count);
}

// Every title looked up by its key, as a window that checks or rewrites
// collections one by one does.
void titlesByKey(benchmark::State &state)
{
    const int count = int(state.range(0));
    const QString path = manyTitles(count);
    const SnapshotIni ini(fileBytes(path));
    for (auto _ : state) {
        int found = 0;
        for (int n = 1; n <= count; ++n)
            found += config::titleExists(ini, CollectionKind::Cd, n);
        if (found != count)
            state.SkipWithError("titles missing");
    }
    state.counters["titles"] = double(count);
}

BENCHMARK(sectionsParseAndRead)->Arg(1000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(titlesRead)->Arg(500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(titlesByKey)->Arg(500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    QCoreApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
