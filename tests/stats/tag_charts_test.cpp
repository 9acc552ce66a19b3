// The charts of the songs' tags and their total playing time.

#include "catalogue/Catalogue.h"
#include "stats/TagCharts.h"
#include "store/Archive.h"
#include "store/TagFile.h"
#include "tests/support/TempArchive.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::ElementsAre;

QStringList labels(const stats::ChartData &chart)
{
    QStringList out;
    for (const stats::ChartSlice &slice : chart.slices)
        out.append(slice.label);
    return out;
}

// One CD of `lines` songs, each given `tagLines[i]` (when not empty), and an
// excluded CD whose songs must never count.
Catalogue catalogueWith(const std::vector<std::string> &tagLines)
{
    Catalogue catalogue;
    catalogue.beginCollection(CollectionKind::Cd, QStringLiteral("Uno"), true, 1);
    for (std::size_t i = 0; i < tagLines.size(); ++i)
        catalogue.appendSong(QStringLiteral("s%1.mp3").arg(i));
    catalogue.beginCollection(CollectionKind::Cd, QStringLiteral("Fuori"), false, 2);
    catalogue.appendSong(QStringLiteral("fuori.mp3"));
    for (std::size_t i = 0; i < tagLines.size(); ++i) {
        if (!tagLines[i].empty())
            catalogue.setTagLine(i, tagLines[i]);
    }
    catalogue.setTagLine(tagLines.size(), "Escluso\tx\t\t1950\tJazz\t\t3600\t");
    return catalogue;
}

TEST(TagCharts, GenresAndDecadesOfTheCountedSongs)
{
    const Catalogue catalogue = catalogueWith({
        "A\tt\t\t1979\tRock\t\t200\t128",
        "B\tt\t\t1985\trock\t\t100\t128",
        "C\tt\t\t2004\tPop\t\t\t",
        "",
        "D\tt\t\t\t\t\t61\t",
    });
    const stats::TagTally tally = stats::tagTally(catalogue);
    const stats::ChartData genres = tally.chart(stats::TagChart::Genre);
    EXPECT_EQ(genres.title, "Percentuale titoli per genere.");
    EXPECT_THAT(labels(genres), ElementsAre("Rock [66.67% - 2]", "Pop [33.33% - 1]"));
    EXPECT_THAT(labels(tally.chart(stats::TagChart::Decade)),
                ElementsAre("1970-1979 [33.33% - 1]", "1980-1989 [33.33% - 1]", "2000-2009 [33.33% - 1]"));
    // The decades are drawn in time order, the others by size.
    EXPECT_TRUE(tally.chart(stats::TagChart::Decade).keepsOrder);
    EXPECT_FALSE(genres.keepsOrder || tally.chart(stats::TagChart::Artist).keepsOrder);
    EXPECT_EQ(tally.playingSeconds(), 361);
    EXPECT_EQ(stats::playingTimeText(361), "6 minuti e 1 secondi");
    EXPECT_EQ(stats::playingTimeText(2 * 3600 + 3 * 60 + 4), "2 ore, 3 minuti e 4 secondi");
}

// A genre is one group however its songs spell it with A to Z folded, met in
// a row (an album's songs) or apart; other letters are not folded.
TEST(TagCharts, GroupsFoldAToZOnlyWhetherMetInARowOrApart)
{
    std::vector<std::string> lines;
    for (const char *genre : {"Rock", "rock", "ROCK", "Pop", "rOCK", "pop", "\xC3\x88 rock", "\xC3\xA8 rock", "Pop"})
        lines.push_back(std::string("A\tt\t\t\t") + genre + "\t\t\t");
    EXPECT_THAT(labels(stats::tagTally(catalogueWith(lines)).chart(stats::TagChart::Genre)),
                ElementsAre("Rock [44.44% - 4]", "Pop [33.33% - 3]", "\u00C8 rock [11.11% - 1]",
                            "\u00E8 rock [11.11% - 1]"));
}

// Longer values fold the same in every place, and the characters beside A and
// Z ('@' '[' against '`' '{') are no letters.
TEST(TagCharts, LongValuesAndTheNeighboursOfTheLetters)
{
    std::vector<std::string> lines;
    for (const char *genre : {"Progressive Rock Anni Settanta", "PROGRESSIVE ROCK ANNI SETTANTA", "[Live]", "{live}",
                              "@Home", "`home", "progressive rock anni settantA", "[LIVE]"})
        lines.push_back(std::string("A\tt\t\t\t") + genre + "\t\t\t");
    EXPECT_THAT(labels(stats::tagTally(catalogueWith(lines)).chart(stats::TagChart::Genre)),
                ElementsAre("Progressive Rock Anni Settanta [37.50% - 3]", "[Live] [25.00% - 2]",
                            "{live} [12.50% - 1]", "@Home [12.50% - 1]", "`home [12.50% - 1]"));
}

TEST(TagCharts, TheTwentyLargestArtistsThenTheRest)
{
    std::vector<std::string> lines;
    for (int artist = 0; artist < 25; ++artist) {
        for (int song = 0; song < (artist < 20 ? 2 : 1); ++song)
            lines.push_back("Artista " + std::to_string(artist) + "\tt\t\t\t\t\t\t");
    }
    const stats::ChartData artists = stats::tagTally(catalogueWith(lines)).chart(stats::TagChart::Artist);
    ASSERT_EQ(artists.slices.size(), 21);
    EXPECT_EQ(artists.slices.first().label, "Artista 0 [4.44% - 2]");
    EXPECT_EQ(artists.slices.last().label, "Altri [11.11% - 5]");

    // No tags at all: the title and no slice, nothing divided by zero.
    EXPECT_TRUE(stats::tagTally(catalogueWith({"", ""})).chart(stats::TagChart::Genre).slices.isEmpty());
}

// A playlist's header is no song: whatever a tag file says of it, it adds
// nothing to a chart.
TEST(TagCharts, LinesThatAreNoSongsAddNothing)
{
    TempArchive arch;
    const QByteArray list = "#EXTM3U\r\nC:\\a.mp3\r\n";
    arch.writeData(QStringLiteral("plfile_1.dat"), list);
    SongTags header, song;
    header.genre = QStringLiteral("Intestazione");
    song.genre = QStringLiteral("Rock");
    arch.writeFile(QStringLiteral("tags/plfile_1.tags"), tagfile::format(list, {header, song}));
    for (const bool held : {false, true}) {
        stats::TagTally tally;
        if (held)
            tally.addTagFilesOf(arch.archive(), {arch.archive().paths().dataFile(QStringLiteral("plfile_1.dat"))});
        else
            tally.addTagFileOf(arch.archive(), arch.archive().paths().dataFile(QStringLiteral("plfile_1.dat")), list);
        EXPECT_THAT(labels(tally.chart(stats::TagChart::Genre)), ElementsAre("Rock [100.00% - 1]")) << held;
    }
}

} // namespace
