/*
 * Runs the importers for playlists, CDs and folders against a temporary archive and checks what
 * they leave on disk. Most tests write input under the fake drives or straight into the data
 * folder, call one importer, then compare the number it returns, the numbered list file in "data"
 * and the text of config.ini. The fixture builds a fresh archive for each test, so the new numbers
 * follow from the titles it starts with: playlist 4 and CD 3. Scanning and counting go through the
 * path mapping, whose answers depend on the drive table, while the importing calls take the
 * archive and ready lists or paths.
 */
#include "catalogue/ArchiveLoad.h"
#include "importers/DiscCompare.h"
#include "importers/DiscImport.h"
#include "importers/FolderImport.h"
#include "importers/NewCollection.h"
#include "importers/PlaylistImport.h"
#include "platform/PathMapping.h"
#include "platform/fake/FakeDriveTable.h"
#include "store/ArchiveSetup.h"
#include "store/FileError.h"
#include "tests/store/StoreTestUtil.h"
#include "tests/support/TempArchive.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// The empty title of pl2 still counts as a playlist, so the run of numbers reaches pl3 and the
// next import gets 4. The two exclusion sections are there but empty, so a test can see whether an
// import added a key to them.
const QByteArray kThreePlaylists = "[ESTENSIONI]\r\nest1=*.mp3\r\nest2=*.wma\r\n\r\n"
                                   "[TITOLI-PLAYLIST]\r\npl1=Uno\r\npl2=\r\npl3=Tre\r\n\r\n"
                                   "[TITOLI-CD]\r\ncd1=Rock\r\ncd2=Jazz\r\n\r\n"
                                   "[ESCLUDI-CD]\r\n\r\n[ESCLUDI-PLAYLIST]\r\n\r\n";

// A temporary archive with three playlists and two CDs; D: is a CD drive
// whose disc is the folder "disc", C: the folder "disk".
class ImportTest : public ::testing::Test {
protected:
    // The mapping is built on the drive table before that table has drives. The scans below find
    // files on drives set afterwards, so the mapping has to look into the table when asked, not at
    // construction.
    ImportTest()
        : mapping(drives)
    {
        arch.writeConfig(kThreePlaylists);
        arch.makeFolder(QStringLiteral("data"));
        arch.makeFolder(QStringLiteral("disc"));
        arch.makeFolder(QStringLiteral("disk"));
        drives.setDrives({FakeDriveTable::folderDrive('C', arch.path(QStringLiteral("disk"))),
                          FakeDriveTable::cdDrive('D', arch.path(QStringLiteral("disc")), QStringLiteral("MUSICA"))});
    }

    // Writes the bytes into the folder that stands for C: and returns the real path of the file.
    // Tests pass this path together with the "C:\" form of the same file, because the importer
    // takes both.
    QString playlist(const QString &name, const QByteArray &bytes) const
    {
        arch.writeFile(QStringLiteral("disk/") + name, bytes);
        return arch.path(QStringLiteral("disk/") + name);
    }

    // The order of these members matters: the mapping is constructed from the drive table, so the
    // table must be declared before it and outlive it.
    TempArchive arch;
    FakeDriveTable drives;
    PathMapping mapping;
};

// ---- Playlists ----

TEST_F(ImportTest, PlaylistBecomesTheNextNumberReplacingAnOldListFile)
{
    // A list file with no title in config.ini does not take up its number. The titles end at pl3,
    // so the import still answers 4 and overwrites these bytes.
    arch.writeData(QStringLiteral("plfile_4.dat"), "vecchia\r\n");
    const QString file = playlist(QStringLiteral("estate.m3u"), "#EXTM3U\n#EXTINF:1,a\nC:\\Musica\\a.mp3\n");
    EXPECT_EQ(
        importers::importPlaylist(arch.archive(), file, QStringLiteral("C:\\estate.m3u"), QStringLiteral("Estate")), 4);

    // The input had bare LF line ends and an #EXTINF line. The stored list ends its lines with CR
    // LF, drops the info line and keeps the header as a line of its own.
    EXPECT_EQ(arch.data(QStringLiteral("plfile_4.dat")), "#EXTM3U\r\nC:\\Musica\\a.mp3\r\n");
    EXPECT_THAT(arch.config().toStdString(), HasSubstr("pl3=Tre\r\npl4=Estate\r\n"));
    EXPECT_THAT(arch.config().toStdString(), HasSubstr("[ESCLUDI-PLAYLIST]\r\n\r\n"));
}

TEST_F(ImportTest, PlaylistWithNeitherMarkIsAnEmptyCollection)
{
    // The path holds neither ".m3u" nor ".b4s", so no rule takes any line, and the song in the
    // file is not stored. This is no error: the list file is made empty and the null title is
    // written as "pl4=".
    const QString file = playlist(QStringLiteral("lista.txt"), "C:\\a.mp3\r\n");
    importers::importPlaylist(arch.archive(), file, QStringLiteral("C:\\lista.txt"), QString());
    // Existence is checked on its own, so that the empty content below is known to belong to a
    // file that was really created.
    EXPECT_TRUE(arch.exists(QStringLiteral("data/plfile_4.dat")));
    EXPECT_EQ(arch.data(QStringLiteral("plfile_4.dat")), QByteArray());
    EXPECT_THAT(arch.config().toStdString(), HasSubstr("pl4=\r\n"));
}

// The project's one rule for line breaks in a value: written as blanks, so
// the title stays one line of config.ini.
TEST_F(ImportTest, TitleWithLineBreaksIsStoredAsOneLine)
{
    const QString file = playlist(QStringLiteral("a.b4s"), "    <entry Playstring=\"file:x.mp3\">\r\n");
    importers::importPlaylist(arch.archive(), file, QStringLiteral("C:\\a.b4s"), QStringLiteral("Due\r\nrighe\nqui"));
    // Each line break character becomes one blank: the CR LF after "Due" gives two, the lone LF
    // after "righe" gives one.
    EXPECT_THAT(arch.config().toStdString(), HasSubstr("pl4=Due  righe qui\r\n\r\n"));
    EXPECT_EQ(arch.data(QStringLiteral("plfile_4.dat")), "x.mp3\r\n");
}

// Whatever stops the import before its end leaves config.ini and the data
// folder as they were.
TEST_F(ImportTest, FailedPlaylistImportsWriteNothing)
{
    // Taken before the first attempt and compared once after the last, so a write by any of the
    // five failing imports would show.
    const QByteArray before = arch.config();
    // Has songs but no #EXTM3U header, so the content is refused. Refused content raises
    // ImportRefused, while a path that cannot be read raises FileError.
    const QString plain = playlist(QStringLiteral("piana.m3u"), "C:\\a.mp3\r\n");
    EXPECT_THROW(importers::importPlaylist(arch.archive(), plain, QStringLiteral("C:\\piana.m3u"), QStringLiteral("T")),
                 importers::ImportRefused);
    const QString empty = playlist(QStringLiteral("vuota.m3u"), "");
    EXPECT_THROW(importers::importPlaylist(arch.archive(), empty, QStringLiteral("C:\\vuota.m3u"), QStringLiteral("T")),
                 importers::ImportRefused);
    // A folder chosen as the file, and a file that does not exist.
    arch.makeFolder(QStringLiteral("disk/cartella.m3u"));
    EXPECT_THROW(importers::importPlaylist(arch.archive(), arch.path(QStringLiteral("disk/cartella.m3u")),
                                           QStringLiteral("C:\\cartella.m3u"), QStringLiteral("T")),
                 FileError);
    EXPECT_THROW(importers::importPlaylist(arch.archive(), arch.path(QStringLiteral("disk/manca.m3u")),
                                           QStringLiteral("C:\\manca.m3u"), QStringLiteral("T")),
                 FileError);
    // No drive Q: exists in the table, so there is no real path to give and the null string stands
    // for it. The import must fail as for a missing file.
    EXPECT_THROW(
        importers::importPlaylist(arch.archive(), QString(), QStringLiteral("Q:\\nessuno.m3u"), QStringLiteral("T")),
        FileError);
    EXPECT_EQ(arch.config(), before);
    EXPECT_FALSE(arch.exists(QStringLiteral("data/plfile_4.dat")));
}

TEST_F(ImportTest, ListFileThatCannotBeWrittenLeavesNoTitle)
{
    const QByteArray before = arch.config();
    // The list made from this is 9 + 4096 + 2 = 4107 bytes, well over the 1024 allowed below. The
    // playlist itself is written here, before the limit applies.
    const QString file = playlist(QStringLiteral("estate.m3u"), "#EXTM3U\r\n" + QByteArray(4096, 'x') + "\r\n");
    {
        // A full disk: the old list file of that number stays whole.
        arch.writeData(QStringLiteral("plfile_4.dat"), "vecchia\r\n");
        // The limit holds until the end of this block. The old list file has to be written before
        // it, and the checks after the block run without it.
        const FileSizeLimit full(1024);
        EXPECT_THROW(
            importers::importPlaylist(arch.archive(), file, QStringLiteral("C:\\estate.m3u"), QStringLiteral("Estate")),
            FileError);
    }
    EXPECT_EQ(arch.data(QStringLiteral("plfile_4.dat")), "vecchia\r\n");
    // A title without its list file would be a collection that cannot be read, so a failed list
    // write must leave config.ini byte for byte as it was.
    EXPECT_EQ(arch.config(), before);

    // A missing data folder.
    QDir(arch.path(QStringLiteral("data"))).removeRecursively();
    // Caught by hand instead of with EXPECT_THROW because the message is examined too: it has to
    // name the file that could not be created.
    try {
        importers::importPlaylist(arch.archive(), file, QStringLiteral("C:\\estate.m3u"), QStringLiteral("Estate"));
        FAIL() << "no error";
    } catch (const FileError &error) {
        EXPECT_THAT(error.message().toStdString(), HasSubstr("Cannot create file"));
        EXPECT_THAT(error.message().toStdString(), HasSubstr("plfile_4.dat"));
    }
    EXPECT_EQ(arch.config(), before);
}

// ---- CDs ----

TEST_F(ImportTest, DiscScanIsGroupedByPatternRootFirstAndCutToTheDiscRoot)
{
    // The .txt file matches neither pattern and must be missing from the result.
    for (const char *name : {"a.mp3", "b.wma", "Musica/c.mp3", "Musica/d.wma", "Musica/e.txt"})
        arch.writeFile(QStringLiteral("disc/") + QLatin1String(name), "");
    QStringList found = importers::scanDisc(mapping, u'D', {QStringLiteral("*.mp3"), QStringLiteral("*.wma")});
    // The order is by pattern first, then root before subfolder: "Musica\c.mp3" comes before
    // "b.wma" although it lies deeper. The drive letter comes out in lower case even though the
    // scan was asked for 'D'.
    EXPECT_THAT(found, ElementsAre("d:\\a.mp3", "d:\\Musica\\c.mp3", "d:\\b.wma", "d:\\Musica\\d.wma"));
    importers::cleanCd(found);
    EXPECT_THAT(found, ElementsAre("a.mp3", "Musica\\c.mp3", "b.wma", "Musica\\d.wma"));
}

TEST_F(ImportTest, DriveWithoutDiscFindsNothing)
{
    // Replaces the whole table, so C: and D: are gone and E: is a CD drive with no folder behind
    // it. The letter is asked for in lower case, and the answer is an empty list, not an
    // exception.
    drives.setDrives({FakeDriveTable::cdDrive('E', QString(), QString())});
    EXPECT_TRUE(importers::scanDisc(mapping, u'e', {QStringLiteral("*.mp3")}).isEmpty());
}

// Only a leading drive letter, colon and backslash are cut; a ":\" further
// on is part of the path.
TEST(CleanCd, CutsOnlyALeadingDrivePart)
{
    // The last four entries are the edge cases: a digit is no drive letter, "d:" without a
    // backslash is left alone, an accented letter does not count, and a bare "d:\" becomes an
    // empty string that keeps its place in the list.
    QStringList paths{QStringLiteral("d:\\Musica\\a.mp3"),
                      QStringLiteral("E:\\b.mp3"),
                      QStringLiteral("Musica\\c:\\d.mp3"),
                      QStringLiteral("1:\\e.mp3"),
                      QStringLiteral("d:f.mp3"),
                      QStringLiteral("à:\\g.mp3"),
                      QStringLiteral("d:\\")};
    importers::cleanCd(paths);
    EXPECT_THAT(paths,
                ElementsAre("Musica\\a.mp3", "b.mp3", "Musica\\c:\\d.mp3", "1:\\e.mp3", "d:f.mp3", "à:\\g.mp3", ""));
}

TEST(CdImportProblem, NoSongsComesBeforeNoTitle)
{
    const QString noSongs = QStringLiteral("Non ci sono canzoni in questo CD. Inserisci nuovamente il supporto nel "
                                           "lettore o premi il pulsante Aggiorna.");
    const QString noTitle = QStringLiteral("Imposta un titolo per questo CD di canzoni.");
    // With no songs the title makes no difference: the first message is given whether or not there
    // is one.
    EXPECT_EQ(importers::cdImportProblem(0, QStringLiteral("Titolo")), noSongs);
    EXPECT_EQ(importers::cdImportProblem(0, QString()), noSongs);
    EXPECT_EQ(importers::cdImportProblem(3, QString()), noTitle);
    // Two blanks count as a title, and an empty answer means that nothing stands in the way of the
    // import.
    EXPECT_EQ(importers::cdImportProblem(3, QStringLiteral("  ")), QString());
}

TEST_F(ImportTest, CdIncludedWritesTheTitleOnlyAndExcludedBoth)
{
    // As with playlists, a leftover list file without a title is overwritten, and the number 3
    // comes from cd1 and cd2.
    arch.writeData(QStringLiteral("cdfile_3.dat"), "vecchio\r\n");
    EXPECT_EQ(importers::importCd(arch.archive(), {QStringLiteral("a.mp3"), QStringLiteral("Musica\\b.mp3")},
                                  QStringLiteral("Disco"), true),
              3);
    EXPECT_EQ(arch.data(QStringLiteral("cdfile_3.dat")), "a.mp3\r\nMusica\\b.mp3\r\n");
    // With the last argument true the exclusion section stays empty.
    EXPECT_THAT(arch.config().toStdString(), HasSubstr("cd2=Jazz\r\ncd3=Disco\r\n\r\n[ESCLUDI-CD]\r\n\r\n"));

    // The import above has just added cd3, so this one becomes 4. With false the same key and
    // title are written twice, once among the titles and once among the exclusions.
    importers::importCd(arch.archive(), {QStringLiteral("c.mp3")}, QStringLiteral("Fuori"), false);
    EXPECT_THAT(arch.config().toStdString(), HasSubstr("cd4=Fuori\r\n"));
    EXPECT_THAT(arch.config().toStdString(), HasSubstr("[ESCLUDI-CD]\r\ncd4=Fuori\r\n"));
}

// Keys left behind by hand or by an older program: an exclusion of the new
// number would leave the new collection out of the statistics unasked, and a
// title just beyond a gap would join the run and name a list file that is
// not the archive's. Both go with the import; a title further on stays
// unseen, as every reader stops at the first gap.
TEST_F(ImportTest, ANewCollectionClearsTheStaleKeysOfItsNumberAndTheOneAbove)
{
    // The first gap is at 2, so the new CD gets that number. Its old exclusion goes, and so does
    // cd3, which would directly follow the new title. Number 5 is still cut off by the gap at 4.
    arch.writeConfig("[TITOLI-CD]\r\ncd1=Rock\r\ncd3=Vecchio\r\ncd5=Antico\r\n[ESCLUDI-CD]\r\ncd2=Escluso prima\r\n");
    EXPECT_EQ(importers::importCd(arch.archive(), {QStringLiteral("a.mp3")}, QStringLiteral("Nuovo"), true), 2);
    // The new key is appended after cd5, so the order of lines in the section is not the order of
    // the numbers.
    EXPECT_EQ(arch.config(), "[TITOLI-CD]\r\ncd1=Rock\r\ncd5=Antico\r\ncd2=Nuovo\r\n\r\n[ESCLUDI-CD]\r\n\r\n");
    // Now 3 is the first gap and there is no cd4 to clear, so cd5 survives once more.
    EXPECT_EQ(importers::importCd(arch.archive(), {QStringLiteral("b.mp3")}, QStringLiteral("Terzo"), false), 3);
    EXPECT_EQ(
        arch.config(),
        "[TITOLI-CD]\r\ncd1=Rock\r\ncd5=Antico\r\ncd2=Nuovo\r\ncd3=Terzo\r\n\r\n[ESCLUDI-CD]\r\ncd3=Terzo\r\n\r\n");
    // Number 4 closes the gap below cd5, so the old title would join the run. It is therefore
    // removed by this import and not by the two before it.
    EXPECT_EQ(importers::importCd(arch.archive(), {QStringLiteral("c.mp3")}, QStringLiteral("Quarto"), true), 4);
    EXPECT_THAT(arch.config().toStdString(), Not(HasSubstr("cd5=")));
}

// ---- Folders ----

TEST_F(ImportTest, FolderCountWithAndWithoutSubfolders)
{
    for (const char *name : {"Musica/a.mp3", "Musica/b.ogg", "Musica/sotto/c.mp3"})
        arch.writeFile(QStringLiteral("disk/") + QLatin1String(name), "");
    const QStringList patterns{QStringLiteral("*.mp3"), QStringLiteral("*.ogg")};
    // Without subfolders "sotto" is not entered.
    EXPECT_THAT(importers::countFolder(mapping, QStringLiteral("C:\\Musica"), patterns, false),
                ElementsAre("C:\\Musica\\a.mp3", "C:\\Musica\\b.ogg"));
    // The trailing backslash must not be doubled in the results. The grouping is by pattern here
    // too, so the .mp3 in the subfolder comes before the .ogg in the folder itself.
    EXPECT_THAT(importers::countFolder(mapping, QStringLiteral("C:\\Musica\\"), patterns, true),
                ElementsAre("C:\\Musica\\a.mp3", "C:\\Musica\\sotto\\c.mp3", "C:\\Musica\\b.ogg"));
    // An empty path and a folder that does not exist both count as no songs instead of raising an
    // error.
    EXPECT_TRUE(importers::countFolder(mapping, QString(), patterns, true).isEmpty());
    EXPECT_TRUE(importers::countFolder(mapping, QStringLiteral("C:\\Manca"), patterns, true).isEmpty());
}

TEST_F(ImportTest, FolderImportedOnceIsAPlaylistOfFullPaths)
{
    // The song was never created on the fake drive: the paths are stored as given. Unlike CD songs
    // they keep their drive part.
    importers::importFolderOnce(arch.archive(), {QStringLiteral("C:\\Musica\\a.mp3")}, QStringLiteral("Cartella"),
                                false);
    EXPECT_EQ(arch.data(QStringLiteral("plfile_4.dat")), "C:\\Musica\\a.mp3\r\n");
    EXPECT_THAT(arch.config().toStdString(), HasSubstr("pl3=Tre\r\npl4=Cartella\r\n"));
    EXPECT_THAT(arch.config().toStdString(), HasSubstr("[ESCLUDI-PLAYLIST]\r\npl4=Cartella\r\n"));
    // A folder imported once must not turn on the scan that is repeated at every load, so its
    // section is not written.
    EXPECT_THAT(arch.config().toStdString(), ::testing::Not(HasSubstr("AUTO-FOLDER")));
}

TEST_F(ImportTest, AutoScanSettingsAreTheFourKeysInTheirOrder)
{
    // The values stand here as scan, path, recurse, title, but the keys are written with both
    // switches before the path. Mixing up the two orders would put a value under the wrong key.
    importers::writeAutoScan(arch.archive(), {true, QStringLiteral("C:\\Scaricati"), true, QStringLiteral("P2P")});
    EXPECT_THAT(arch.config().toStdString(),
                HasSubstr("[AUTO-FOLDER]\r\nStartFolderScan=1\r\nStartFolderRecurse=1\r\n"
                          "Autofolderpath=C:\\Scaricati\r\nFoldtitle=P2P\r\n"));
    const config::AutoFolder read = importers::readAutoScan(arch.archive());
    EXPECT_TRUE(read.scan);
    EXPECT_TRUE(read.recurse);
    EXPECT_EQ(read.path, "C:\\Scaricati");
    EXPECT_EQ(read.title, "P2P");
    EXPECT_EQ(importers::folderImportProblem(QString()), "Devi specificare un titolo per questa cartella.");
    // Only an empty title is a problem; a single blank passes, as it does for a CD.
    EXPECT_EQ(importers::folderImportProblem(QStringLiteral(" ")), QString());
}

// The auto-scan at every load leaves out a file whose name holds a line
// break, so "data\autfold.dat" keeps one song a line.
TEST_F(ImportTest, AutoScanLeavesOutNamesWithLineBreaks)
{
    arch.writeFile(QStringLiteral("disk/Auto/buona.mp3"), "");
    arch.writeFile(QStringLiteral("disk/Auto/rotta\nx.mp3"), "");
    // The settings are handed over directly, so the test needs no auto-scan section in config.ini.
    // Both names match "*.mp3", so the missing one can only have been dropped for its line break.
    scanAutoFolder(arch.archive(), mapping, {true, QStringLiteral("C:\\Auto"), false, QStringLiteral("A")},
                   {QStringLiteral("*.mp3")});
    EXPECT_EQ(arch.data(QStringLiteral("autfold.dat")), "C:\\Auto\\buona.mp3\r\n");
}

// A CD collection's lines that are no songs (a remark, an empty line, kept
// by a hand that edited the list) take no part in the comparison with a disc.
TEST(DiscComparison, LinesThatAreNoSongsAreNotCompared)
{
    // No drives are needed, so the test makes its own archive instead of using the fixture.
    TempArchive arch;
    arch.writeConfig("[TITOLI-CD]\r\ncd1=Uno\r\n");
    // Four lines, but one song. If the header, the empty line or the remark were counted, the list
    // would differ from the disc, which holds just that song.
    arch.writeData(QStringLiteral("cdfile_1.dat"), "#EXTM3U\r\n\r\nMusica\\a.mp3\r\n# fine\r\n");
    const importers::DiscComparison comparison =
        importers::compareDisc(arch.archive(), {QStringLiteral("Musica\\a.mp3")});
    // Stops the test here when there is no match, because the lines below dereference the pointer.
    ASSERT_NE(comparison.sameAs(), nullptr);
    EXPECT_EQ(comparison.sameAs()->number, 1);
    EXPECT_EQ(comparison.sameAs()->both, 1u);
}

} // namespace
