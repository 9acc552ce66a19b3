#include "platform/PathMapping.h"
#include "platform/TextCodec.h"
#include "platform/fake/FakeDriveTable.h"
#include "tests/platform/TempTree.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// C: a home folder holding Musica\Brano.mp3 and the disc mounted at
// media\disc, which is D:; E: an optical drive without a disc; Z: the root.
class PathMappingTest : public ::testing::Test {
protected:
    PathMappingTest()
    {
        tree.writeFile(QStringLiteral("home/Musica/Brano.mp3"));
        tree.writeFile(QStringLiteral("home/media/disc/Rock/a.mp3"));
        tree.makeFolder(QStringLiteral("home/media/discography"));
        tree.makeFolder(QStringLiteral("home/Dup"));
        tree.makeFolder(QStringLiteral("home/dup"));
        drives.setDrives({FakeDriveTable::folderDrive('C', home()),
                          FakeDriveTable::cdDrive('D', home() + QStringLiteral("/media/disc"), QStringLiteral("DISC")),
                          FakeDriveTable::cdDrive('E', QString(), QString()),
                          FakeDriveTable::folderDrive('Z', QStringLiteral("/"))});
    }

    QString home() const { return tree.path(QStringLiteral("home")); }

    TempTree tree;
    FakeDriveTable drives;
    PathMapping mapping{drives};
};

struct ToHostCase {
    const char *archive;
    const char *hostBelowTree; // below the temporary tree; "" for no host path
};

TEST_F(PathMappingTest, MapsArchivePathsToHostPaths)
{
    const ToHostCase cases[] = {
        {"C:\\Musica\\Brano.mp3", "home/Musica/Brano.mp3"},
        {"c:\\Musica\\Brano.mp3", "home/Musica/Brano.mp3"},   // letter without case
        {"C:/Musica/Brano.mp3", "home/Musica/Brano.mp3"},     // forward slashes
        {"C:\\Musica/Brano.mp3", "home/Musica/Brano.mp3"},    // both at once
        {"C:\\Musica\\\\Brano.mp3", "home/Musica/Brano.mp3"}, // doubled separator
        {"C:\\musica\\BRANO.MP3", "home/Musica/Brano.mp3"},   // names differ only in case
        {"C:\\MUSICA\\nuovo.mp3", "home/Musica/nuovo.mp3"},   // a new file in an existing folder
        {"C:\\Altro\\x.mp3", "home/Altro/x.mp3"},             // nothing there: kept as given
        {"C:\\Musica\\..\\Musica\\.\\Brano.mp3", "home/Musica/Brano.mp3"},
        {"C:\\..\\..\\Musica\\Brano.mp3", "home/Musica/Brano.mp3"}, // never above the drive's root
        {"C:\\dup", "home/dup"},                                    // the exact name wins
        {"C:\\DUP", "home/Dup"},                                    // else the first by name
        {"C:", "home"},
        {"C:\\", "home"},
        {"D:\\rock\\A.MP3", "home/media/disc/Rock/a.mp3"},
        {"d:", "home/media/disc"},
        {"E:\\x.mp3", ""}, // no disc in the drive
        {"F:\\x.mp3", ""}, // no such drive
        {"Musica\\Brano.mp3", ""},
        {"1:\\x", ""},
        {"", ""},
    };
    for (const ToHostCase &c : cases) {
        const QString expected = *c.hostBelowTree ? tree.path(QString::fromUtf8(c.hostBelowTree)) : QString();
        EXPECT_EQ(mapping.toHost(QString::fromUtf8(c.archive)), expected) << c.archive;
    }
}

TEST_F(PathMappingTest, TheRootDriveMapsOntoTheRoot)
{
    EXPECT_EQ(mapping.toHost(QStringLiteral("Z:\\")), QStringLiteral("/"));
    EXPECT_EQ(mapping.toHost(QStringLiteral("z:\\srv\\x.mp3")), QStringLiteral("/srv/x.mp3"));
}

TEST_F(PathMappingTest, MapsHostPathsToTheLongestRootThatHoldsThem)
{
    const struct {
        QString host;
        const char *archive;
    } cases[] = {
        {home() + QStringLiteral("/Musica/Brano.mp3"), "C:\\Musica\\Brano.mp3"},
        {home(), "C:\\"},
        {home() + u'/', "C:\\"},
        {home() + QStringLiteral("/media/disc/Rock/a.mp3"), "D:\\Rock\\a.mp3"},
        {home() + QStringLiteral("/media/disc"), "D:\\"},
        // A sibling whose name begins with the root's is not on the disc.
        {home() + QStringLiteral("/media/discography/b.mp3"), "C:\\media\\discography\\b.mp3"},
        {home() + QStringLiteral("/Musica/../Musica/Brano.mp3"), "C:\\Musica\\Brano.mp3"},
        {QStringLiteral("/srv/x.mp3"), "Z:\\srv\\x.mp3"},
        {QStringLiteral("/"), "Z:\\"},
        {QString(), ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(mapping.toArchive(c.host), QString::fromUtf8(c.archive)) << qPrintable(c.host);
}

TEST_F(PathMappingTest, NoRootHoldsAPathWhenOnlyEmptyRootsAreLeft)
{
    drives.setDrives({FakeDriveTable::folderDrive('C', home()), FakeDriveTable::cdDrive('D', QString(), QString())});
    EXPECT_EQ(mapping.toArchive(QStringLiteral("/srv/x.mp3")), QString());
    EXPECT_EQ(mapping.toHost(QStringLiteral("D:\\")), QString());
}

// Names written on Windows and brought over as they were: Windows-1252 bytes,
// not UTF-8. They are shown decoded by the rule of the lists and must map back
// to their own bytes.
class Latin1NamesTest : public PathMappingTest {
protected:
    Latin1NamesTest()
    {
        const QByteArray home = QFile::encodeName(this->home());
        ::mkdir(QByteArray(home + "/Vecchi").constData(), 0755);
        ::mkdir(QByteArray(home + "/Vecchi/Perch\xe9").constData(), 0755);
        makeFile(home + "/Vecchi/Perch\xe9/Caff\xe8.mp3");
        makeFile(home
                 + "/Vecchi/\x93"
                   "citazione\x94.mp3"); // quotes of Windows-1252 beyond Latin-1
        // The same name twice: as UTF-8 and as Windows-1252.
        makeFile(home + "/Vecchi/d\xc3\xb9o.mp3");
        makeFile(home + "/Vecchi/d\xf9o.mp3");
    }

    static void makeFile(const QByteArray &path)
    {
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << path.constData();
        ::close(fd);
    }
};

TEST_F(Latin1NamesTest, MapsTheShownNameBackToTheBytesOnDisk)
{
    const struct {
        const char *archive; // UTF-8, as shown
        QByteArray hostBelowHome;
    } cases[] = {
        {"C:\\Vecchi\\Perch\xc3\xa9\\Caff\xc3\xa8.mp3", "/Vecchi/Perch\xe9/Caff\xe8.mp3"},
        {"C:\\VECCHI\\PERCH\xc3\x89\\CAFF\xc3\x88.MP3", "/Vecchi/Perch\xe9/Caff\xe8.mp3"}, // and case
        {"C:\\Vecchi\\\xe2\x80\x9c"
         "citazione\xe2\x80\x9d.mp3",
         "/Vecchi/\x93"
         "citazione\x94.mp3"},
        {"C:\\Vecchi\\Perch\xc3\xa9\\nuovo.mp3", "/Vecchi/Perch\xe9/nuovo.mp3"}, // a new file there
        {"C:\\Vecchi\\Perch\xc3\xa9", "/Vecchi/Perch\xe9"},
        {"C:\\Vecchi\\d\xc3\xb9o.mp3", "/Vecchi/d\xc3\xb9o.mp3"},     // the UTF-8 name wins
        {"C:\\Vecchi\\D\xc3\x99O.mp3", "/Vecchi/d\xc3\xb9o.mp3"},     // both differ in case: the first by bytes
        {"C:\\Vecchi\\caff\xc3\xa8.mp3", "/Vecchi/caff\xc3\xa8.mp3"}, // nothing there: as given
    };
    const QByteArray home = QFile::encodeName(this->home());
    for (const auto &c : cases) {
        const QString archive = QString::fromUtf8(c.archive);
        EXPECT_EQ(mapping.toHostBytes(archive), home + c.hostBelowHome) << c.archive;
        // The text form reads as the name is shown.
        EXPECT_EQ(mapping.toHost(archive), this->home() + textcodec::decodeLine(c.hostBelowHome)) << c.archive;
    }
}

TEST_F(PathMappingTest, RoundTripsAFoundPath)
{
    const QString archive = QStringLiteral("C:\\Musica\\Brano.mp3");
    EXPECT_EQ(mapping.toArchive(mapping.toHost(archive)), archive);
}

} // namespace
