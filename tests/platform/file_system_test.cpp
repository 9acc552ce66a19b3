/*
 * Runs one set of expectations on the real file system and on the fake, so that code tested with
 * the fake can count on the same answers from a disk. SystemDisk and FakeDisk offer the same
 * helpers for preparing and reading files, and the fixture template works through those and
 * IFileSystem alone. The later tests need things only a host folder has, such as modification
 * times, FIFOs and raw name bytes, and prepare them in the tree behind SystemDisk. The last test
 * covers the fake's own failure switches.
 */
#include "platform/FindFile.h"
#include "platform/PathMapping.h"
#include "platform/SystemFileSystem.h"
#include "platform/fake/FakeDriveTable.h"
#include "platform/fake/FakeFileSystem.h"
#include "tests/platform/TempTree.h"
#include "tests/support/Fifo.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <memory>
#include <unistd.h>

using ::testing::ElementsAre;

namespace {

// C: on a temporary folder, D: an optical drive without a disc.
class SystemDisk {
public:
    // mapping_ and fs_ are already built when this body sets the drives, so a mapping that copied
    // the drive list in its constructor would miss them.
    SystemDisk()
    {
        drives_.setDrives({FakeDriveTable::folderDrive('C', tree.root()), FakeDriveTable::cdDrive('D', {}, {})});
    }

    IFileSystem &fs() { return fs_; }
    const PathMapping &mapping() const { return mapping_; }
    void addFile(const char *path, const QByteArray &bytes) { tree.writeFile(hostName(path), bytes); }
    void addFolder(const char *path) { tree.makeFolder(hostName(path)); }
    QByteArray contents(const char *path) const { return tree.read(hostName(path)); }

    TempTree tree;

private:
    // "C:\Musica\a.mp3" -> "Musica/a.mp3" below the tree.
    static QString hostName(const char *path) { return QString::fromUtf8(path + 3).replace(u'\\', u'/'); }

    // The order of these three matters: mapping_ is initialised from drives_, and fs_ from
    // mapping_.
    FakeDriveTable drives_;
    PathMapping mapping_{drives_};
    SystemFileSystem fs_{mapping_};
};

// Has the same helper names as SystemDisk, because the fixture calls them on either type; a helper
// used in a typed test must exist in both.
class FakeDisk {
public:
    // Matches the empty D: of SystemDisk, so that the checks for a missing disc mean the same on
    // both.
    FakeDisk() { fs_.setDriveEmpty(u'D'); }
    IFileSystem &fs() { return fs_; }
    void addFile(const char *path, const QByteArray &bytes) { fs_.addFile(QString::fromUtf8(path), bytes); }
    void addFolder(const char *path) { fs_.addFolder(QString::fromUtf8(path)); }
    QByteArray contents(const char *path) const { return fs_.contents(QString::fromUtf8(path)); }

    FakeFileSystem fs_;
};

// What callers rely on, checked on the real file system and on the fake alike.
template <typename Disk>
class FileSystemContract : public ::testing::Test {
protected:
    // Runs anew for each test, which therefore starts with one song in Musica and an empty Copie
    // whatever the others did.
    FileSystemContract()
    {
        disk.addFolder("C:\\Musica");
        disk.addFile("C:\\Musica\\Brano.mp3", "song");
        disk.addFolder("C:\\Copie");
    }

    // Must stay above fs, which is bound to a file system inside it.
    Disk disk;
    IFileSystem &fs = disk.fs();
};

using Disks = ::testing::Types<SystemDisk, FakeDisk>;
// Each typed test runs once for each type in Disks: six tests on two disks make twelve.
TYPED_TEST_SUITE(FileSystemContract, Disks);

TYPED_TEST(FileSystemContract, TellsFilesFromFoldersWithoutRegardToCase)
{
    // The fixture is a base that depends on the type parameter, so its members are found only
    // through this->.
    EXPECT_TRUE(this->fs.fileExists(QStringLiteral("C:\\Musica\\Brano.mp3")));
    EXPECT_TRUE(this->fs.fileExists(QStringLiteral("c:/musica/BRANO.MP3")));
    EXPECT_FALSE(this->fs.fileExists(QStringLiteral("C:\\Musica")));
    EXPECT_TRUE(this->fs.directoryExists(QStringLiteral("C:\\MUSICA")));
    EXPECT_TRUE(this->fs.directoryExists(QStringLiteral("C:\\Musica\\")));
    EXPECT_FALSE(this->fs.directoryExists(QStringLiteral("C:\\Musica\\Brano.mp3")));
    EXPECT_FALSE(this->fs.fileExists(QStringLiteral("D:\\Brano.mp3"))); // no disc
}

TYPED_TEST(FileSystemContract, CreatesOneFolderLevel)
{
    // Only the last folder of the path may be missing. An existing folder counts as success, but a
    // file of that name does not.
    EXPECT_TRUE(this->fs.createDir(QStringLiteral("C:\\Copie\\Nuova")));
    EXPECT_TRUE(this->fs.directoryExists(QStringLiteral("C:\\Copie\\Nuova")));
    EXPECT_TRUE(this->fs.createDir(QStringLiteral("C:\\Copie\\Nuova"))); // already there
    EXPECT_FALSE(this->fs.createDir(QStringLiteral("C:\\Manca\\Nuova")));
    EXPECT_FALSE(this->fs.directoryExists(QStringLiteral("C:\\Manca")));
    EXPECT_FALSE(this->fs.createDir(QStringLiteral("C:\\Musica\\Brano.mp3"))); // a file is there
    EXPECT_FALSE(this->fs.createDir(QStringLiteral("D:\\Nuova")));
}

TYPED_TEST(FileSystemContract, CopiesWithoutOverwriting)
{
    EXPECT_TRUE(this->fs.copyFile(QStringLiteral("C:\\Musica\\Brano.mp3"), QStringLiteral("C:\\Copie\\Brano.mp3")));
    EXPECT_EQ(this->disk.contents("C:\\Copie\\Brano.mp3"), "song");

    this->disk.addFile("C:\\Copie\\Vecchio.mp3", "old");
    EXPECT_FALSE(this->fs.copyFile(QStringLiteral("C:\\Musica\\Brano.mp3"), QStringLiteral("C:\\Copie\\Vecchio.mp3")));
    EXPECT_EQ(this->disk.contents("C:\\Copie\\Vecchio.mp3"), "old");
    // On a case-sensitive host, VECCHIO.MP3 would be a new file beside Vecchio.mp3; the
    // destination has to be matched without regard to case before it can be called free.
    EXPECT_FALSE(this->fs.copyFile(QStringLiteral("C:\\Musica\\Brano.mp3"), QStringLiteral("c:\\copie\\VECCHIO.MP3")));
    EXPECT_EQ(this->disk.contents("C:\\Copie\\Vecchio.mp3"), "old");
}

TYPED_TEST(FileSystemContract, CopyFailsWithoutSourceOrDestinationFolder)
{
    EXPECT_FALSE(this->fs.copyFile(QStringLiteral("C:\\Musica\\Manca.mp3"), QStringLiteral("C:\\Copie\\Manca.mp3")));
    EXPECT_FALSE(this->fs.fileExists(QStringLiteral("C:\\Copie\\Manca.mp3")));
    EXPECT_FALSE(this->fs.copyFile(QStringLiteral("C:\\Musica\\Brano.mp3"), QStringLiteral("C:\\Manca\\Brano.mp3")));
    EXPECT_FALSE(this->fs.copyFile(QStringLiteral("D:\\Brano.mp3"), QStringLiteral("C:\\Copie\\Brano.mp3")));
    EXPECT_FALSE(this->fs.copyFile(QStringLiteral("C:\\Musica\\Brano.mp3"), QStringLiteral("D:\\Brano.mp3")));
    // A folder as destination is refused; the song is not copied into it under its own name, which
    // the last line of the test confirms.
    EXPECT_FALSE(this->fs.copyFile(QStringLiteral("C:\\Musica\\Brano.mp3"), QStringLiteral("C:\\Copie")));
    EXPECT_FALSE(this->fs.fileExists(QStringLiteral("C:\\Copie\\Brano.mp3")));
}

TYPED_TEST(FileSystemContract, RenamesWithoutReplacingAndDeletes)
{
    this->disk.addFile("C:\\Copie\\Altro.mp3", "other");
    // POSIX rename replaces an existing target silently, so the real file system has to refuse by
    // itself.
    EXPECT_FALSE(this->fs.renameFile(QStringLiteral("C:\\Musica\\Brano.mp3"), QStringLiteral("C:\\Copie\\Altro.mp3")));
    EXPECT_EQ(this->disk.contents("C:\\Copie\\Altro.mp3"), "other");
    EXPECT_TRUE(this->fs.renameFile(QStringLiteral("C:\\Musica\\Brano.mp3"), QStringLiteral("C:\\Musica\\Nuovo.mp3")));
    EXPECT_FALSE(this->fs.fileExists(QStringLiteral("C:\\Musica\\Brano.mp3")));
    EXPECT_EQ(this->disk.contents("C:\\Musica\\Nuovo.mp3"), "song");
    // The name differs in case from the file just renamed, so deleting has to resolve it as the
    // lookups do. A second delete finds nothing and returns false.
    EXPECT_TRUE(this->fs.deleteFile(QStringLiteral("C:\\Musica\\nuovo.mp3")));
    EXPECT_FALSE(this->fs.fileExists(QStringLiteral("C:\\Musica\\Nuovo.mp3")));
    EXPECT_FALSE(this->fs.deleteFile(QStringLiteral("C:\\Musica\\Nuovo.mp3")));
}

TYPED_TEST(FileSystemContract, WritesAWholeFileReplacingOrNothing)
{
    // Unlike copying and renaming, writing replaces a file that is there: the second call leaves
    // "due" alone, not "unodue".
    EXPECT_TRUE(this->fs.writeFile(QStringLiteral("C:\\Copie\\lista.csv"), "uno"));
    EXPECT_TRUE(this->fs.writeFile(QStringLiteral("C:\\Copie\\lista.csv"), "due"));
    EXPECT_EQ(this->disk.contents("C:\\Copie\\lista.csv"), "due");
    EXPECT_FALSE(this->fs.writeFile(QStringLiteral("C:\\Manca\\lista.csv"), "x"));
    EXPECT_FALSE(this->fs.writeFile(QStringLiteral("C:\\Copie"), "x"));
    EXPECT_FALSE(this->fs.writeFile(QStringLiteral("D:\\lista.csv"), "x"));
    EXPECT_TRUE(this->fs.directoryExists(QStringLiteral("C:\\Copie")));
}

TEST(SystemFileSystem, ACopyLeavesNothingButTheCopy)
{
    SystemDisk disk;
    // Large enough to make a truncated copy show up in the comparison of all 300000 bytes at the
    // end.
    disk.addFile("C:\\Musica\\Brano.mp3", QByteArray(300000, 'x'));
    disk.addFolder("C:\\Copie");
    EXPECT_TRUE(disk.fs().copyFile(QStringLiteral("C:\\Musica\\Brano.mp3"), QStringLiteral("C:\\Copie\\Brano.mp3")));
    EXPECT_FALSE(disk.fs().copyFile(QStringLiteral("C:\\Musica\\Manca.mp3"), QStringLiteral("C:\\Copie\\Manca.mp3")));
    EXPECT_FALSE(disk.fs().copyFile(QStringLiteral("C:\\Musica\\Brano.mp3"), QStringLiteral("C:\\Copie\\Brano.mp3")));
    EXPECT_FALSE(disk.fs().copyFile(QStringLiteral("C:\\Musica"), QStringLiteral("C:\\Copie\\Musica")));
    // entries lists hidden names too, so a temporary file left by any of the four calls would show
    // here, as would a folder made by the refused copy of Musica.
    EXPECT_THAT(disk.tree.entries(QStringLiteral("Copie")), ElementsAre("Brano.mp3"));
    EXPECT_EQ(disk.contents("C:\\Copie\\Brano.mp3"), QByteArray(300000, 'x'));
}

TEST(SystemFileSystem, ACopyKeepsTheModificationTime)
{
    SystemDisk disk;
    disk.addFile("C:\\Brano.mp3", "song");
    // A time long past, in whole seconds: a copy stamped with the present moment could not match
    // it by chance.
    const QDateTime past = QDateTime::fromSecsSinceEpoch(1000000000);
    QFile source(disk.tree.path(QStringLiteral("Brano.mp3")));
    // setFileTime needs an open file, and ReadWrite, unlike WriteOnly, does not empty it.
    ASSERT_TRUE(source.open(QIODevice::ReadWrite));
    ASSERT_TRUE(source.setFileTime(past, QFileDevice::FileModificationTime));
    source.close();
    ASSERT_TRUE(disk.fs().copyFile(QStringLiteral("C:\\Brano.mp3"), QStringLiteral("C:\\Copia.mp3")));
    EXPECT_EQ(QFileInfo(disk.tree.path(QStringLiteral("Copia.mp3"))).lastModified(), past);
}

// A FIFO where a song should be would block the copy, and the window, for ever.
TEST(SystemFileSystem, OnlyRegularFilesAreCopied)
{
    SystemDisk disk;
    disk.addFolder("C:\\Musica");
    disk.addFolder("C:\\Copie");
    const QString fifo = disk.tree.path(QStringLiteral("Musica/Tubo.mp3"));
    ASSERT_TRUE(makeFifo(fifo));
    // A link to a device, so the check has to look at what the link leads to. Reading /dev/null
    // ends at once, and a copy that let it through would leave an empty song.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), disk.tree.path(QStringLiteral("Musica/Nulla.mp3"))));
    {
        // Opening a FIFO for reading normally waits until someone opens it for writing; rescued()
        // is what tells a refusal from a copy that had to be freed from that wait.
        FifoWatch watch(fifo);
        EXPECT_FALSE(disk.fs().copyFile(QStringLiteral("C:\\Musica\\Tubo.mp3"), QStringLiteral("C:\\Copie\\Tubo.mp3")));
        EXPECT_FALSE(watch.rescued()) << "the copy waited for a writer";
    }
    EXPECT_FALSE(disk.fs().copyFile(QStringLiteral("C:\\Musica\\Nulla.mp3"), QStringLiteral("C:\\Copie\\Nulla.mp3")));
    // The refused copies must not leave an empty or partial file behind either.
    EXPECT_TRUE(disk.tree.entries(QStringLiteral("Copie")).isEmpty());
}

// A song whose name on disk is Windows-1252, not UTF-8 (a folder brought over
// from Windows): the finder shows it with its accent, and the copy finds it
// by that name.
TEST(SystemFileSystem, ANameThatIsNotUtf8IsFoundAndCopiedByItsShownName)
{
    SystemDisk disk;
    disk.addFolder("C:\\Vecchi");
    disk.addFolder("C:\\Copie");
    // The byte e8 is è in Windows-1252 but no valid UTF-8 before a dot. It is appended after
    // encodeName, and the file is made with open, because a name passed through QString would be
    // encoded as UTF-8 on the way to the disk.
    const QByteArray onDisk = QFile::encodeName(disk.tree.path(QStringLiteral("Vecchi"))) + "/Caff\xe8.mp3";
    const int fd = ::open(onDisk.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "song", 4), 4);
    ::close(fd);

    // The same letter in UTF-8 is the two bytes c3 a8, so the shown name and the name on disk
    // differ in bytes.
    const QString shown = QString::fromUtf8("C:\\Vecchi\\Caff\xc3\xa8.mp3");
    EXPECT_THAT(findFilesByPatterns(disk.mapping(), QStringLiteral("C:\\Vecchi"), {QStringLiteral("*.mp3")}, false),
                ElementsAre(shown));
    // Encoding the shown name would name a file that does not exist; the mapping has to give back
    // the very bytes found in the folder.
    EXPECT_EQ(disk.mapping().toHostBytes(shown), onDisk);
    EXPECT_TRUE(disk.fs().fileExists(shown));
    EXPECT_TRUE(disk.fs().copyFile(shown, QString::fromUtf8("C:\\Copie\\Caff\xc3\xa8.mp3")));
    EXPECT_EQ(disk.contents("C:\\Copie\\Caff\xc3\xa8.mp3"), "song");
}

TEST(FakeFileSystem, SwitchesMakeCreateDirAndCopyFail)
{
    // The source exists and b.mp3 is free, so the refusals come from the switches; a failed call
    // must also leave nothing behind.
    FakeFileSystem fs;
    fs.addFile(QStringLiteral("C:\\a.mp3"), "a");
    fs.failCreateDir = true;
    fs.failCopyFile = true;
    EXPECT_FALSE(fs.createDir(QStringLiteral("C:\\Nuova")));
    EXPECT_FALSE(fs.directoryExists(QStringLiteral("C:\\Nuova")));
    EXPECT_FALSE(fs.copyFile(QStringLiteral("C:\\a.mp3"), QStringLiteral("C:\\b.mp3")));
    EXPECT_FALSE(fs.fileExists(QStringLiteral("C:\\b.mp3")));
}

} // namespace
