/*
 * Makes a folder into a disc image, mounts it, finds the mount in the real drive table by its host
 * path, and scans it by drive letter through PathMapping and FileFinder.
 */
#include "platform/FindFile.h"
#include "platform/PathMapping.h"
#include "platform/SystemDriveTable.h"
#include "tests/platform/TempTree.h"
#include "tests/support/DiscImage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;

namespace {

// A disc image mounted with fuseiso is a CD-ROM drive with its volume label,
// and the finder reaches its songs through the drive's letter.
TEST(DiscImage, MountedImageIsACdRomDriveTheFinderCanScan)
{
    // Declared before the disc and so destroyed after it: the image and its mount point lie inside
    // this folder.
    TempTree tree;
    tree.writeFile(QStringLiteral("content/Musica/Brano uno.mp3"), "song");
    tree.writeFile(QStringLiteral("content/leggimi.txt"), "text");
    const MountedDiscImage disc(tree.path(QStringLiteral("content")), QStringLiteral("MUSICA"),
                                tree.path(QStringLiteral("disc.iso")), tree.path(QStringLiteral("mnt")));
    if (!disc.skipReason().isEmpty())
        GTEST_SKIP() << qPrintable(disc.skipReason());
    const QString mountPoint = disc.mountPoint();

    const SystemDriveTable drives;
    Drive found;
    for (const Drive &drive : drives.drives()) {
        if (drive.hostRoot == mountPoint)
            found = drive;
    }
    // The letter is still null when no drive had the mount point as its host root.
    ASSERT_FALSE(found.letter.isNull()) << "the mounted image is not in the drive table";
    EXPECT_TRUE(found.cdRom);
    EXPECT_EQ(found.label, "MUSICA");
    EXPECT_GE(found.letter, u'D');
    EXPECT_LE(found.letter, u'Y');

    const PathMapping mapping(drives);
    FileFinder finder(mapping);
    const QString root = found.letter.toLower() + QStringLiteral(":\\");
    finder.directory = root;
    finder.filter = QStringLiteral("*.mp3");
    finder.recurse = true;
    finder.execute();
    EXPECT_THAT(finder.files, ElementsAre(root + QStringLiteral("Musica\\Brano uno.mp3")));
}

} // namespace
