/*
 * Builds the data of the statistics charts, a title and labelled percentage slices, and the number
 * texts that go with them. chartData picks a builder by kind: the path charts are filled here from
 * the counts in ArchiveStatistics, while genres, artists and decades come finished from the tag
 * tally. The builders here set the title first and return early when there is nothing to count,
 * which leaves a titled chart without slices. The last two functions turn a stored preference into
 * a selection and write one back.
 */
#include "stats/ChartData.h"

#include "stats/ArchiveStatistics.h"
#include "store/Archive.h"
#include "store/DirectIni.h"

namespace stats {

namespace {

// The count becomes a double before it is multiplied, so a large count cannot overflow an int and
// the fraction is kept.
double percentOf(int count, int base)
{
    return double(count) * 100.0 / double(base);
}

} // namespace

ChartSlice slice(const QString &name, int count, int base)
{
    const double value = percentOf(count, base);
    return ChartSlice{name + QStringLiteral(" [") + percentText(value) + QStringLiteral("% - ") + QString::number(count)
                          + QLatin1Char(']'),
                      value};
}

namespace {

void fileTypes(const ArchiveStatistics &s, ChartData &chart)
{
    chart.title = QStringLiteral("Percentuale titoli per tipo di file.");
    const int counted = s.countedSongs.count();
    if (counted == 0)
        return;
    for (const QString &pattern : s.extensionPatterns) {
        const int songs = s.countSongsWithExtension(pattern);
        // The label drops the pattern's first character. A pattern that matches every counted song
        // ends the loop, so the patterns after it get no slice, not even one of 0%.
        chart.slices.append(slice(pattern.mid(1), songs, counted));
        if (songs == counted)
            break;
    }
}

void collectionKinds(const ArchiveStatistics &s, ChartData &chart)
{
    chart.title = QStringLiteral("Distribuzione titoli tra CD, playlist, cartelle, file.");
    const int counted = s.countedSongs.count();
    if (counted == 0)
        return;
    chart.slices = {slice(QStringLiteral("CD"), s.cdSongs, counted),
                    slice(QStringLiteral("Playlist"), s.playlistSongs, counted),
                    slice(QStringLiteral("Files"), s.singleSongs, counted),
                    slice(QStringLiteral("Auto-folder"), s.autoFolderSongs, counted)};
}

void countedAndExcluded(const ArchiveStatistics &s, ChartData &chart)
{
    chart.title = QStringLiteral("Rapporto canzoni presenti / escluse.");
    const int counted = s.countedSongs.count();
    // The test is on the counted songs although the base is all songs: when every song is excluded
    // the chart stays without slices.
    if (counted == 0)
        return;
    const int all = s.allSongCount;
    chart.slices = {slice(QStringLiteral("Presenti"), counted, all),
                    slice(QStringLiteral("Escluse"), all - counted, all)};
}

void oneSupport(const ArchiveStatistics &s, CollectionKind support, ChartData &chart)
{
    chart.title = QStringLiteral("Distribuzione titoli tra ") + kindWord(support);
    const bool cd = support == CollectionKind::Cd;
    // The base is the songs of this support alone: a CD of 5 songs among 20 CD songs gets 25.00%,
    // whatever the playlists hold.
    const int songs = cd ? s.cdSongs : s.playlistSongs;
    if (songs == 0)
        return;
    const QList<IncludedCollection> &collections = cd ? s.includedCds : s.includedPlaylists;
    chart.slices.reserve(collections.size());
    for (const IncludedCollection &c : collections)
        chart.slices.append(slice(c.title, c.songs, songs));
}

} // namespace

ChartData chartData(int kind, const ArchiveStatistics &statistics, CollectionKind support)
{
    ChartData chart;
    // A kind outside 1 to 7 matches no case and gives a chart with neither title nor slices.
    switch (kind) {
    case kFileTypes:
        fileTypes(statistics, chart);
        break;
    case kCollectionKinds:
        collectionKinds(statistics, chart);
        break;
    case kCountedAndExcluded:
        countedAndExcluded(statistics, chart);
        break;
    case kOneSupport:
        oneSupport(statistics, support, chart);
        break;
    case kGenres:
        return statistics.tags.chart(TagChart::Genre);
    case kArtists:
        return statistics.tags.chart(TagChart::Artist);
    case kDecades:
        return statistics.tags.chart(TagChart::Decade);
    }
    return chart;
}

QString percentText(double percent)
{
    return QString::number(percent, 'f', 2);
}

QString markText(double value)
{
    // Three fixed decimals always put a point in the text, so stripping zeros stops there: 100.000
    // becomes 100, not 1.
    QString digits = QString::number(value, 'f', 3);
    while (digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    if (digits.endsWith(QLatin1Char('.')))
        digits.chop(1);
    // A tiny negative such as -0.0001 rounds to -0.000 and is stripped to -0.
    if (digits == QLatin1String("-0"))
        digits = QStringLiteral("0");
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    const qsizetype firstDigit = digits.startsWith(QLatin1Char('-')) ? 1 : 0;
    // Commas go in from the right, so an insertion never shifts a position still to come. For
    // 1234.5 the point is at 4 and the only comma goes in at 1; for -123 the start equals
    // firstDigit, so none follows the sign.
    for (qsizetype at = (point < 0 ? digits.size() : point) - 3; at > firstDigit; at -= 3)
        digits.insert(at, QLatin1Char(','));
    return digits;
}

PreferredChart preferredChart(const config::ChartPreference &preference)
{
    PreferredChart chosen;
    chosen.savedKind = preference.kind;
    // A stored kind out of range stays in savedKind, but selects nothing.
    if (preference.kind >= kFileTypes && preference.kind <= kDecades)
        chosen.kind = preference.kind;
    if (preference.support.compare(kindWord(CollectionKind::Playlist), Qt::CaseInsensitive) == 0)
        chosen.support = CollectionKind::Playlist;
    return chosen;
}

void savePreferredChart(Archive &archive, bool loadAtOpening, int kind, CollectionKind support)
{
    DirectIni ini(archive);
    config::writeChartPreference(ini, loadAtOpening, kind, kindWord(support));
}

} // namespace stats
