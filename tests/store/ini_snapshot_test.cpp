/*
 * Checks SnapshotIni, which takes in config.ini once, is read and edited in memory, and reaches
 * the disk only through a commit. Tests look at the result either with serialize(), which gives
 * the bytes without touching the file, or by committing and reading the file back. Unlike a direct
 * write, this rebuilds the whole text: sections are merged and ended by one empty line, and
 * comments and anything outside a section are dropped. The last tests cover a missing file and
 * paths or limits that make the load or the commit throw FileError.
 */
#include "store/ArchiveSetup.h"
#include "store/FileError.h"
#include "store/IniFile.h"
#include "tests/store/StoreTestUtil.h"
#include "tests/support/Fifo.h"
#include "tests/support/TempArchive.h"

#include <QFileInfo>
#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

class SnapshotIniTest : public ::testing::Test {
protected:
    QString configPath() const { return archive_.paths().configFile(); }
    TempArchive archive_;
};

// The options of the main window are written into a first-run file: the
// warning line goes, every separator becomes one empty line and the new
// section comes last.
TEST_F(SnapshotIniTest, CommitOverTheFirstRunFileAddingOptions)
{
    archive_.writeConfig(archive::firstRunConfig());
    SnapshotIni ini = archive_.readConfig();
    // This first write creates the section at the end, and the next one adds its key to the same
    // section in the order of the calls.
    ini.writeBool(QStringLiteral("OPZIONI"), QStringLiteral("CopyFromCDdefault"), true);
    ini.writeString(QStringLiteral("OPZIONI"), QStringLiteral("CopyFromCdDrive"), QStringLiteral("e"));
    archive_.commitConfig(ini);
    EXPECT_EQ(archive_.config(),
              QByteArray("[ESTENSIONI]\r\n"
                         "est1=*.mp3\r\n"
                         "est2=*.wma\r\n"
                         "est3=*.ogg\r\n"
                         "\r\n"
                         "[TITOLI-PLAYLIST]\r\n"
                         "\r\n"
                         "[TITOLI-CD]\r\n"
                         "\r\n"
                         "[TITOLO-FILE]\r\n"
                         "IsList=0\r\n"
                         "\r\n"
                         "[ESCLUDI-CD]\r\n"
                         "\r\n"
                         "[ESCLUDI-PLAYLIST]\r\n"
                         "\r\n"
                         "[OPZIONI]\r\n"
                         "CopyFromCDdefault=1\r\n"
                         "CopyFromCdDrive=e\r\n"
                         "\r\n"));
}

TEST_F(SnapshotIniTest, ErasedThenRewrittenSectionMovesToTheEnd)
{
    archive_.writeConfig("[ESTENSIONI]\r\nest1=*.mp3\r\nest2=*.wma\r\nest3=*.ogg\r\n[TITOLI-CD]\r\ncd1=A\r\n");
    SnapshotIni ini = archive_.readConfig();
    // The erase forgets the section's place as well as its keys. The writes below therefore build
    // a new section behind [TITOLI-CD], and est3 does not come back; without the erase est1 and
    // est2 would change where they stand.
    ini.eraseSection(QStringLiteral("estensioni"));
    EXPECT_FALSE(ini.sectionExists(QStringLiteral("ESTENSIONI")));
    ini.writeString(QStringLiteral("ESTENSIONI"), QStringLiteral("est1"), QStringLiteral("*.ogg"));
    ini.writeString(QStringLiteral("ESTENSIONI"), QStringLiteral("est2"), QStringLiteral("*.flac"));
    archive_.commitConfig(ini);
    EXPECT_EQ(archive_.config(),
              QByteArray("[TITOLI-CD]\r\ncd1=A\r\n\r\n"
                         "[ESTENSIONI]\r\nest1=*.ogg\r\nest2=*.flac\r\n\r\n"));
}

TEST_F(SnapshotIniTest, ErasedSectionIsNotWritten)
{
    archive_.writeConfig("[A]\r\nx=1\r\n[AUTO-FOLDER]\r\nFoldtitle=T\r\n[B]\r\n");
    SnapshotIni ini = archive_.readConfig();
    ini.eraseSection(QStringLiteral("AUTO-FOLDER"));
    // Erasing a section that is not there is no error and changes nothing.
    ini.eraseSection(QStringLiteral("NOT-THERE"));
    // [B] has no lines but was in the file, so it is still written, with its closing empty line.
    EXPECT_EQ(ini.serialize(), QByteArray("[A]\r\nx=1\r\n\r\n[B]\r\n\r\n"));
}

TEST_F(SnapshotIniTest, ChangedEntryKeepsItsPlaceWithTheWritersKey)
{
    archive_.writeConfig("[STATISTICHE]\r\nLoadpref=0\r\nTipo=2\r\n");
    SnapshotIni ini = archive_.readConfig();
    // The line becomes LoadPref=1, in the caller's spelling, while a DirectIni write would keep
    // the file's Loadpref. The section header keeps its own spelling in both.
    ini.writeString(QStringLiteral("statistiche"), QStringLiteral("LoadPref"), QStringLiteral("1"));
    ini.writeInteger(QStringLiteral("STATISTICHE"), QStringLiteral("Sel"), 4);
    EXPECT_EQ(ini.serialize(), QByteArray("[STATISTICHE]\r\nLoadPref=1\r\nTipo=2\r\nSel=4\r\n\r\n"));
}

TEST_F(SnapshotIniTest, OnlySectionsAndTheirLinesAreWrittenBack)
{
    // Holds one of each: lines before the first section, a comment, an empty line, a line without
    // an equals sign, a repeated key, a section split in two and a lone \n.
    archive_.writeConfig("before=1\r\n; top comment\r\n"
                         "[A]\r\n;comment\r\nk=1\r\n\r\nno equals here\r\nk=dup\r\n"
                         "[B]\r\nx=2\r\n"
                         "[a]\r\nj=3\n");
    SnapshotIni ini = archive_.readConfig();
    // The line without an equals sign and the second k survive, as they stand inside a section.
    // The block [a] joins [A], so j=3 moves up before [B] and its \n becomes \r\n.
    EXPECT_EQ(ini.serialize(),
              QByteArray("[A]\r\nk=1\r\nno equals here\r\nk=dup\r\nj=3\r\n\r\n"
                         "[B]\r\nx=2\r\n\r\n"));
}

TEST_F(SnapshotIniTest, DeleteRemovesEveryLineOfTheKey)
{
    archive_.writeConfig("[ESCLUDI-CD]\r\ncd1=A\r\ncd2=B\r\nCD1=again\r\n");
    SnapshotIni ini = archive_.readConfig();
    // Both cd1=A and CD1=again must go; leaving the second would make the deleted key readable
    // again with another value.
    ini.deleteKey(QStringLiteral("ESCLUDI-CD"), QStringLiteral("cd1"));
    EXPECT_FALSE(ini.keyExists(QStringLiteral("ESCLUDI-CD"), QStringLiteral("cd1")));
    EXPECT_EQ(ini.serialize(), QByteArray("[ESCLUDI-CD]\r\ncd2=B\r\n\r\n"));
}

TEST_F(SnapshotIniTest, DeletingTheLastKeyKeepsTheSection)
{
    archive_.writeConfig("[ESCLUDI-CD]\r\ncd1=A\r\n");
    SnapshotIni ini = archive_.readConfig();
    ini.deleteKey(QStringLiteral("ESCLUDI-CD"), QStringLiteral("cd1"));
    // Deleting from an unknown section must not create it, or an extra [MISSING] would show up in
    // the output.
    ini.deleteKey(QStringLiteral("MISSING"), QStringLiteral("cd1"));
    EXPECT_EQ(ini.serialize(), QByteArray("[ESCLUDI-CD]\r\n\r\n"));
}

TEST_F(SnapshotIniTest, ReadsAndWritesTouchOnlyTheSnapshot)
{
    const QByteArray before("[TITOLI-CD]\r\ncd1=Old\r\n");
    archive_.writeConfig(before);
    {
        SnapshotIni ini = archive_.readConfig();
        // Changes the file behind the snapshot's back; the read below must still give the text as
        // it was loaded.
        archive_.writeConfig("[TITOLI-CD]\r\ncd1=Changed on disk\r\n");
        EXPECT_EQ(ini.readString(QStringLiteral("TITOLI-CD"), QStringLiteral("cd1"), {}), QStringLiteral("Old"));
        ini.writeString(QStringLiteral("TITOLI-CD"), QStringLiteral("cd2"), QStringLiteral("New"));
        // Counts cd1 from the file and cd2 from memory, so edits are visible to reads before any
        // commit.
        EXPECT_EQ(ini.countNumbered(QStringLiteral("TITOLI-CD"), QStringLiteral("cd")), 2);
        EXPECT_THAT(ini.entries(QStringLiteral("TITOLI-CD")), ElementsAre("cd1=Old", "cd2=New"));
        // Puts the old text back while the snapshot is still alive, so the last check can fail
        // only if its destruction writes something.
        archive_.writeConfig(before);
    } // closed without commit
    EXPECT_EQ(archive_.config(), before);
}

TEST_F(SnapshotIniTest, TextIsWrittenBackAsUtf8)
{
    // cd1 holds the single byte \xe8, which is not valid UTF-8 and is read as Windows-1252, while
    // cd2 already is UTF-8. Both must come out the same, so the encoding cannot be settled once
    // for the whole file: with Windows-1252 throughout, the two bytes of cd2 would turn into two
    // characters.
    archive_.writeConfig("[TITOLI-CD]\r\ncd1=Caff\xe8\r\ncd2=Caff\xc3\xa8\r\n\x01\xff\r\n");
    SnapshotIni ini = archive_.readConfig();
    EXPECT_EQ(ini.serialize(),
              QByteArray("[TITOLI-CD]\r\ncd1=Caff\xc3\xa8\r\ncd2=Caff\xc3\xa8\r\n\x01\xc3\xbf\r\n\r\n"));
}

TEST_F(SnapshotIniTest, NulEndsTheTextThatIsWrittenBack)
{
    // The NUL also ends the line k=v, which has no line end of its own. [B] behind it is lost on a
    // commit, whereas a direct write keeps such a tail.
    archive_.writeConfig(literalBytes("[A]\r\nk=v\0[B]\r\nx=1\r\n"));
    SnapshotIni ini = archive_.readConfig();
    EXPECT_EQ(ini.serialize(), QByteArray("[A]\r\nk=v\r\n\r\n"));
}

TEST_F(SnapshotIniTest, LongLinesAreWrittenBackWhole)
{
    const QByteArray value(100 * 1024, 'y');
    archive_.writeConfig("[A]\r\nlong=" + value + "\r\n");
    SnapshotIni ini = archive_.readConfig();
    ini.writeString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("v"));
    archive_.commitConfig(ini);
    EXPECT_EQ(archive_.config(), "[A]\r\nlong=" + value + "\r\nk=v\r\n\r\n");
}

// ---- missing and unusable files ----

TEST_F(SnapshotIniTest, MissingFileGivesAnEmptySnapshotAndCommitCreatesIt)
{
    SnapshotIni ini = archive_.readConfig();
    EXPECT_FALSE(ini.sectionExists(QStringLiteral("TITOLI-CD")));
    // With no sections the result is no bytes at all, not a lone empty line.
    EXPECT_EQ(ini.serialize(), QByteArray());
    ini.writeString(QStringLiteral("AUTO-FOLDER"), QStringLiteral("Autofolderpath"), QStringLiteral("C:\\Musica"));
    archive_.commitConfig(ini);
    EXPECT_EQ(archive_.config(), QByteArray("[AUTO-FOLDER]\r\nAutofolderpath=C:\\Musica\r\n\r\n"));
}

TEST_F(SnapshotIniTest, FolderInPlaceOfTheFileCannotBeOpened)
{
    archive_.makeFolder(QStringLiteral("config.ini"));
    try {
        // Loading throws here, although a missing file loads as empty and DirectIni reads a folder
        // as empty.
        SnapshotIni ini = archive_.readConfig();
        FAIL() << "no error";
    } catch (const FileError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Cannot open file ") + configPath());
    }
}

// A FIFO in place of config.ini would hang the load for ever.
TEST_F(SnapshotIniTest, FifoInPlaceOfTheFileCannotBeOpened)
{
    ASSERT_TRUE(makeFifo(configPath()));
    FifoWatch watch(configPath());
    try {
        SnapshotIni ini = archive_.readConfig();
        // Does not leave the test, so the watch below is still asked whether the load had blocked.
        ADD_FAILURE() << "no error";
    } catch (const FileError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Cannot open file ") + configPath());
    }
    EXPECT_FALSE(watch.rescued()) << "the read waited for a writer";
}

TEST_F(SnapshotIniTest, CommitOverAFolderFails)
{
    SnapshotIni ini = archive_.readConfig();
    ini.writeString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("v"));
    // The folder is made only after the snapshot is loaded; earlier, the load itself would throw
    // and the commit would never be tried.
    archive_.makeFolder(QStringLiteral("config.ini"));
    try {
        archive_.commitConfig(ini);
        FAIL() << "no error";
    } catch (const FileError &e) {
        // The commit reports that it cannot create the file, where a load of the same folder
        // reports that it cannot open it.
        EXPECT_EQ(e.message(), QStringLiteral("Cannot create file ") + configPath());
    }
    EXPECT_TRUE(QFileInfo(configPath()).isDir());
}

TEST_F(SnapshotIniTest, CommitWhereNoFileCanBeCreatedFails)
{
    archive_.writeFile(QStringLiteral("somefile"), "x");
    SystemHostFiles files;
    Archive nowhere(ArchivePaths(archive_.path(QStringLiteral("somefile"))), files);
    // Starts from an empty snapshot instead of a loaded one, since this archive has no
    // configuration to load.
    SnapshotIni ini;
    ini.writeString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("v"));
    // The whole change stands inside the check, so it passes whether the error comes from opening
    // the change, from putConfig or from commit.
    EXPECT_THROW(
        {
            ArchiveChange change(nowhere);
            change.putConfig(ini);
            change.commit();
        },
        FileError);
}

TEST_F(SnapshotIniTest, FailedCommitLeavesTheOldFileIntact)
{
    const QByteArray before = archive::firstRunConfig();
    archive_.writeConfig(before);
    SnapshotIni ini = archive_.readConfig();
    // The value has to be long: a commit drops the warning line, 58 bytes with its line end, so
    // with a short value the new text could be smaller than the old one and fit within the limit.
    ini.writeString(QStringLiteral("OPZIONI"), QStringLiteral("CopyToFolder"), QString(300, QLatin1Char('x')));
    {
        // Set after the load and ended with the block, so it acts on the commit alone and not on
        // the comparison that follows.
        FileSizeLimit limit(rlim_t(before.size()));
        EXPECT_THROW(archive_.commitConfig(ini), FileError);
    }
    EXPECT_EQ(archive_.config(), before);
}

} // namespace
