/*
 * Runs listCollections over archives that the tests write themselves and checks the rows, totals
 * and errors that come back. Titles and exclusions come from the config and song counts from the
 * .dat files, so both must be in place before the listing runs. Rows are compared as text in the
 * form number|kind|title|songs|mark, where Si or No tells whether a collection counts in the
 * totals and the folder has # instead.
 */
#include "store/FileError.h"
#include "tests/collections/CollectionsFixture.h"

#include <gmock/gmock.h>

namespace {

using ::testing::ElementsAre;
using collections::CollectionListing;
using collections::listCollections;

class Listing : public CollectionsTest {};

// The sections hold no title keys, so there is nothing to walk. A folder that is not listed reads
// "/" and not 0.
TEST_F(Listing, AnEmptyArchiveListsNothingAndCountsNothing)
{
    arch.writeConfig("[TITOLI-PLAYLIST]\r\n[TITOLI-CD]\r\n[TITOLO-FILE]\r\nIsList=0\r\n");
    arch.makeFolder(QStringLiteral("data"));
    const CollectionListing listing = listCollections(arch.archive(), false);
    EXPECT_TRUE(listing.rows.empty());
    EXPECT_EQ(listing.total(), 0u);
    EXPECT_EQ(listing.singleSongs, 0u);
    EXPECT_EQ(listing.folderSongsText(), QStringLiteral("/"));
    EXPECT_FALSE(listing.folderListed);
}

TEST_F(Listing, PlaylistsThenCdsThenTheFolderWithCountsAndMarks)
{
    // The exclusion key is spelt CD2 and the title key cd2. They must still match: Jazz is marked
    // No below.
    arch.writeConfig("[TITOLI-PLAYLIST]\r\npl1=Estate\r\npl2=Viaggio\r\n[TITOLI-CD]\r\ncd1=Rock\r\ncd2=Jazz\r\n"
                     "[ESCLUDI-CD]\r\nCD2=Jazz\r\n[AUTO-FOLDER]\r\nStartFolderScan=1\r\nFoldtitle=Scaricati\r\n");
    arch.writeData(QStringLiteral("plfile_1.dat"), songs("e", 3));
    arch.writeData(QStringLiteral("plfile_2.dat"), "a.mp3\n\nb.mp3"); // a blank line is a song too
    arch.writeData(QStringLiteral("cdfile_1.dat"), songs("r", 5));
    arch.writeData(QStringLiteral("cdfile_2.dat"), songs("j", 120));
    arch.writeData(QStringLiteral("autfold.dat"), songs("C:\\Scaricati", 35));
    arch.writeData(QStringLiteral("filelist.dat"), songs("C:\\Varie", 4));

    const CollectionListing listing = listCollections(arch.archive(), true);
    EXPECT_THAT(listedRows(true),
                ElementsAre("1|Playlist|Estate|3|Si", "2|Playlist|Viaggio|3|Si", "1|CD|Rock|5|Si", "2|CD|Jazz|120|No",
                            "#|[cartella]|Scaricati|35|#"));
    // The excluded CD shows its whole count but counts in no total.
    EXPECT_EQ(listing.cdSongs, 5u);
    EXPECT_EQ(listing.playlistSongs, 6u);
    EXPECT_EQ(listing.singleSongs, 4u);
    EXPECT_EQ(listing.folderSongs, 35u);
    EXPECT_EQ(listing.folderSongsText(), QStringLiteral("35"));
    // 6 playlist songs, 5 of Rock, 4 single songs and 35 of the folder make 50. Single songs have
    // no row but do count.
    EXPECT_EQ(listing.total(), 50u);
    EXPECT_EQ(listing.playlistRows, 2);
    EXPECT_EQ(listing.cdRows, 2);

    // With the auto-scan off the folder is neither a row nor counted.
    const CollectionListing off = listCollections(arch.archive(), false);
    // The config still says StartFolderScan=1, so here the argument decides. The total loses the
    // folder's 35 songs: 50 - 35 = 15.
    EXPECT_EQ(off.rows.size(), 4u);
    EXPECT_EQ(off.folderSongsText(), QStringLiteral("/"));
    EXPECT_EQ(off.total(), 15u);
}

TEST_F(Listing, TheWalkEndsAtTheFirstMissingKeyAndSkipsEmptyTitles)
{
    struct Case {
        QByteArray titles;
        QStringList rows;
        int rowCount;
    };
    // First case: pl3 is missing, so pl4 is not reached. Second: pl2 exists without a title, so it
    // gives no row, yet the walk goes on and C keeps its number 3. Third: without pl1 the walk
    // ends at once.
    const Case cases[] = {
        {"pl1=A\r\npl2=B\r\npl4=D\r\n", {"1|Playlist|A|1|Si", "2|Playlist|B|1|Si"}, 2},
        {"pl1=A\r\npl2=\r\npl3=C\r\n", {"1|Playlist|A|1|Si", "3|Playlist|C|1|Si"}, 2},
        {"pl2=B\r\n", {}, 0},
    };
    // Each number used in the cases has its list file, so a row can be absent only because of its
    // key.
    for (int n = 1; n <= 4; ++n)
        arch.writeData(QStringLiteral("plfile_%1.dat").arg(n), "x.mp3\r\n");
    for (const Case &c : cases) {
        arch.writeConfig("[TITOLI-PLAYLIST]\r\n" + c.titles);
        EXPECT_EQ(listedRows(), c.rows) << c.titles.constData();
        EXPECT_EQ(listCollections(arch.archive(), false).playlistRows, c.rowCount);
    }
}

TEST_F(Listing, AListFileThatCannotBeOpenedStopsTheListingWithTheRowsSoFar)
{
    arch.writeConfig("[TITOLI-PLAYLIST]\r\npl1=A\r\npl2=B\r\npl3=C\r\n");
    arch.writeData(QStringLiteral("plfile_1.dat"), "x.mp3\r\n");
    arch.writeData(QStringLiteral("plfile_3.dat"), "x.mp3\r\n");
    // First plfile_2.dat does not exist, then a folder bears its name. Both must fail the same
    // way.
    for (const bool folder : {false, true}) {
        if (folder)
            arch.makeFolder(QStringLiteral("data/plfile_2.dat"));
        CollectionListing listing;
        try {
            // This form fills the caller's listing, so the rows read before the exception survive
            // it.
            listCollections(arch.archive(), false, listing);
            ADD_FAILURE() << "listed past a list file that cannot be opened";
        } catch (const FileError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Cannot open file ") + arch.paths().playlistFile(2));
        }
        ASSERT_EQ(listing.rows.size(), 1u);
        EXPECT_EQ(listing.rows[0].title, QStringLiteral("A"));
    }
}

TEST_F(Listing, WithoutTheSingleSongListThereAreNoSingleSongs)
{
    arch.writeConfig("[TITOLO-FILE]\r\nIsList=1\r\n");
    arch.makeFolder(QStringLiteral("data"));
    // Unlike the list file of a playlist, a missing filelist.dat is no error: it counts as 0, just
    // as an empty one does.
    EXPECT_EQ(listCollections(arch.archive(), false).singleSongs, 0u);
    arch.writeData(QStringLiteral("filelist.dat"), "");
    EXPECT_EQ(listCollections(arch.archive(), false).singleSongs, 0u);
}

TEST_F(Listing, FiveThousandCollectionsListAtOnce)
{
    QByteArray config = "[TITOLI-CD]\r\n";
    for (int n = 1; n <= 5000; ++n) {
        config += "cd" + QByteArray::number(n) + "=Disco " + QByteArray::number(n) + "\r\n";
        arch.writeData(QStringLiteral("cdfile_%1.dat").arg(n), songs("d", n % 7));
    }
    arch.writeConfig(config);
    const CollectionListing listing = listCollections(arch.archive(), false);
    ASSERT_EQ(listing.rows.size(), 5000u);
    // The last CD has 5000 % 7 = 2 songs, since 7 * 714 = 4998.
    EXPECT_EQ(listing.rows.back().cells().join(QLatin1Char('|')), QStringLiteral("5000|CD|Disco 5000|2|Si"));
    EXPECT_EQ(listing.cdRows, 5000);
}

} // namespace
