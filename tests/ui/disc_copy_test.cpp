/*
 * Copies a song from a mounted disc image through the main window, with the real drive table, path
 * mapping and file system and with fake dialogs and shell. The image is built from a folder and
 * mounted first, because the drive table is made afterwards and has to find the mount. The test
 * then follows the user's path: choose the drive, search, select the row, set the folder, copy,
 * and read the copied file on the host.
 */
#include "platform/PathMapping.h"
#include "platform/SystemDriveTable.h"
#include "platform/SystemFileSystem.h"
#include "platform/fake/FakeDialogs.h"
#include "platform/fake/FakeShell.h"
#include "tests/support/DiscImage.h"
#include "tests/support/TempArchive.h"
#include "ui/DriveComboBox.h"
#include "ui/frmMainUnit.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

// End to end on a real disc: an ISO 9660 image mounted with fuseiso is listed
// by the drive selector, the CD collection's song is found by the search and
// copied from the disc into a folder, with the real drive table and file system.
TEST(DiscCopy, ASongIsCopiedFromAMountedDiscImage)
{
    TempArchive arch;
    arch.writeFile(QStringLiteral("content/Musica/Brano uno.mp3"), "la canzone");
    const MountedDiscImage disc(arch.path(QStringLiteral("content")), QStringLiteral("ROCK 1998"),
                                arch.path(QStringLiteral("disc.iso")), arch.path(QStringLiteral("mnt")));
    // Where the image cannot be built or mounted the test is skipped with the reason, so such a
    // machine does not report a failure.
    if (!disc.skipReason().isEmpty())
        GTEST_SKIP() << qPrintable(disc.skipReason());

    arch.writeConfig("[TITOLI-CD]\r\ncd1=Rock 1998\r\n");
    arch.writeData(QStringLiteral("cdfile_1.dat"), "Musica\\Brano uno.mp3\r\n");
    const SystemDriveTable drives;
    const PathMapping mapping(drives);
    SystemFileSystem fileSystem(mapping);
    FakeDialogs dialogs;
    FakeShell shell;
    TfrmMain window(Services{dialogs, shell, fileSystem, drives, mapping, arch.archive()});
    window.show();

    // The letter depends on the machine's other drives, so it is looked up by the mount point. It
    // stays null if no drive matches, which the assertion below catches.
    QChar letter;
    for (const Drive &drive : drives.drives()) {
        if (drive.hostRoot == disc.mountPoint())
            letter = drive.letter.toLower();
    }
    ASSERT_FALSE(letter.isNull()) << "the mounted image is not a drive";
    window.drivel->selectLetter(letter);
    EXPECT_EQ(window.drivel->selectedEntry(), QString(letter) + QStringLiteral(": [rock 1998]"));

    window.txtSearch->setText(QStringLiteral("brano"));
    window.Button5Click();
    ASSERT_EQ(window.lista->model()->rowCount(), 1);
    window.lista->selectRow(0);
    EXPECT_EQ(window.txtcopyfrom->text(), QString(letter) + QStringLiteral(":\\Musica\\Brano uno.mp3"));

    // The window works with drive-letter paths, so the host folder is translated first; an empty
    // result would mean that no drive reaches it. The test does not create the folder, which
    // leaves that to the copy.
    const QString destination = mapping.toArchive(arch.path(QStringLiteral("copie")));
    ASSERT_FALSE(destination.isEmpty());
    window.txtoutfold->setText(destination);
    window.BitBtn1Click();
    EXPECT_EQ(window.lstat->text(), QStringLiteral("Canzone copiata con successo."));
    EXPECT_TRUE(dialogs.calls().isEmpty());
    EXPECT_EQ(arch.file(QStringLiteral("copie/Brano uno.mp3")), "la canzone");
}

} // namespace
