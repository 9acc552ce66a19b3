/*
 * Checks the list of excluded collections: which rows a filter gives, in which order, and what is
 * left when a list file is missing. The cases write a config.ini and list files into the temporary
 * archive of StatsTest. Most read them back through rows(), which joins stats::readExcludedTitles
 * and the model, so a wrong row can come from either.
 */
#include "stats/ExcludedTitles.h"
#include "store/FileError.h"
#include "tests/stats/StatsFixture.h"
#include "tests/support/ModelRows.h"

#include <QFile>

#include <gmock/gmock.h>

namespace {

using ::testing::ElementsAre;

class ExcludedTitlesTest : public StatsTest {
protected:
    // Each row as "N.|Tipo|Titolo|N. canzoni", the way the list shows it.
    QStringList rows(const QString &filter)
    {
        QList<stats::ExcludedTitleRow> found;
        stats::readExcludedTitles(arch.archive(), filter, found);
        stats::ExcludedTitlesModel model;
        model.setRows(found);
        return modelRows(model);
    }
};

TEST_F(ExcludedTitlesTest, EachFilterShowsItsSectionsInFileOrder)
{
    // The CD exclusions stand first in this file, yet "[tutti]" lists the playlists first. File
    // order holds inside a section only: pl5 comes before pl2.
    arch.writeConfig(cds({15, 1}) + "[TITOLI-PLAYLIST]\r\npl1=a\r\npl2=b\r\npl3=c\r\npl4=d\r\npl5=e\r\n"
                     + "[ESCLUDI-CD]\r\ncd1=Rock = Live\r\n[ESCLUDI-PLAYLIST]\r\npl5=Cinque\r\npl2=Due\r\n");
    arch.writeData(QStringLiteral("plfile_2.dat"), songs(12));
    arch.writeData(QStringLiteral("plfile_5.dat"), songs(7));
    EXPECT_THAT(rows(QStringLiteral("[tutti]")),
                ElementsAre("5|Playlist|Cinque|7", "2|Playlist|Due|12", "1|CD|Rock = Live|15"));
    EXPECT_THAT(rows(QStringLiteral("CD")), ElementsAre("1|CD|Rock = Live|15"));
    EXPECT_THAT(rows(QStringLiteral("Playlist")), ElementsAre("5|Playlist|Cinque|7", "2|Playlist|Due|12"));

    stats::ExcludedTitlesModel model;
    QStringList headers;
    for (int c = 0; c < model.columnCount(); ++c)
        headers << model.headerData(c, Qt::Horizontal).toString();
    EXPECT_THAT(headers, ElementsAre("N.", "Tipo", "Titolo", "N. canzoni"));
}

TEST_F(ExcludedTitlesTest, NoExclusionsNoRows)
{
    arch.writeConfig(cds({3}));
    for (const QString &filter : {QStringLiteral("[tutti]"), QStringLiteral("CD"), QStringLiteral("Playlist")})
        EXPECT_TRUE(rows(filter).isEmpty());
}

// So that the user can remove them, entries that name no collection are
// shown, with the songs of a list file that happens to be there, else 0.
TEST_F(ExcludedTitlesTest, EntriesThatNameNoCollectionAreShown)
{
    // "CD1" and "cd1" are one key, and the first entry gives the title: "Uno", not "Doppio". cd7
    // has neither title nor list file and shows 0, while cd4 takes the 9 songs of its file.
    arch.writeConfig(cds({2}) + "[ESCLUDI-CD]\r\ncd=Senza numero\r\ncd0=Zero\r\ncd7=Oltre\r\nCD1=Uno\r\ncd1=Doppio\r\n"
                     + "cd4=Rimasto\r\n");
    arch.writeData(QStringLiteral("cdfile_4.dat"), songs(9));
    EXPECT_THAT(rows(QStringLiteral("CD")),
                ElementsAre("|CD|Senza numero|0", "0|CD|Zero|0", "7|CD|Oltre|0", "1|CD|Uno|2", "4|CD|Rimasto|9"));
}

TEST_F(ExcludedTitlesTest, AMissingListFileStopsTheListAfterTheRowsBeforeIt)
{
    arch.writeConfig(cds({2, 3}) + "[ESCLUDI-CD]\r\ncd1=Uno\r\ncd2=Due\r\n");
    // Unlike the entries above that name no collection, cd2 is in the titles, so its list file
    // must exist.
    QFile::remove(arch.paths().cdFile(2));
    QList<stats::ExcludedTitleRow> found;
    try {
        stats::readExcludedTitles(arch.archive(), QStringLiteral("[tutti]"), found);
        ADD_FAILURE();
    } catch (const FileError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Cannot open file ") + arch.paths().cdFile(2));
    }
    // `found` is filled through the reference row by row, so what came before the exception is
    // still there.
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].title, QStringLiteral("Uno"));
}

} // namespace
