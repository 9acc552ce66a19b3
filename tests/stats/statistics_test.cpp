/*
 * Checks what loading the statistics gives: the songs counted, the figures and texts of the
 * window, the tag tallies, and what remains when a file cannot be read. The StatsTest cases write
 * a config.ini and list files into a temporary archive, call load(), then compare `result` and
 * figures(). load() starts from an empty result each time, so one case can load several archives
 * in turn, but files written earlier stay on disk until overwritten or removed. The PathBlock case
 * needs no archive: it feeds bytes straight to the block that holds the counted songs and compares
 * its lines and counts.
 */
#include "collections/LineCount.h"
#include "store/FileError.h"
#include "store/TagFile.h"
#include "tests/stats/StatsFixture.h"
#include "tests/support/Fifo.h"

#include <QFile>

#include <algorithm>

#include <gmock/gmock.h>

namespace {

using ::testing::ElementsAre;
using stats::IncludedCollection;

// Three patterns, so an archive that starts with these shows "[ 3 ]" as its pattern count.
const QByteArray kPatterns = "[ESTENSIONI]\r\nest1=*.mp3\r\nest2=*.wma\r\nest3=*.ogg\r\n";

// Puts the eight texts in the order the expectations read them: songs, CDs, playlists, single
// list, auto-scan songs, average per CD, average per playlist, patterns.
QStringList labels(const stats::StatisticsLoad &load)
{
    const stats::GeneralTexts &t = load.texts;
    return {t.ncanz, t.ncdcanz, t.nplay, t.nfile, t.laut, t.mcd, t.mplay, load.lblest};
}

TEST_F(StatsTest, AnEmptyArchiveShowsZerosAndNoDivisionByZero)
{
    arch.writeConfig(kPatterns + "[TITOLI-PLAYLIST]\r\n[TITOLI-CD]\r\n[TITOLO-FILE]\r\nIsList=0\r\n");
    load();
    EXPECT_THAT(labels(result), ElementsAre("0", "0", "0", "0", "0", "0.000", "0.000", "[ 3 ]"));
    EXPECT_EQ(figures().countedSongs.count(), 0);
    EXPECT_EQ(figures().countSongsWithExtension(QStringLiteral("*.mp3")), 0);
    // No scan is switched on, so the load must not create the scan's list.
    EXPECT_FALSE(arch.exists(QStringLiteral("data/autfold.dat")));

    // No config.ini at all, no patterns: the same.
    QFile::remove(arch.paths().configFile());
    // A missing config.ini reads as an empty one and throws nothing, unlike a missing list file.
    // Only the pattern count changes, from 3 to 0.
    load();
    EXPECT_THAT(labels(result), ElementsAre("0", "0", "0", "0", "0", "0.000", "0.000", "[ 0 ]"));
}

TEST_F(StatsTest, CdFiguresAndAverages)
{
    struct Case {
        std::initializer_list<int> songs;
        QByteArray excluded;
        QString ncdcanz;
        QString mcd;
        QString ncanz;
    };
    // The average is taken over the included CDs alone. In the case of seven, 28 songs less 2 and
    // 6 leave 20, and 20 / 5 is 4.000. With all three excluded there is no CD to divide by, and
    // the text is 0.000.
    const Case cases[] = {
        {{10, 11, 12}, "", QStringLiteral("3"), QStringLiteral("11.000"), QStringLiteral("33")},
        {{10, 11}, "", QStringLiteral("2"), QStringLiteral("10.500"), QStringLiteral("21")},
        {{3, 3, 4}, "", QStringLiteral("3"), QStringLiteral("3.333"), QStringLiteral("10")},
        // Seven CDs, two excluded: the five share the average.
        {{1, 2, 3, 4, 5, 6, 7},
         "cd2=x\r\ncd6=y\r\n",
         QStringLiteral("5 [7]"),
         QStringLiteral("4.000"),
         QStringLiteral("20")},
        {{5, 6, 7}, "cd1=\r\ncd2=\r\ncd3=\r\n", QStringLiteral("0 [3]"), QStringLiteral("0.000"), QStringLiteral("0")},
    };
    for (const Case &c : cases) {
        // cds() also writes the list files. The seven of one case outlive it, but the next has
        // only three titles, so cdfile_4 to cdfile_7 are not read.
        arch.writeConfig(kPatterns + cds(c.songs) + "[ESCLUDI-CD]\r\n" + c.excluded);
        load();
        EXPECT_EQ(result.texts.ncdcanz, c.ncdcanz) << c.mcd.toStdString();
        EXPECT_EQ(result.texts.mcd, c.mcd);
        EXPECT_EQ(result.texts.ncanz, c.ncanz);
        EXPECT_EQ(result.texts.nplay, QStringLiteral("0"));
        EXPECT_EQ(result.texts.mplay, QStringLiteral("0.000"));
        // The paths held and the total worked out from the figures must agree. With CDs as the
        // only source, the CD songs equal both.
        EXPECT_EQ(figures().countedSongs.count(), figures().countedSongTotal);
        EXPECT_EQ(figures().cdSongs, figures().countedSongTotal);
    }
}

// Auto-scan songs, then the included CDs, then the included playlists, then
// the single songs; excluded collections count among the songs read only.
TEST_F(StatsTest, EveryFigureOfAMixedArchive)
{
    arch.writeFile(QStringLiteral("disk/scan/uno.mp3"), "");
    arch.writeFile(QStringLiteral("disk/scan/sotto/due.OGG"), "");
    // The playlist titles stand before the CD titles here, yet the CDs' songs are counted first:
    // the order of the songs does not follow the order of the sections.
    arch.writeConfig(kPatterns
                     + "[AUTO-FOLDER]\r\nStartFolderScan=1\r\nAutofolderpath=C:\\scan\r\nStartFolderRecurse=1\r\n"
                       "[TITOLI-PLAYLIST]\r\npl1=Estate\r\npl2=Inverno\r\n[TITOLI-CD]\r\ncd1=Rock\r\ncd2=Jazz\r\n"
                       "[TITOLO-FILE]\r\nIsList=1\r\n[ESCLUDI-PLAYLIST]\r\npl1=Estate\r\n[ESCLUDI-CD]\r\ncd2=Jazz\r\n");
    // The byte E0 alone is not valid UTF-8 and is still read as "à". The empty line between the
    // two songs counts as a song, which makes 3.
    arch.writeData(QStringLiteral("cdfile_1.dat"), "Musica\\Citt\xE0.mp3\r\n\r\nMusica\\due.wma\r\n");
    arch.writeData(QStringLiteral("cdfile_2.dat"), "jazz.mp3\r\njazz2.mp3\r\n");
    arch.writeData(QStringLiteral("plfile_1.dat"), "C:\\Estate\\sole.MP3\r\n");
    // Bare LF line ends and a last line without one still give two songs.
    arch.writeData(QStringLiteral("plfile_2.dat"), "C:\\Inverno\\neve.ogg\nC:\\Inverno\\gelo.mp3");
    arch.writeData(QStringLiteral("filelist.dat"), "C:\\Varie\\perch\xC3\xA9.mp3\r\n");
    // The titles file has to exist when IsList is 1, but its lines add nothing to the songs.
    arch.writeData(QStringLiteral("filetitle.dat"), "Singola\r\n");
    load();

    const stats::ArchiveStatistics &s = figures();
    // The songs of the excluded "Jazz" and "Estate" are missing here, and the empty line of the
    // first CD keeps its place.
    EXPECT_THAT(s.countedSongs.toStringList(),
                ElementsAre("C:\\scan\\uno.mp3", "C:\\scan\\sotto\\due.OGG",
                            QString::fromUtf8("Musica\\Citt\xC3\xA0.mp3"), "", "Musica\\due.wma",
                            "C:\\Inverno\\neve.ogg", "C:\\Inverno\\gelo.mp3",
                            QString::fromUtf8("C:\\Varie\\perch\xC3\xA9.mp3")));
    EXPECT_EQ(arch.data(QStringLiteral("autfold.dat")), "C:\\scan\\uno.mp3\r\nC:\\scan\\sotto\\due.OGG\r\n");
    EXPECT_EQ(s.cdCollections, 2);
    EXPECT_EQ(s.playlistCollections, 2);
    EXPECT_EQ(s.hasSingleList, 1);
    EXPECT_EQ(s.autoFolderSongs, 2);
    // Excluded collections are included: 2 scanned, 3 + 2 on CDs, 1 + 2 in playlists and 1 single
    // song make 11.
    EXPECT_EQ(s.allSongCount, 11);
    EXPECT_EQ(s.cdSongs, 3);
    EXPECT_EQ(s.playlistSongs, 2);
    EXPECT_EQ(s.singleSongs, 1);
    EXPECT_EQ(s.excludedCds, 1);
    EXPECT_EQ(s.excludedPlaylists, 1);
    EXPECT_EQ(s.excludedSongs, 3);
    // 11 read less 3 excluded, which is also 2 + 3 + 2 + 1 from the four sources.
    EXPECT_EQ(s.countedSongTotal, 8);
    EXPECT_THAT(s.includedCds, ElementsAre(IncludedCollection{QStringLiteral("Rock"), 3}));
    EXPECT_THAT(s.includedPlaylists, ElementsAre(IncludedCollection{QStringLiteral("Inverno"), 2}));
    EXPECT_THAT(s.extensionPatterns, ElementsAre("*.mp3", "*.wma", "*.ogg"));
    // "1 [2]" means one collection included of two in the archive. The averages divide by the
    // included ones: 3 / 1 and 2 / 1.
    EXPECT_THAT(labels(result), ElementsAre("8", "1 [2]", "1 [2]", "1", "2", "3.000", "2.000", "[ 3 ]"));
    // 4 + 2 + 1 make 7 of the 8 counted songs; the eighth is the empty line, which matches no
    // extension.
    EXPECT_EQ(s.countSongsWithExtension(QStringLiteral("*.mp3")), 4);
    EXPECT_EQ(s.countSongsWithExtension(QStringLiteral("*.ogg")), 2);
    EXPECT_EQ(s.countSongsWithExtension(QStringLiteral("*.wma")), 1);
    // The text after the star is looked for anywhere in the path and whatever its case, so "ITTà"
    // finds "Città.mp3".
    EXPECT_EQ(s.countSongsWithExtension(QString::fromUtf8("*ITT\xC3\xA0")), 1);
}

// Every way a list file may end its lines gives the lines the list-file
// reader gives, and a count over them that ignores the line ends.
TEST(PathBlock, LinesAsTheListFileReaderReadsThem)
{
    struct Case {
        QByteArray bytes;
        QStringList lines;
    };
    // A lone CR ends a line as CR LF and LF do, so "\r\r\n" is two empty lines. A NUL ends the
    // reading: the case that holds one needs its length of 15 spelled out, or the QByteArray would
    // stop at the NUL itself and test nothing.
    const Case cases[] = {
        {"", {}},
        {"a.mp3\r\nb.mp3\r\n", {"a.mp3", "b.mp3"}},
        {"a.mp3\nb.mp3", {"a.mp3", "b.mp3"}},
        {"a.mp3\r\n\r\nb.mp3\r", {"a.mp3", "", "b.mp3"}},
        {"a.mp3\rb.mp3\r\n", {"a.mp3", "b.mp3"}},
        {"\r\r\n", {"", ""}},
        {QByteArray("a.mp3\r\n\0b.mp3\r\n", 15), {"a.mp3"}},
        {"Citt\xE0.mp3\r\nperch\xC3\xA9.MP3\r\n",
         {QString::fromUtf8("Citt\xC3\xA0.mp3"), QString::fromUtf8("perch\xC3\xA9.MP3")}},
        // Longer than one pass's 16 bytes, a CR LF across two of them.
        {"0123456789abcd\r\n0123456789abcdef.mp3\r\nx", {"0123456789abcd", "0123456789abcdef.mp3", "x"}},
        {"0123456789abcde\r\rx.mp3", {"0123456789abcde", "", "x.mp3"}},
        // ... and across two of 32 bytes.
        {"0123456789012345678901234567890\r\nb.mp3\r\n", {"0123456789012345678901234567890", "b.mp3"}},
        {"0123456789012345678901234567890\rb.mp3\n", {"0123456789012345678901234567890", "b.mp3"}},
    };
    for (const Case &c : cases) {
        stats::PathBlock block;
        // The return value is the number of paths added. countLines must reach the same number
        // from the same bytes.
        EXPECT_EQ(block.appendListFile(c.bytes), c.lines.size()) << c.bytes.toStdString();
        EXPECT_EQ(collections::countLines(c.bytes.constData(), std::size_t(c.bytes.size())),
                  std::size_t(c.lines.size()));
        EXPECT_EQ(block.toStringList(), c.lines);
        // The expected count comes from the decoded lines, apart from the block's own search.
        const int withMp3 = int(std::count_if(c.lines.cbegin(), c.lines.cend(), [](const QString &line) {
            return line.contains(QStringLiteral(".mp3"), Qt::CaseInsensitive);
        }));
        EXPECT_EQ(block.countContaining(QStringLiteral(".MP3")), withMp3);
        // Line ends are not part of a path, so searching for one finds nothing even where the list
        // file was full of them.
        EXPECT_EQ(block.countContaining(QStringLiteral("\r")), 0);
        // Counted while the paths are added, in two parts: the same.
        stats::PathBlock tallied;
        // The texts to count are given before the first path is added. Appending the same bytes
        // twice must double the count even when they lack a final line end: if "a.mp3\nb.mp3" ran
        // into its second copy, there would be 3 matches instead of 4.
        tallied.countWhileAdding({QStringLiteral(".MP3"), QStringLiteral("\n")});
        tallied.appendListFile(c.bytes);
        tallied.appendListFile(c.bytes);
        EXPECT_EQ(tallied.countContaining(QStringLiteral(".MP3")), 2 * withMp3);
        EXPECT_EQ(tallied.countContaining(QStringLiteral("\n")), 0);
    }
    stats::PathBlock block;
    block.appendListFile("Citt\xE0.mp3\r\ncitt\xC3\xA0.ogg\r\nCITTA.wma\r\n");
    // "à" is found whether its list file wrote it as one byte or as UTF-8. "CITTA.wma" ends in a
    // plain A and does not match, though it does match "citt" below.
    EXPECT_EQ(block.countContaining(QString::fromUtf8("tt\xC3\xA0")), 2);
    EXPECT_EQ(block.countContaining(QString::fromUtf8("TT\xC3\xA0.")), 2);
    EXPECT_EQ(block.countContaining(QStringLiteral("citt")), 3);
}

TEST_F(StatsTest, OnlyTheUnbrokenRunOfTitleKeysIsRead)
{
    // The missing cd4 ends the run, so cd5 is no collection. It has no list file either, and the
    // load would throw if it tried to read one.
    arch.writeConfig("[TITOLI-CD]\r\ncd1=Uno\r\ncd2=\r\ncd3=Tre\r\ncd5=Cinque\r\n");
    for (int n : {1, 2, 3})
        arch.writeData(QStringLiteral("cdfile_%1.dat").arg(n), songs(n));
    load();
    EXPECT_EQ(figures().cdCollections, 3);
    // An empty title keeps its place: the later CDs keep their own titles.
    EXPECT_THAT(figures().includedCds,
                ElementsAre(IncludedCollection{QStringLiteral("Uno"), 1}, IncludedCollection{QString(), 2},
                            IncludedCollection{QStringLiteral("Tre"), 3}));
}

TEST_F(StatsTest, SingleSongsCountWhenTheListExists)
{
    arch.writeConfig("[TITOLO-FILE]\r\nIsList=1\r\n");
    arch.writeData(QStringLiteral("filelist.dat"), songs(40));
    // As many titles as songs, and the count below is still 40, not 80.
    arch.writeData(QStringLiteral("filetitle.dat"), songs(40));
    load();
    // This text tells that there is a single list, not how many songs it has.
    EXPECT_EQ(result.texts.nfile, QStringLiteral("1"));
    EXPECT_EQ(figures().singleSongs, 40);
    EXPECT_EQ(figures().countedSongs.count(), 40);
    EXPECT_EQ(result.texts.ncanz, QStringLiteral("40"));
}

TEST_F(StatsTest, AnExtensionCountsWhereverItStandsInThePath)
{
    arch.writeConfig("[TITOLO-FILE]\r\nIsList=1\r\n");
    arch.writeData(QStringLiteral("filelist.dat"),
                   "D:\\Music\\SONG.MP3\r\nD:\\old.mp3s\\track.ogg\r\nD:\\x.mp3.bak\r\nD:\\song.mp2\r\n.mp\r\n3\r\n");
    arch.writeData(QStringLiteral("filetitle.dat"), "");
    load();
    // The three are SONG.MP3, the folder "old.mp3s" and "x.mp3.bak". The last two lines, ".mp" and
    // "3", must not match across the line end.
    EXPECT_EQ(figures().countSongsWithExtension(QStringLiteral("*.mp3")), 3);
    EXPECT_EQ(figures().countSongsWithExtension(QStringLiteral("*.MP3")), 3);
    EXPECT_EQ(figures().countSongsWithExtension(QStringLiteral("*.mp2")), 1);
    // Without its star this pattern is empty, and empty text is found in each of the six lines.
    EXPECT_EQ(figures().countSongsWithExtension(QStringLiteral("*")), 6);
    EXPECT_EQ(stats::extensionCountText(12, QStringLiteral("*.mp3")),
              QStringLiteral("12 canzoni per l' estensione *.mp3"));
}

TEST_F(StatsTest, TwoPatternsMatchingOneScannedFileListItTwice)
{
    arch.writeFile(QStringLiteral("disk/scan/brano.mp3"), "");
    arch.writeConfig("[ESTENSIONI]\r\nest1=*.mp3\r\nest2=*.mp*\r\n[AUTO-FOLDER]\r\nStartFolderScan=1\r\n"
                     "Autofolderpath=C:\\scan\r\n");
    // The file is listed once for each pattern that matches it. Nothing removes the repeat, so the
    // written list, the auto-scan figure and the extension count are all 2 for one file on disk.
    load();
    EXPECT_THAT(figures().countedSongs.toStringList(), ElementsAre("C:\\scan\\brano.mp3", "C:\\scan\\brano.mp3"));
    EXPECT_EQ(arch.data(QStringLiteral("autfold.dat")), "C:\\scan\\brano.mp3\r\nC:\\scan\\brano.mp3\r\n");
    EXPECT_EQ(result.texts.laut, QStringLiteral("2"));
    EXPECT_EQ(figures().countSongsWithExtension(QStringLiteral("*.mp3")), 2);
}

TEST_F(StatsTest, TheScanWritesItsListEvenEmptyAndOnlyWhenOn)
{
    arch.writeData(QStringLiteral("autfold.dat"), "vecchio.mp3\r\n");
    arch.writeConfig("[AUTO-FOLDER]\r\nStartFolderScan=0\r\nAutofolderpath=C:\\\r\n");
    // With the scan off, the list left by an earlier scan is neither rewritten nor counted.
    load();
    EXPECT_EQ(arch.data(QStringLiteral("autfold.dat")), "vecchio.mp3\r\n");
    EXPECT_EQ(result.texts.laut, QStringLiteral("0"));

    // On, with no folder and no patterns: nothing found, the empty list written.
    arch.writeConfig("[AUTO-FOLDER]\r\nStartFolderScan=1\r\n");
    // A scan that finds nothing still replaces the old list, so the songs of an earlier scan do
    // not linger in it.
    load();
    EXPECT_EQ(arch.data(QStringLiteral("autfold.dat")), "");
    EXPECT_TRUE(arch.exists(QStringLiteral("data/autfold.dat")));
    EXPECT_EQ(result.lblest, QStringLiteral("[ 0 ]"));
}

// Entries that name no collection of the archive take nothing off and need
// no list file; the same key in two spellings is one exclusion.
TEST_F(StatsTest, OnlyExclusionsThatNameACollectionCount)
{
    // Of the eight CD entries only cd2 takes effect. CD2 repeats it, cd0, cd and cdx give no valid
    // number, cd01 is not taken for cd1, and cd3 and cd9 lie beyond the two titles.
    arch.writeConfig(kPatterns + cds({4, 6}) + "[TITOLI-PLAYLIST]\r\npl1=P\r\n"
                     + "[ESCLUDI-CD]\r\ncd2=Due\r\nCD2=Due ancora\r\ncd0=Zero\r\ncd=Senza\r\ncdx=Ics\r\ncd01=Uno\r\n"
                       "cd3=Oltre\r\ncd9=Lontano\r\n[ESCLUDI-PLAYLIST]\r\npl7=Nessuna\r\n");
    arch.writeData(QStringLiteral("plfile_1.dat"), songs(5));
    // A list file left behind by an older archive, beyond the run of titles.
    arch.writeData(QStringLiteral("cdfile_3.dat"), songs(100));
    load();
    const stats::ArchiveStatistics &s = figures();
    EXPECT_EQ(s.excludedCds, 1);
    EXPECT_EQ(s.excludedPlaylists, 0);
    EXPECT_EQ(s.excludedSongs, 6);
    EXPECT_EQ(s.cdSongs, 4);
    EXPECT_EQ(s.playlistSongs, 5);
    // 4 songs of cd1 and 5 of the playlist make 9. The playlists read "1" without brackets because
    // none of them is excluded.
    EXPECT_THAT(labels(result), ElementsAre("9", "1 [2]", "1", "0", "0", "4.000", "5.000", "[ 3 ]"));
    EXPECT_EQ(s.countedSongs.count(), s.countedSongTotal);
}

TEST_F(StatsTest, AListFileThatCannotBeOpenedStopsTheLoadNamingIt)
{
    struct Case {
        QByteArray config;
        QString file;
    };
    // The second case shows that an excluded collection's list file is needed too, since its songs
    // count among those read. The third must run before the fourth, which creates filetitle.dat.
    const Case cases[] = {
        {"[TITOLI-CD]\r\ncd1=Uno\r\ncd2=Due\r\n", QStringLiteral("cdfile_2.dat")},
        {"[TITOLI-PLAYLIST]\r\npl1=Uno\r\n[ESCLUDI-PLAYLIST]\r\npl1=Uno\r\n", QStringLiteral("plfile_1.dat")},
        {"[TITOLO-FILE]\r\nIsList=1\r\n", QStringLiteral("filetitle.dat")},
        // A folder where a list file should be.
        {"[TITOLO-FILE]\r\nIsList=1\r\n", QStringLiteral("filelist.dat")},
    };
    for (const Case &c : cases) {
        arch.writeConfig(c.config);
        arch.writeData(QStringLiteral("cdfile_1.dat"), songs(3));
        if (c.file == QStringLiteral("filelist.dat")) {
            arch.writeData(QStringLiteral("filetitle.dat"), "");
            // The name exists but is a folder, and the load must report it like a file that is
            // missing.
            arch.makeFolder(QStringLiteral("data/filelist.dat"));
        }
        try {
            load();
            ADD_FAILURE() << c.file.toStdString();
        } catch (const FileError &error) {
            EXPECT_EQ(error.message(), QStringLiteral("Cannot open file ") + arch.paths().dataFile(c.file));
        }
    }
    // What was read before the missing file stays.
    arch.writeConfig("[TITOLI-CD]\r\ncd1=Uno\r\ncd2=Due\r\n");
    // load() throws before it returns, but the figures are filled in place in `result`. Both
    // titles were counted and the 3 songs of cdfile_1.dat added before cdfile_2.dat failed.
    EXPECT_THROW(load(), FileError);
    EXPECT_EQ(figures().cdCollections, 2);
    EXPECT_EQ(figures().countedSongs.count(), 3);
}

// A FIFO would hang the window and /dev/zero fill the memory: neither is a
// list file.
TEST_F(StatsTest, AListFileThatIsAFifoOrADeviceCannotBeOpened)
{
    arch.writeConfig("[TITOLI-CD]\r\ncd1=Uno\r\n");
    const QString list = arch.paths().cdFile(1);
    ASSERT_TRUE(makeFifo(list));
    {
        // Opening a FIFO for reading normally waits until someone opens it for writing. The watch
        // must be in place before the load and lives in its own block, so it is gone before the
        // FIFO is removed.
        FifoWatch watch(list);
        EXPECT_THROW(load(), FileError);
        EXPECT_FALSE(watch.rescued()) << "the load waited for a writer";
    }
    QFile::remove(list);
    // The link itself is an ordinary name in the data folder; what it leads to is a device that
    // never reaches an end. The load has to judge the target.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), list));
    try {
        load();
        ADD_FAILURE();
    } catch (const FileError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Cannot open file ") + list);
    }
}

TEST_F(StatsTest, AnAutoScanListThatCannotBeWrittenStopsTheLoad)
{
    arch.writeConfig("[AUTO-FOLDER]\r\nStartFolderScan=1\r\nAutofolderpath=C:\\\r\n");
    // A folder with the list's name keeps the file from being created, even though the scan itself
    // can run.
    arch.makeFolder(QStringLiteral("data/autfold.dat"));
    try {
        load();
        ADD_FAILURE();
    } catch (const FileError &error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("Cannot create file "))) << error.message().toStdString();
    }
}

TEST_F(StatsTest, TheCountedSongsTakeAboutTheirListFilesBytes)
{
    QByteArray list;
    for (int i = 0; i < 20000; ++i)
        list += "Musica\\Artista\\Album\\" + QByteArray::number(i) + " - Titolo della canzone.mp3\r\n";
    arch.writeConfig("[TITOLI-CD]\r\ncd1=Uno\r\n");
    arch.writeData(QStringLiteral("cdfile_1.dat"), list);
    load();
    EXPECT_EQ(figures().countedSongs.count(), 20000);
    // The room reserved for the list files, never doubled.
    EXPECT_LE(figures().countedSongs.memoryUsed(), std::size_t(list.size()) + 64);
    EXPECT_EQ(figures().countSongsWithExtension(QStringLiteral("*.MP3")), 20000);
}

// The tags of many collections, tallied by every core in parts: the charts
// and the playing time as one pass in the collections' order gives them, a
// group labelled as its first song spells it, ties in the order first met,
// across the parts.
TEST_F(StatsTest, TheTagsOfManyCollectionsTallyAsOneAfterAnother)
{
    constexpr int kCds = 150;
    // The two spellings of "Rock" stand at CDs 1 and 140, far apart, so that a group may be met in
    // different parts. Blues, Jazz and Rock have two songs each, to make ties. CDs 50 and 70 get
    // genres that must not appear in the chart.
    auto genreOf = [](int n) -> QString {
        switch (n) {
        case 1:
            return QStringLiteral("Rock");
        case 140:
            return QStringLiteral("ROCK");
        case 2:
        case 3:
            return QStringLiteral("Blues");
        case 100:
        case 101:
            return QStringLiteral("Jazz");
        case 50:
            return QStringLiteral("Escluso");
        case 70:
            return QStringLiteral("Vecchio");
        }
        return QStringLiteral("Pop");
    };
    QByteArray config = "[TITOLI-CD]\r\n";
    arch.makeFolder(QStringLiteral("tags"));
    for (int n = 1; n <= kCds; ++n) {
        config += "cd" + QByteArray::number(n) + "=CD " + QByteArray::number(n) + "\r\n";
        const QByteArray list = songs(2, "cd" + QByteArray::number(n) + "-");
        arch.writeData(QStringLiteral("cdfile_%1.dat").arg(n), list);
        // Each CD has two songs but only the first gets tags, so a CD adds one song at most to
        // each chart and `n` seconds to the playing time.
        std::vector<SongTags> tags(2);
        tags[0] = SongTags{QStringLiteral("A"), {}, {}, genreOf(n), 1950 + n % 70, 0, n, 0};
        // CD 60 has no tag file; CD 70's belongs to the list as it was before.
        if (n != 60)
            arch.writeFile(QStringLiteral("tags/cdfile_%1.tags").arg(n),
                           tagfile::format(n == 70 ? list + "old.mp3\r\n" : list, tags));
    }
    arch.writeConfig(config + "[ESCLUDI-CD]\r\ncd50=CD 50\r\n");
    load();
    QStringList genres;
    for (const stats::ChartSlice &slice : figures().tags.chart(stats::TagChart::Genre).slices)
        genres << slice.label;
    // 147 of the 150 CDs count: 50 is excluded, 60 has no tags, 70 has outdated ones. Pop has 141
    // of them, 95.92%. The ties follow the first CD of each group, 1, 2 and 100, and the label is
    // "Rock" as CD 1 spells it.
    EXPECT_THAT(genres,
                ElementsAre("Pop [95.92% - 141]", "Rock [1.36% - 2]", "Blues [1.36% - 2]", "Jazz [1.36% - 2]"));
    // CD n plays n seconds, so the whole is 11325 less 50, 60 and 70, that is 11145.
    EXPECT_EQ(figures().tags.playingSeconds(), kCds * (kCds + 1) / 2 - 50 - 60 - 70);
    int decadeSongs = 0;
    // A label such as "1970-1979 [33.33% - 1]" is cut after its first "- ", which leaves "1]", and
    // the bracket is chopped off. The hyphen between the years has no space after it and does not
    // split.
    for (const stats::ChartSlice &slice : figures().tags.chart(stats::TagChart::Decade).slices)
        decadeSongs += slice.label.section(QStringLiteral("- "), 1).chopped(1).toInt();
    // The years run from 1950 to 2019 and none is empty, so each of the 147 tagged songs falls in
    // a decade.
    EXPECT_EQ(decadeSongs, 147);
}

} // namespace
