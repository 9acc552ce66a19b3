/*
 * Checks how the figures of a load become chart titles, slices and labels, how numbers are written
 * out, and which chart a saved preference selects. The chart cases fill a Figures by hand, which
 * make() turns into an ArchiveStatistics and chart() hands to stats::chartData, so they need no
 * archive. The number forms and the preference table call their functions directly. The last case
 * works on a real config.ini in a temporary archive and compares its bytes.
 */
#include "stats/ArchiveStatistics.h"
#include "stats/ChartData.h"
#include "store/ArchiveConfig.h"
#include "store/IniFile.h"
#include "tests/support/TempArchive.h"

#include <gmock/gmock.h>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using stats::ChartData;
using stats::ChartSlice;

// The figures a chart reads, set by hand.
struct Figures {
    QByteArray counted; // the counted songs, one a line
    // Zero is a figure a case may want, so -1 marks "not set".
    int all = -1;       // the songs read; the counted ones when -1
    int cd = 0, playlist = 0, single = 0, autoFolder = 0;
    QList<stats::IncludedCollection> cds, playlists;
    // Their order is the order of the slices in chart kind 1.
    QStringList patterns{QStringLiteral("*.mp3"), QStringLiteral("*.wma"), QStringLiteral("*.ogg")};

    // Copies the fields without checking them against each other: a case that wants shares adding
    // up to 100 must set counts that add up to the counted songs itself.
    stats::ArchiveStatistics make() const
    {
        stats::ArchiveStatistics s;
        s.countedSongs.appendListFile(counted);
        s.allSongCount = all < 0 ? s.countedSongs.count() : all;
        s.cdSongs = cd;
        s.playlistSongs = playlist;
        s.singleSongs = single;
        s.autoFolderSongs = autoFolder;
        s.includedCds = cds;
        s.includedPlaylists = playlists;
        s.extensionPatterns = patterns;
        return s;
    }
};

// Each line gets its own CR LF, as in a list file, so `times` is also the number of songs counted.
QByteArray repeated(const QByteArray &line, int times)
{
    QByteArray bytes;
    for (int i = 0; i < times; ++i)
        bytes += line + "\r\n";
    return bytes;
}

QStringList labels(const ChartData &chart)
{
    QStringList out;
    for (const ChartSlice &s : chart.slices)
        out << s.label;
    return out;
}

// Builds the statistics anew on each call, so a case can change `f` between two charts. `support`
// tells the CD chart from the playlist chart of kind 4.
ChartData chart(int kind, const Figures &f, CollectionKind support = CollectionKind::Cd)
{
    return stats::chartData(kind, f.make(), support);
}

TEST(ChartData, EachKindHasItsTitle)
{
    // With `counted` empty and `all` at -1, the songs read are 0 too.
    const Figures none;
    EXPECT_EQ(chart(1, none).title, QStringLiteral("Percentuale titoli per tipo di file."));
    EXPECT_EQ(chart(2, none).title, QStringLiteral("Distribuzione titoli tra CD, playlist, cartelle, file."));
    EXPECT_EQ(chart(3, none).title, QStringLiteral("Rapporto canzoni presenti / escluse."));
    EXPECT_EQ(chart(4, none).title, QStringLiteral("Distribuzione titoli tra CD"));
    EXPECT_EQ(chart(4, none, CollectionKind::Playlist).title, QStringLiteral("Distribuzione titoli tra Playlist"));
    // No counted song: a title and no slice, no division by zero.
    for (int kind : {1, 2, 3, 4})
        EXPECT_THAT(chart(kind, none).slices, IsEmpty()) << kind;
    EXPECT_THAT(chart(4, none, CollectionKind::Playlist).slices, IsEmpty());
}

TEST(ChartData, SongsPerFileType)
{
    Figures f;
    f.counted = repeated("a.mp3", 10);
    // All of them one type: the first slice says 100% and the others are not added.
    EXPECT_THAT(chart(1, f).slices, ElementsAre(ChartSlice{QStringLiteral(".mp3 [100.00% - 10]"), 100.0}));

    // 3 of 4 songs make 75%, and "b.WMA" counts for "*.wma" whatever its case. A type without
    // songs keeps its slice here, because no single type holds the whole.
    f.counted = repeated("a.mp3", 3) + repeated("b.WMA", 1);
    EXPECT_THAT(labels(chart(1, f)), ElementsAre(".mp3 [75.00% - 3]", ".wma [25.00% - 1]", ".ogg [0.00% - 0]"));
    EXPECT_DOUBLE_EQ(chart(1, f).slices[2].value, 0.0);

    // The slices follow the patterns, not their size: the empty .wma stays between 1 song and 2.
    f.counted = repeated("a.mp3", 1) + repeated("b.ogg", 2);
    const ChartData thirds = chart(1, f);
    EXPECT_THAT(labels(thirds), ElementsAre(".mp3 [33.33% - 1]", ".wma [0.00% - 0]", ".ogg [66.67% - 2]"));
    // Only the label is rounded to two decimals; the value keeps the exact share.
    EXPECT_DOUBLE_EQ(thirds.slices[0].value, 100.0 / 3.0);

    // Songs are still counted, but without patterns there is nothing to group them by.
    f.patterns.clear();
    EXPECT_THAT(chart(1, f).slices, IsEmpty());
}

TEST(ChartData, SongsPerKindOfCollection)
{
    Figures f;
    f.counted = repeated("x.mp3", 10);
    // 6 + 3 + 1 is the 10 counted songs, so the four shares make up the whole. The auto-folder,
    // with 0, still gets its slice.
    f.cd = 6;
    f.playlist = 3;
    f.single = 1;
    const ChartData c = chart(2, f);
    EXPECT_THAT(
        labels(c),
        ElementsAre("CD [60.00% - 6]", "Playlist [30.00% - 3]", "Files [10.00% - 1]", "Auto-folder [0.00% - 0]"));
    double sum = 0;
    for (const ChartSlice &s : c.slices)
        sum += s.value;
    EXPECT_DOUBLE_EQ(sum, 100.0);
}

TEST(ChartData, SongsCountedAndExcluded)
{
    Figures f;
    f.counted = repeated("x.mp3", 8);
    // Excluded songs are the difference, 10 read less 8 counted, and both shares are taken of the
    // 10 read.
    f.all = 10;
    EXPECT_THAT(chart(3, f).slices,
                ElementsAre(ChartSlice{QStringLiteral("Presenti [80.00% - 8]"), 80.0},
                            ChartSlice{QStringLiteral("Escluse [20.00% - 2]"), 20.0}));
}

TEST(ChartData, CollectionsOfOneSupport)
{
    Figures f;
    f.counted = repeated("x.mp3", 40);
    f.cd = 40;
    // A title holding " = " and an empty one both go into the label as they are; the empty one
    // leaves a label that starts with the space.
    f.cds = {{QStringLiteral("Rock = Live"), 10}, {QString(), 30}};
    EXPECT_THAT(labels(chart(4, f)), ElementsAre("Rock = Live [25.00% - 10]", " [75.00% - 30]"));
    // Every playlist excluded: only the title.
    EXPECT_THAT(chart(4, f, CollectionKind::Playlist).slices, IsEmpty());

    // Two thousand CDs: two thousand slices, adding up to the whole.
    Figures many;
    for (int n = 1; n <= 2000; ++n) {
        many.cds.append({QStringLiteral("CD %1").arg(n), n});
        many.cd += n;
    }
    // One counted song against 2001000 CD songs shows what the shares divide by: the CD songs. The
    // last CD has 2000 / 2001000, that is 0.09995%, written 0.10.
    many.counted = repeated("x.mp3", 1);
    const ChartData big = chart(4, many);
    ASSERT_EQ(big.slices.size(), 2000);
    double sum = 0;
    for (const ChartSlice &s : big.slices)
        sum += s.value;
    // Adding two thousand rounded doubles gathers a small error, so the sum is compared within a
    // tolerance.
    EXPECT_NEAR(sum, 100.0, 1e-9);
    EXPECT_EQ(big.slices[1999].label, QStringLiteral("CD 2000 [0.10% - 2000]"));
}

TEST(ChartData, NumberForms)
{
    // Percentages keep two decimals even when whole, and a tiny share such as 0.004 reads 0.00.
    const std::pair<double, const char *> percents[] = {
        {75, "75.00"}, {100, "100.00"}, {100.0 / 3, "33.33"}, {0, "0.00"}, {200.0 / 3, "66.67"}, {0.004, "0.00"},
    };
    for (const auto &[value, text] : percents)
        EXPECT_EQ(stats::percentText(value), QLatin1String(text)) << value;
    // Marks take at most three decimals, lose their trailing zeros and group the thousands with
    // commas. Rounding comes before grouping: 999.9996 becomes 1,000.
    const std::pair<double, const char *> marks[] = {
        {100, "100"},
        {100.0 / 3, "33.333"},
        {200.0 / 3, "66.667"},
        {12.5, "12.5"},
        {0, "0"},
        {0.0004, "0"},
        {0.025, "0.025"},
        {1234.5, "1,234.5"},
        {1234567.891, "1,234,567.891"},
        {999.9996, "1,000"},
    };
    for (const auto &[value, text] : marks)
        EXPECT_EQ(stats::markText(value), QLatin1String(text)) << value;
    EXPECT_EQ(stats::patternCountText(3), QStringLiteral("[ 3 ]"));
    EXPECT_EQ(stats::averageText(10.5), QStringLiteral("10.500"));
}

TEST(PreferredChart, WhatALoadSelects)
{
    struct Case {
        int tipo;
        QString sel;
        std::optional<int> kind;
        CollectionKind support;
    };
    // The support is matched whatever its case. Kinds 0, 8 and -1 select no chart, while 5 and 7
    // are accepted like 3 and 4.
    const Case cases[] = {
        {3, QStringLiteral("CD"), 3, CollectionKind::Cd},
        {4, QStringLiteral("Playlist"), 4, CollectionKind::Playlist},
        {4, QStringLiteral("PLAYLIST"), 4, CollectionKind::Playlist},
        {4, QStringLiteral("cd"), 4, CollectionKind::Cd},
        // A support that is neither leaves CD, so that kind 4 draws.
        {4, QStringLiteral("Nastro"), 4, CollectionKind::Cd},
        {0, QStringLiteral("CD"), std::nullopt, CollectionKind::Cd},
        {5, QStringLiteral("CD"), 5, CollectionKind::Cd}, // the charts of the tags
        {7, QStringLiteral("CD"), 7, CollectionKind::Cd},
        {8, QStringLiteral("CD"), std::nullopt, CollectionKind::Cd},
        {-1, QStringLiteral("CD"), std::nullopt, CollectionKind::Cd},
    };
    for (const Case &c : cases) {
        const stats::PreferredChart p = stats::preferredChart(config::ChartPreference{c.tipo, c.sel});
        // The saved number is kept even when it selects no chart.
        EXPECT_EQ(p.savedKind, c.tipo);
        EXPECT_EQ(p.kind, c.kind) << c.tipo;
        EXPECT_EQ(p.support, c.support) << c.sel.toStdString();
    }
}

TEST(PreferredChart, SavingWritesItsKeysOnly)
{
    TempArchive arch;
    arch.writeConfig("[TITOLI-CD]\r\ncd1=Uno\r\n\r\n[STATISTICHE]\r\nSel=Playlist\r\n");
    // With kind 2 the support passed is not written: Sel stays Playlist although Cd is given. The
    // missing keys go to the end of the section.
    stats::savePreferredChart(arch.archive(), false, 2, CollectionKind::Cd);
    EXPECT_EQ(arch.config(), "[TITOLI-CD]\r\ncd1=Uno\r\n\r\n[STATISTICHE]\r\nSel=Playlist\r\nLoadpref=0\r\nTipo=2\r\n");
    // Kind 4 does write the support, and keys already there change in place, so nothing is doubled
    // or moved.
    stats::savePreferredChart(arch.archive(), true, 4, CollectionKind::Cd);
    EXPECT_EQ(arch.config(), "[TITOLI-CD]\r\ncd1=Uno\r\n\r\n[STATISTICHE]\r\nSel=CD\r\nLoadpref=1\r\nTipo=4\r\n");
}

} // namespace
