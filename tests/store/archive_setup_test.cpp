/*
 * Checks how an archive folder is made ready for use: checkConfig writes the first config.ini
 * where there is none and tells whether one was already there, and checkFolder makes the data
 * folder. The first-run bytes are compared with a copy written out here, then read back through
 * DirectIni. The two calls differ on failure: checkConfig throws a FileError, checkFolder stays
 * silent.
 */
#include "store/ArchivePaths.h"
#include "store/ArchiveSetup.h"
#include "store/FileError.h"
#include "store/DirectIni.h"
#include "tests/store/StoreTestUtil.h"
#include "tests/support/TempArchive.h"

#include <QFileInfo>
#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

// Written out byte by byte: a separator line is a lone CR before the CR LF.
const char kFirstRun[] = "\x5c\x5cNON MODIFICARE O CANCELLARE QUESTO FILE IN ALCUN MODO.\x0d\x0a"
                         "[ESTENSIONI]\x0d\x0a"
                         "est1=*.mp3\x0d\x0a"
                         "est2=*.wma\x0d\x0a"
                         "est3=*.ogg\x0d\x0a"
                         "\x0d\x0d\x0a"
                         "[TITOLI-PLAYLIST]\x0d\x0a"
                         "\x0d\x0d\x0a"
                         "[TITOLI-CD]\x0d\x0a"
                         "\x0d\x0d\x0a"
                         "[TITOLO-FILE]\x0d\x0a"
                         "IsList=0\x0d\x0a"
                         "\x0d\x0d\x0a"
                         "[ESCLUDI-CD]\x0d\x0a"
                         "\x0d\x0d\x0a"
                         "[ESCLUDI-PLAYLIST]\x0d\x0a";

TEST(ArchiveSetup, FirstRunFileByteForByte)
{
    const QByteArray bytes = archive::firstRunConfig();
    // The size is checked apart from the bytes, so a byte missing from both the function and the
    // copy above would still show. The closing NUL of the literal is not counted.
    EXPECT_EQ(bytes.size(), 214);
    EXPECT_EQ(bytes, literalBytes(kFirstRun));
}

TEST(ArchiveSetup, FirstRunFileReadsAsThreePatternsAndNoCollection)
{
    TempArchive archive;
    archive.writeConfig(archive::firstRunConfig());
    const DirectIni ini(archive.archive());
    // The separator lines with their lone CR must not come back as entries, so exactly three are
    // expected.
    EXPECT_THAT(ini.entries(QStringLiteral("ESTENSIONI")), ElementsAre("est1=*.mp3", "est2=*.wma", "est3=*.ogg"));
    EXPECT_EQ(ini.countNumbered(QStringLiteral("ESTENSIONI"), QStringLiteral("est")), 3);
    EXPECT_EQ(ini.countNumbered(QStringLiteral("TITOLI-CD"), QStringLiteral("cd")), 0);
    EXPECT_EQ(ini.countNumbered(QStringLiteral("TITOLI-PLAYLIST"), QStringLiteral("pl")), 0);
    EXPECT_TRUE(ini.keyExists(QStringLiteral("TITOLO-FILE"), QStringLiteral("IsList")));
    // The default passed is true, so false can only come from the stored 0.
    EXPECT_FALSE(ini.readBool(QStringLiteral("TITOLO-FILE"), QStringLiteral("IsList"), true));
    for (const char *section : {"ESCLUDI-CD", "ESCLUDI-PLAYLIST"}) {
        EXPECT_TRUE(ini.sectionExists(QString::fromLatin1(section))) << section;
        EXPECT_TRUE(ini.keys(QString::fromLatin1(section)).isEmpty()) << section;
    }
}

TEST(ArchiveSetup, CheckConfigWritesTheFirstRunFileWhenMissing)
{
    TempArchive archive;
    // False means that the file was missing when the call began; it has been written by the time
    // the call returns.
    EXPECT_FALSE(archive::checkConfig(archive.archive()));
    EXPECT_EQ(archive.config(), literalBytes(kFirstRun));
}

TEST(ArchiveSetup, CheckConfigLeavesAnExistingFileAlone)
{
    TempArchive archive;
    archive.writeConfig("[TITOLI-CD]\r\ncd1=Mine\r\n");
    EXPECT_TRUE(archive::checkConfig(archive.archive()));
    EXPECT_EQ(archive.config(), QByteArray("[TITOLI-CD]\r\ncd1=Mine\r\n"));
}

TEST(ArchiveSetup, CheckConfigLeavesAnEmptyFileAlone)
{
    TempArchive archive;
    // Existence decides, not content: a file of no bytes counts as present and is not filled with
    // the first-run text.
    archive.writeConfig(QByteArray());
    EXPECT_TRUE(archive::checkConfig(archive.archive()));
    EXPECT_EQ(QFileInfo(archive.paths().configFile()).size(), 0);
}

TEST(ArchiveSetup, CheckConfigFailsWhenTheFileCannotBeCreated)
{
    TempArchive archive;
    // A plain file stands where the archive folder should be, so nothing can be created below it,
    // not even by root, whom permissions would not stop.
    archive.writeFile(QStringLiteral("somefile"), "x");
    SystemHostFiles files;
    Archive nowhere(ArchivePaths(archive.path(QStringLiteral("somefile"))), files);
    try {
        archive::checkConfig(nowhere);
        FAIL() << "no error";
    } catch (const FileError &e) {
        // The first file a writer makes there is the archive's lock.
        EXPECT_EQ(e.message(), QStringLiteral("Cannot create file ") + nowhere.paths().lockFile());
    }
}

TEST(ArchiveSetup, CheckFolderCreatesTheDataFolder)
{
    TempArchive archive;
    archive::checkFolder(archive.archive());
    EXPECT_TRUE(QFileInfo(archive.paths().dataFolder()).isDir());
}

TEST(ArchiveSetup, CheckFolderKeepsAnExistingDataFolder)
{
    TempArchive archive;
    // The data folder already exists here with a list in it, which must survive the call.
    archive.writeData(QStringLiteral("cdfile_1.dat"), "a\r\n");
    archive::checkFolder(archive.archive());
    EXPECT_EQ(archive.data(QStringLiteral("cdfile_1.dat")), QByteArray("a\r\n"));
}

TEST(ArchiveSetup, CheckFolderCreatesOneLevelOnlyAndReportsNothing)
{
    TempArchive archive;
    SystemHostFiles files;
    // The data folder would need its parent made first. Only the last level is ever created, so
    // nothing appears on disk.
    Archive missingRoot(ArchivePaths(archive.path(QStringLiteral("missing"))), files);
    EXPECT_NO_THROW(archive::checkFolder(missingRoot));
    EXPECT_FALSE(archive.exists(QStringLiteral("missing")));

    // Here the name is taken by a plain file: it is not replaced by a folder, and the caller gets
    // no error.
    archive.writeFile(QStringLiteral("data"), "a file where the folder goes");
    EXPECT_NO_THROW(archive::checkFolder(archive.archive()));
    EXPECT_FALSE(QFileInfo(archive.paths().dataFolder()).isDir());
}

} // namespace
