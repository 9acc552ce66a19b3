#include "platform/PathMapping.h"
#include "platform/fake/FakeDriveTable.h"
#include "tests/platform/TempTree.h"

#include <gtest/gtest.h>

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
        {"c:\\Musica\\Brano.mp3", "home/Musica/Brano.mp3"},      // letter without case
        {"C:/Musica/Brano.mp3", "home/Musica/Brano.mp3"},        // forward slashes
        {"C:\\Musica/Brano.mp3", "home/Musica/Brano.mp3"},       // both at once
        {"C:\\Musica\\\\Brano.mp3", "home/Musica/Brano.mp3"},    // doubled separator
        {"C:\\musica\\BRANO.MP3", "home/Musica/Brano.mp3"},      // names differ only in case
        {"C:\\MUSICA\\nuovo.mp3", "home/Musica/nuovo.mp3"},      // a new file in an existing folder
        {"C:\\Altro\\x.mp3", "home/Altro/x.mp3"},                // nothing there: kept as given
        {"C:\\Musica\\..\\Musica\\.\\Brano.mp3", "home/Musica/Brano.mp3"},
        {"C:\\..\\..\\Musica\\Brano.mp3", "home/Musica/Brano.mp3"}, // never above the drive's root
        {"C:\\dup", "home/dup"},                                 // the exact name wins
        {"C:\\DUP", "home/Dup"},                                 // else the first by name
        {"C:", "home"},
        {"C:\\", "home"},
        {"D:\\rock\\A.MP3", "home/media/disc/Rock/a.mp3"},
        {"d:", "home/media/disc"},
        {"E:\\x.mp3", ""},  // no disc in the drive
        {"F:\\x.mp3", ""},  // no such drive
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

TEST_F(PathMappingTest, RoundTripsAFoundPath)
{
    const QString archive = QStringLiteral("C:\\Musica\\Brano.mp3");
    EXPECT_EQ(mapping.toArchive(mapping.toHost(archive)), archive);
}

} // namespace
