// verlindo-cli stats ARCHIVE_DIR
// verlindo-cli stats --tags ARCHIVE_DIR
//
// Loads the statistics as the statistics window does (the auto-scan folder
// rescanned, "data\autfold.dat" rewritten when the scan is on; no preferred
// chart applied) and prints what the window shows: the general labels, the
// exclusions list under "[tutti]" with its counters, the text of `lest` for
// each pattern, and the four charts (kind 4 for both supports). With --tags:
// the charts by genre, artist and decade, and the total playing time.

#include "stats/ArchiveStatistics.h"
#include "stats/ChartData.h"
#include "stats/ExcludedTitles.h"
#include "stats/TagCharts.h"
#include "catalogue/ArchiveLoad.h"
#include "tools/cli/Commands.h"

namespace cli {

namespace {

void printChart(const stats::ChartData &chart)
{
    printFields({QStringLiteral("chart"), chart.title});
    for (const stats::ChartSlice &slice : chart.slices)
        printFields({QStringLiteral("slice"), slice.label, QString::number(slice.value, 'f', 6)});
}

// The charts of the songs' tags and their total playing time.
int tagStats(Archive &archive)
{
    const LoadedArchive loaded = loadWithTags(archive);
    const stats::TagTally tally = stats::tagTally(*loaded.catalogue);
    for (const stats::TagChart kind : {stats::TagChart::Genre, stats::TagChart::Artist, stats::TagChart::Decade})
        printChart(tally.chart(kind));
    printFields({QStringLiteral("durata"), stats::playingTimeText(tally.playingSeconds())});
    return 0;
}

} // namespace

int statsCommand(Arguments args)
{
    const bool tags = args.takeFlag(QStringLiteral("--tags"));
    Archive &archive = openArchive(args.positional(1, 1)[0]);
    if (tags)
        return tagStats(archive);
    stats::StatisticsLoad load;
    QList<stats::ExcludedTitleRow> excluded;
    stats::loadStatistics(archive, mapping(), load, {}, [&] {
        excluded.clear();
        stats::readExcludedTitles(archive, stats::kAllKinds, excluded, load.statistics.excludedFileLines);
    });

    const stats::GeneralTexts &t = load.texts;
    const std::pair<const char *, QString> labels[] = {
        {"ncanz", t.ncanz}, {"ncdcanz", t.ncdcanz}, {"nplay", t.nplay}, {"nfile", t.nfile},
        {"laut", t.laut},   {"mcd", t.mcd},         {"mplay", t.mplay}, {"lblest", load.lblest},
    };
    for (const auto &[name, text] : labels)
        printFields({QLatin1String(name), text});

    for (const stats::ExcludedTitleRow &row : excluded)
        printFields(
            {QStringLiteral("excluded"), row.number, kindWord(row.kind), row.title, QString::number(row.songs)});
    printFields({QStringLiteral("letit"), QString::number(excluded.size())});
    printFields({QStringLiteral("lesc"), QString::number(stats::excludedSongCount(excluded))});

    const stats::ArchiveStatistics &s = load.statistics;
    for (const QString &pattern : s.extensionPatterns)
        printFields(
            {QStringLiteral("lest"), pattern, stats::extensionCountText(s.countSongsWithExtension(pattern), pattern)});

    for (const int kind : {1, 2, 3})
        printChart(stats::chartData(kind, s, CollectionKind::Cd));
    printChart(stats::chartData(stats::kOneSupport, s, CollectionKind::Cd));
    printChart(stats::chartData(stats::kOneSupport, s, CollectionKind::Playlist));
    return 0;
}

} // namespace cli
