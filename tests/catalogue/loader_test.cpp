/*
 * Builds small archives in a temporary folder and checks what a load makes of them: the
 * catalogue's songs and their order, the settings read on the way, and the files the folder scan
 * leaves behind. A test writes config.ini and the list files first, then loads, then compares the
 * songs as "kind|title|path" strings or looks at the files again. The fixture keeps the loaded
 * result in a member that the load fills as it goes, so a test can also look at what a failed load
 * had read so far. The last tests call the readers of exclusions and copy options directly,
 * without a load.
 */
#include "catalogue/ArchiveLoad.h"
#include "catalogue/SongCopy.h"
#include "platform/FolderRecord.h"
#include "platform/PathMapping.h"
#include "platform/fake/FakeDriveTable.h"
#include "platform/fake/FakeFileSystem.h"
#include "platform/fake/FakeHostFiles.h"
#include "store/FileError.h"
#include "store/IniFile.h"
#include "store/TagFile.h"
#include "tests/support/TempArchive.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>

namespace {

using ::testing::ElementsAre;

// An archive whose C: drive is the folder "disk" of the temporary folder.
class LoaderTest : public ::testing::Test {
protected:
    // The mapping is built on the drive table before the table has its one drive, C:, so the loads
    // below depend on it seeing what setDrives puts there afterwards.
    LoaderTest()
        : mapping(drives)
    {
        arch.makeFolder(QStringLiteral("data"));
        arch.makeFolder(QStringLiteral("disk"));
        drives.setDrives({Drive{QLatin1Char('C'), arch.path(QStringLiteral("disk")), QString(), false}});
    }

    // Fills the fixture's own result instead of returning a new one, so that songs read before an
    // exception can still be looked at. The steps are appended and not cleared: a second load in
    // the same test would add its own after the first's.
    void load()
    {
        loadArchive(arch.archive(), mapping, loaded, [this](LoadStep step) { steps.push_back(step); });
    }

    // Follows the result's catalogue pointer without a check, so a test calls load() first.
    const Catalogue &catalogue() const { return *loaded.catalogue; }
    const ArchiveSettings &settings() const { return loaded.settings; }

    QStringList rows(bool all = true) const
    {
        QStringList out;
        for (std::size_t i = 0; i < catalogue().allCount(); ++i) {
            if (all || catalogue().inStats(i)) {
                const SongEntry e = catalogue().entry(i);
                out << kindWord(e.kind) + QLatin1Char('|') + e.title + QLatin1Char('|') + e.path;
            }
        }
        return out;
    }

    TempArchive arch;
    // Declared before the mapping, which is constructed from it: members are initialised in the
    // order of their declaration.
    FakeDriveTable drives;
    PathMapping mapping;
    LoadedArchive loaded;
    std::vector<LoadStep> steps;
};

// The order of the patterns shows in a scan's result: the files of est1 come before those of est2,
// whatever their folders.
const QByteArray kPatterns = "[ESTENSIONI]\r\nest1=*.mp3\r\nest2=*.ogg\r\n";

TEST_F(LoaderTest, LoadsAutoScanThenCdsThenPlaylistsThenSingleSongs)
{
    // The playlists stand before the CDs here, so the order expected below, CDs first, comes from
    // the loader and not from the file. The key cd2 under [ESCLUDI-CD] takes "Jazz" out of the
    // statistics but not out of the catalogue.
    arch.writeConfig(kPatterns
                     + "[TITOLI-PLAYLIST]\r\npl1=Estate\r\n[TITOLI-CD]\r\ncd1=Rock\r\ncd2=Jazz\r\n"
                       "[TITOLO-FILE]\r\nIsList=1\r\n[ESCLUDI-CD]\r\ncd2=Jazz\r\n"
                       "[AUTO-FOLDER]\r\nStartFolderScan=1\r\nAutofolderpath=C:\\Scaricati\r\n"
                       "StartFolderRecurse=1\r\nFoldtitle=Download\r\n");
    arch.writeFile(QStringLiteral("disk/Scaricati/b.ogg"), "");
    arch.writeFile(QStringLiteral("disk/Scaricati/a.mp3"), "");
    arch.writeFile(QStringLiteral("disk/Scaricati/sub/c.mp3"), "");
    // The empty line in the middle stays a song with an empty path, and the last line counts
    // though no line end closes it.
    arch.writeData(QStringLiteral("cdfile_1.dat"), "Musica\\uno.mp3\r\n\r\nMusica\\tre.mp3");
    // A bare line feed ends a line as well as CR LF does.
    arch.writeData(QStringLiteral("cdfile_2.dat"), "jazz.mp3\n");
    arch.writeData(QStringLiteral("plfile_1.dat"), "C:\\Estate\\sole.mp3\r\n");
    // Neither pattern covers .wma, yet both songs are loaded: the patterns choose what the scan
    // finds, not what a list may hold.
    arch.writeData(QStringLiteral("filelist.dat"), "C:\\Varie\\a.wma\r\nC:\\Varie\\b.wma\r\n");
    arch.writeData(QStringLiteral("filetitle.dat"), "Prima\r\nSeconda\r\n");
    load();

    // All the .mp3 files come first, the one in "sub" included, and then the .ogg: the scan goes
    // through the folders pattern by pattern.
    EXPECT_THAT(rows(),
                ElementsAre("[cartella]|Download|C:\\Scaricati\\a.mp3", "[cartella]|Download|C:\\Scaricati\\sub\\c.mp3",
                            "[cartella]|Download|C:\\Scaricati\\b.ogg", "CD|Rock|Musica\\uno.mp3", "CD|Rock|",
                            "CD|Rock|Musica\\tre.mp3", "CD|Jazz|jazz.mp3", "Playlist|Estate|C:\\Estate\\sole.mp3",
                            "File|Prima|C:\\Varie\\a.wma", "File|Seconda|C:\\Varie\\b.wma"));
    // Ten songs less the one of the excluded "Jazz"; the song with the empty path is counted.
    EXPECT_EQ(catalogue().statCount(), 9u);
    EXPECT_FALSE(rows(false).contains(QStringLiteral("CD|Jazz|jazz.mp3")));
    // The scan's songs are also written to its list file, in the same order and with CR LF after
    // the last one too.
    EXPECT_EQ(arch.data(QStringLiteral("autfold.dat")),
              "C:\\Scaricati\\a.mp3\r\nC:\\Scaricati\\sub\\c.mp3\r\nC:\\Scaricati\\b.ogg\r\n");
    EXPECT_THAT(steps,
                ElementsAre(LoadStep::ReadingOptions, LoadStep::ReadingTitles, LoadStep::ReadingPatterns,
                            LoadStep::LoadingSongs));
    EXPECT_THAT(settings().patterns, ElementsAre("*.mp3", "*.ogg"));
}

// A CD's tag file gives its songs their tags only when it belongs to the
// list file's bytes and is whole: anything else is left out whole, and the
// next CD's tags still land on its own songs.
TEST_F(LoaderTest, TagFilesAreTakenOnlyWholeAndForTheirOwnList)
{
    arch.writeConfig(kPatterns + "[TITOLI-CD]\r\ncd1=Uno\r\ncd2=Due\r\n");
    const QByteArray one = "a.mp3\r\nb.mp3\r\n";
    const QByteArray two = "c.mp3\r\n";
    arch.writeData(QStringLiteral("cdfile_1.dat"), one);
    arch.writeData(QStringLiteral("cdfile_2.dat"), two);
    // Song b.mp3 has no tags, so the file holds an empty line for it. That line is what the cases
    // below take away, double or move.
    SongTags a, c;
    a.artist = QStringLiteral("Uno");
    c.artist = QStringLiteral("Tre");
    // The list's bytes go into the tag file along with the tags, which is how a load can tell that
    // a file was made for another list.
    const QByteArray good = tagfile::format(one, {a, SongTags()});
    arch.writeFile(QStringLiteral("tags/cdfile_2.tags"), tagfile::format(two, {c}));
    const struct {
        const char *what;
        QByteArray tags;
        const char *first;
    } cases[] = {
        {"whole", good, "Uno"},
        {"a field too few", QByteArray(good).replace("Uno\t", "Uno"), ""},
        {"a line too many", good + "\n", ""},
        {"a line too few", good.left(good.size() - 1), ""},
        {"another list's", tagfile::format("x.mp3\r\nb.mp3\r\n", {a, SongTags()}), ""},
        // As many lines, each whole, but moved: the first song's tags would go to the second.
        {"its lines moved", good.left(good.indexOf('\n') + 1) + "\n" + good.mid(good.indexOf('\n') + 1).chopped(1), ""},
    };
    // Just the first CD's tag file changes from round to round. Songs 0 and 1 are that CD's and
    // song 2 is the second CD's, so "Tre" on song 2 shows that a refused file does not shift the
    // tags after it.
    for (const auto &c : cases) {
        arch.writeFile(QStringLiteral("tags/cdfile_1.tags"), c.tags);
        load();
        EXPECT_EQ(catalogue().tags(0).artist, QString::fromUtf8(c.first)) << c.what;
        // In the moved case this is the song that would wrongly get "Uno".
        EXPECT_TRUE(catalogue().tags(1).empty()) << c.what;
        EXPECT_EQ(catalogue().tags(2).artist, "Tre") << c.what;
    }
}

TEST_F(LoaderTest, AutoScanOffLeavesTheOldScanAlone)
{
    arch.writeConfig(kPatterns + "[AUTO-FOLDER]\r\nStartFolderScan=0\r\nAutofolderpath=C:\\\r\n");
    arch.writeFile(QStringLiteral("disk/a.mp3"), "");
    arch.writeData(QStringLiteral("autfold.dat"), "old\r\n");
    load();
    // Neither a.mp3 nor the "old" line of the last scan's list is shown: with the scan off, the
    // list is left unread as well as unwritten.
    EXPECT_EQ(catalogue().allCount(), 0u);
    EXPECT_EQ(arch.data(QStringLiteral("autfold.dat")), "old\r\n");
}

TEST_F(LoaderTest, AutoScanWithoutPatternsOrFolderWritesAnEmptyList)
{
    // The pattern stands at est2 with no est1 before it, and so is not taken: a.mp3 would match
    // it, but no song is found.
    arch.writeConfig("[ESTENSIONI]\r\nest2=*.mp3\r\n[AUTO-FOLDER]\r\nStartFolderScan=1\r\nAutofolderpath=C:\\\r\n");
    arch.writeFile(QStringLiteral("disk/a.mp3"), "");
    arch.writeData(QStringLiteral("autfold.dat"), "old\r\n");
    load();
    EXPECT_EQ(catalogue().allCount(), 0u);
    // Unlike a scan that is switched off, this one did run and found nothing, so the old line is
    // replaced by an empty list.
    EXPECT_EQ(arch.data(QStringLiteral("autfold.dat")), "");
}

// A folder that cannot be reached (missing, its drive not there: an
// unmounted disk) keeps the list its last scan left, and the load shows it.
TEST_F(LoaderTest, AutoScanFolderAwayKeepsItsLastList)
{
    // In the first case drive C: is there and the folder is not; in the second, drive Q: is not in
    // the table at all.
    for (const QByteArray &config :
         {QByteArray(kPatterns + "[AUTO-FOLDER]\r\nStartFolderScan=1\r\nAutofolderpath=C:\\Manca\r\n"),
          QByteArray(kPatterns + "[AUTO-FOLDER]\r\nStartFolderScan=1\r\nAutofolderpath=Q:\\\r\n")}) {
        arch.writeConfig(config);
        arch.writeData(QStringLiteral("autfold.dat"), "C:\\Manca\\old.mp3\r\n");
        // This local result hides the fixture's member of the same name, so each case starts from
        // a fresh one.
        const LoadedArchive loaded = loadArchive(arch.archive(), mapping);
        EXPECT_EQ(loaded.catalogue->allCount(), 1u) << config.toStdString();
        ASSERT_TRUE(loaded.folderScan.has_value());
        // The `away` flag tells this apart from a folder that was reached and found empty, where
        // the list would be emptied.
        EXPECT_TRUE(loaded.folderScan->away);
        EXPECT_EQ(arch.data(QStringLiteral("autfold.dat")), "C:\\Manca\\old.mp3\r\n") << config.toStdString();
    }
}

// Built from kPatterns, so it must stay below it: within one source file, globals are initialised
// from top to bottom. It has no Foldtitle, which is why the rows expected below have an empty
// title.
const QByteArray kScanned = kPatterns
    + "[AUTO-FOLDER]\r\nStartFolderScan=1\r\nAutofolderpath=C:\\Scaricati\r\nStartFolderRecurse=1\r\n";

// The record of what the scan found in each folder lies beside config.ini;
// a load soon after, with nothing changed, writes nothing at all.
TEST_F(LoaderTest, AutoScanKeepsItsRecordBesideConfigAndALoadWithNothingChangedWritesNothing)
{
    arch.writeConfig(kScanned);
    arch.writeFile(QStringLiteral("disk/Scaricati/a.mp3"), "");
    arch.writeFile(QStringLiteral("disk/Scaricati/sub/c.mp3"), "");
    load();
    ASSERT_TRUE(loaded.folderScan.has_value());
    // The folder itself and its "sub". With no record yet to rely on, both have to be read.
    EXPECT_EQ(loaded.folderScan->folders, 2u);
    EXPECT_EQ(loaded.folderScan->foldersRead, 2u);
    EXPECT_TRUE(loaded.folderScan->stored);
    ASSERT_TRUE(arch.exists(QStringLiteral("autfold.scan")));
    EXPECT_FALSE(FolderRecord::parse(arch.file(QStringLiteral("autfold.scan"))).isEmpty());

    const QMap<QString, QByteArray> before = arch.files();
    // Equal contents would not show a file rewritten with the same bytes, so the identities of the
    // record and the list are compared too.
    const std::optional<FileIdentity> record = arch.archive().identity(arch.paths().folderRecordFile());
    const std::optional<FileIdentity> list = arch.archive().identity(arch.paths().autoFolderList());
    load();
    EXPECT_EQ(arch.files(), before);
    EXPECT_EQ(arch.archive().identity(arch.paths().folderRecordFile()), record);
    EXPECT_EQ(arch.archive().identity(arch.paths().autoFolderList()), list);
    EXPECT_THAT(rows(), ElementsAre("[cartella]||C:\\Scaricati\\a.mp3", "[cartella]||C:\\Scaricati\\sub\\c.mp3"));
}

// A record that is damaged, planted or cut short is ignored: the scan reads
// every folder, and the record is written anew.
TEST_F(LoaderTest, AutoScanIgnoresARecordThatIsNotWhole)
{
    arch.writeConfig(kScanned);
    arch.writeFile(QStringLiteral("disk/Scaricati/a.mp3"), "");
    load();
    const QByteArray good = arch.file(QStringLiteral("autfold.scan"));
    // Added after the good record was taken, so a load has to read the folder again to show b.mp3.
    arch.writeFile(QStringLiteral("disk/Scaricati/b.mp3"), "");
    // One byte short, text that is no record, one byte too many, and empty. Each round puts the
    // damage back first, since the load before it wrote a good record.
    for (const QByteArray &bad : {good.chopped(1), QByteArray("VRLSCAN1 non un elenco"), good + "x", QByteArray()}) {
        arch.writeFile(QStringLiteral("autfold.scan"), bad);
        load();
        EXPECT_THAT(rows(), ElementsAre("[cartella]||C:\\Scaricati\\a.mp3", "[cartella]||C:\\Scaricati\\b.mp3"));
        EXPECT_EQ(loaded.folderScan->foldersRead, 1u);
        EXPECT_FALSE(FolderRecord::parse(arch.file(QStringLiteral("autfold.scan"))).isEmpty());
    }
}

// On a read-only disc the scan still gives the folder's songs, reading every
// folder the record does not vouch for, and never fails for the record.
TEST_F(LoaderTest, AutoScanOnAReadOnlyArchiveScansAndWritesNothing)
{
    arch.writeConfig(kScanned);
    arch.writeFile(QStringLiteral("disk/Scaricati/a.mp3"), "");
    // The list already holds what the first scan will find, so the first round has nothing to
    // change in it.
    arch.writeData(QStringLiteral("autfold.dat"), "C:\\Scaricati\\a.mp3\r\n");
    FakeHostFiles files;
    // The fake host refuses to open the lock file with the error of a read-only file system. The
    // test's own writes go through `arch`, which does not use this host, so it can still add
    // songs.
    files.lockOpening = LockOpening::Problem::NoFile;
    files.lockOpeningError = EROFS;
    Archive readOnly(arch.paths(), files);
    for (const bool changed : {false, true}) {
        if (changed)
            arch.writeFile(QStringLiteral("disk/Scaricati/b.mp3"), "");
        // Taken after b.mp3 is added, so that any difference later would be the load's doing.
        const QMap<QString, QByteArray> before = arch.files();
        const LoadedArchive loaded = loadArchive(readOnly, mapping);
        ASSERT_TRUE(loaded.folderScan.has_value());
        // The list the archive holds is still the scan's: only the record was left unwritten.
        EXPECT_EQ(loaded.folderScan->stored, !changed);
        EXPECT_EQ(loaded.folderScan->whyNotStored.isEmpty(), !changed);
        // The new song is shown although the list on disk could not be brought up to date: the
        // catalogue comes from the scan and not from the old list.
        EXPECT_EQ(loaded.catalogue->allCount(), changed ? 2u : 1u);
        EXPECT_EQ(arch.files(), before);
    }
}

TEST_F(LoaderTest, EveryTitleKeyKeepsItsPlaceAndMissingTitlesAreEmpty)
{
    // pl2 has an empty value; there is one title line for two single songs.
    arch.writeConfig("[TITOLI-PLAYLIST]\r\npl1=Uno\r\npl2=\r\npl3=Tre\r\n[TITOLO-FILE]\r\nIsList=1\r\n");
    arch.writeData(QStringLiteral("plfile_1.dat"), "a\r\n");
    arch.writeData(QStringLiteral("plfile_2.dat"), "b\r\n");
    arch.writeData(QStringLiteral("plfile_3.dat"), "c\r\n");
    arch.writeData(QStringLiteral("filelist.dat"), "x\r\ny\r\n");
    arch.writeData(QStringLiteral("filetitle.dat"), "Ics\r\n");
    load();
    // The empty pl2 is counted too. If it were dropped, "Tre" would be paired with plfile_2.dat
    // and get song b instead of c.
    EXPECT_EQ(settings().playlistCount(), 3);
    EXPECT_THAT(rows(), ElementsAre("Playlist|Uno|a", "Playlist||b", "Playlist|Tre|c", "File|Ics|x", "File||y"));
}

// The first CD's song stays and the third's is not read, though its file is there: the load stops
// at the gap and does not skip over it.
TEST_F(LoaderTest, AMissingListFileStopsTheLoadKeepingWhatWasRead)
{
    arch.writeConfig("[TITOLI-CD]\r\ncd1=Uno\r\ncd2=Due\r\ncd3=Tre\r\n");
    arch.writeData(QStringLiteral("cdfile_1.dat"), "a\r\n");
    arch.writeData(QStringLiteral("cdfile_3.dat"), "c\r\n");
    // Caught by hand and not with EXPECT_THROW, because the message is looked at as well: it has
    // to name the missing file.
    try {
        load();
        FAIL() << "the load went on past a missing list file";
    } catch (const FileError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Cannot open file "))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("cdfile_2.dat")));
    }
    EXPECT_THAT(rows(), ElementsAre("CD|Uno|a"));
}

TEST_F(LoaderTest, FiveThousandCollections)
{
    QByteArray config = "[TITOLI-CD]\r\n";
    QByteArray excluded = "[ESCLUDI-CD]\r\n";
    for (int n = 1; n <= 5000; ++n) {
        config += "cd" + QByteArray::number(n) + "=Disco " + QByteArray::number(n) + "\r\n";
        // Every second CD is excluded, by a key with an empty value: the key being there is
        // enough. That leaves 2500 of the 5000 songs in the statistics.
        if (n % 2 == 0)
            excluded += "cd" + QByteArray::number(n) + "=\r\n";
        arch.writeData(QStringLiteral("cdfile_%1.dat").arg(n), "Musica\\brano " + QByteArray::number(n) + ".mp3\r\n");
    }
    arch.writeConfig(config + excluded);
    load();
    EXPECT_EQ(settings().cdCount(), 5000);
    EXPECT_EQ(catalogue().allCount(), 5000u);
    EXPECT_EQ(catalogue().statCount(), 2500u);
    // Songs are numbered from 0, so 4999 is the last one, from the CD numbered 5000.
    EXPECT_EQ(catalogue().entry(4999).title, QStringLiteral("Disco 5000"));
    EXPECT_EQ(catalogue().search(QStringLiteral("brano 4999."), false).size(), 1u);
    // Number 5000 is even, hence excluded, and this search covers just the songs in the
    // statistics. The odd 4999 above is found.
    EXPECT_EQ(catalogue().search(QStringLiteral("brano 5000."), false).size(), 0u);
}

TEST_F(LoaderTest, ListFilesDecodeWindows1252AndLongLines)
{
    const QByteArray longLine(10000, 'x');
    // The title is written in UTF-8 here, where \xC3\xA0 is "à"; the list file below writes the
    // same letter as the single byte \xE0.
    arch.writeConfig("[TITOLI-CD]\r\ncd1=Citt\xC3\xA0\r\n");
    arch.writeData(QStringLiteral("cdfile_1.dat"),
                   "Citt\xE0\\perch\xE9.mp3\r\n" + longLine + "\r\nUTF\xC3\xA8.mp3\r\n");
    load();
    // The first and the last line are in different encodings within one file and both come out
    // right, so the encoding is chosen line by line. The line of 10000 bytes is kept whole.
    EXPECT_THAT(rows(),
                ElementsAre(QStringLiteral("CD|Città|Città\\perché.mp3"),
                            QStringLiteral("CD|Città|") + QString::fromLatin1(longLine),
                            QStringLiteral("CD|Città|UTFè.mp3")));
    // Only the letters A to Z are folded: "É" does not find "é", while the capitals of "PERCH"
    // still match when the accented letter is the same.
    EXPECT_EQ(catalogue().search(QStringLiteral("PERCHÉ"), true).size(), 0u);
    EXPECT_EQ(catalogue().search(QStringLiteral("PERCHé"), true).size(), 1u);
}

TEST_F(LoaderTest, SingleSongTitlesMissingRaiseAndKeepTheCounts)
{
    // IsList=1 calls for the titles of the single songs, but their file was not written.
    arch.writeConfig("[TITOLI-CD]\r\ncd1=Uno\r\n[TITOLO-FILE]\r\nIsList=1\r\n");
    ArchiveSettings s;
    EXPECT_THROW(readArchiveSettings(arch.archive(), s), FileError);
    // The settings are filled in as they are read, so the CD count is in place before the
    // exception, while the single songs have not been marked as present.
    EXPECT_EQ(s.cdCount(), 1);
    EXPECT_FALSE(s.hasSingleFiles);
}

TEST(Exclusions, OnlyCdsLookInTheCdSection)
{
    TempArchive arch;
    // The second section's name and its key are in the other case than elsewhere and still count.
    // The key cd1 has no value, which is enough to exclude.
    arch.writeConfig("[ESCLUDI-CD]\r\ncd1=\r\n[escludi-playlist]\r\nPL2=Due\r\n");
    struct Case {
        int number;
        CollectionKind kind;
        bool excluded;
    };
    // Number 2 is excluded as a playlist but not as a CD, and number 1 the other way round: the
    // sections do not mix. A single song's number is looked up among the playlists, so File 2 is
    // excluded.
    for (const Case &k : {Case{1, CollectionKind::Cd, true}, Case{2, CollectionKind::Cd, false},
                          Case{2, CollectionKind::Playlist, true}, Case{1, CollectionKind::Playlist, false},
                          Case{2, CollectionKind::File, true}, Case{3, CollectionKind::Playlist, false}})
        EXPECT_EQ(isExcluded(arch.archive(), k.kind, k.number), k.excluded)
            << k.number << kindWord(k.kind).toStdString();
}

TEST(CopyOptions, ReadWithTheirDefaults)
{
    TempArchive arch;
    FakeFileSystem fs;
    // The one folder the fake file system is given; D:\Manca below does not exist in it.
    fs.addFolder(QStringLiteral("D:\\Copie"));
    struct Case {
        QByteArray options;
        bool toDefault;
        QString folder;
        QChar drive;
        bool fromDefault;
    };
    // The third case has values that cannot be taken as they stand: "sì" does not count as on, the
    // missing folder falls back to C:\, and of "Ef" the first letter is the drive. 0x10 does count
    // as on. An empty drive gives C, as a missing one does.
    const Case cases[] = {
        {"", false, QStringLiteral("C:\\"), QLatin1Char('C'), false},
        {"CopyToDefault=1\r\nCopyToFolder=D:\\Copie\r\nCopyFromCdDrive=e\r\nCopyFromCDdefault=1\r\n", true,
         QStringLiteral("D:\\Copie"), QLatin1Char('e'), true},
        {"CopyToDefault=sì\r\nCopyToFolder=D:\\Manca\r\nCopyFromCdDrive=Ef\r\nCopyFromCDdefault=0x10\r\n", false,
         QStringLiteral("C:\\"), QLatin1Char('E'), true},
        {"CopyFromCdDrive=\r\n", false, QStringLiteral("C:\\"), QLatin1Char('C'), false},
    };
    for (const Case &k : cases) {
        arch.writeConfig("[OPZIONI]\r\n" + k.options);
        // The options are read as written; the fallbacks for folder and drive are applied by the
        // two songcopy calls below, which is why both parts are checked together.
        const config::CopyOptions o = config::readCopyOptions(arch.readConfig());
        EXPECT_EQ(o.copyToDefault, k.toDefault) << k.options.toStdString();
        EXPECT_EQ(songcopy::defaultCopyFolder(o.copyToFolder, fs), k.folder) << k.options.toStdString();
        EXPECT_EQ(songcopy::defaultCdDrive(o.cdDrive), k.drive) << k.options.toStdString();
        EXPECT_EQ(o.cdDriveDefault, k.fromDefault) << k.options.toStdString();
    }
}

} // namespace
