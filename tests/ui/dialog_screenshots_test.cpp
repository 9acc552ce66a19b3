// Pictures of the import dialogs for the documentation, taken when
// VERLINDO_SCREENSHOTS names a folder:
//
//   VERLINDO_SCREENSHOTS=docs build-tests/tests/ui_dialog_screenshots_test
//
// Otherwise the test is skipped.

#include "platform/PathMapping.h"
#include "platform/fake/FakeDialogs.h"
#include "platform/fake/FakeDriveTable.h"
#include "platform/fake/FakeFileSystem.h"
#include "platform/fake/FakeShell.h"
#include "tests/support/TempArchive.h"
#include "ui/DriveComboBox.h"
#include "ui/frmAutofolderUnit.h"
#include "ui/frmImportfromCDUnit.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFontDatabase>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Events are processed between showing and grabbing, so that the form is laid out and painted
// before its picture is taken. A failed assertion leaves just this function, so the caller goes on
// with its next picture.
void save(QWidget &form, const QString &folder, const QString &name)
{
    form.show();
    QApplication::processEvents();
    ASSERT_TRUE(form.grab().save(QDir(folder).filePath(name))) << qPrintable(name);
}

TEST(DialogScreenshots, ImportDialogs)
{
    const QString folder = qEnvironmentVariable("VERLINDO_SCREENSHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "VERLINDO_SCREENSHOTS names no folder";
    // The result of loading the font is not looked at: where the file is absent the pictures are
    // still taken, in whatever font Qt chooses instead.
    if (!QFontDatabase::families().contains(QStringLiteral("Tahoma")))
        QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/wine/fonts/tahoma.ttf"));

    TempArchive arch;
    arch.makeFolder(QStringLiteral("data"));
    // The number is padded to two digits, so the third file is "03 - Brano.mp3".
    for (int i = 1; i <= 12; ++i)
        arch.writeFile(QStringLiteral("disc/Album/%1 - Brano.mp3").arg(i, 2, 10, QLatin1Char('0')), "");
    for (int i = 1; i <= 7; ++i)
        arch.writeFile(QStringLiteral("home/Musica/Scaricati/brano %1.mp3").arg(i), "");
    arch.writeConfig("[AUTO-FOLDER]\r\nStartFolderScan=1\r\nStartFolderRecurse=1\r\n"
                     "Autofolderpath=C:\\Musica\\Scaricati\r\nFoldtitle=Scaricati dalla rete\r\n");
    FakeDialogs dialogs;
    FakeShell shell;
    FakeFileSystem fs;
    // Drive C is the host folder "home", so "C:\Musica\Scaricati" in the config leads to the seven
    // files written above. Drive D shows the twelve files under "disc".
    FakeDriveTable drives({FakeDriveTable::folderDrive('C', arch.path(QStringLiteral("home"))),
                           FakeDriveTable::cdDrive('D', arch.path(QStringLiteral("disc")), QStringLiteral("MUSICA"))});
    const PathMapping mapping(drives);
    const Services services{dialogs, shell, fs, drives, mapping, arch.paths()};
    const QStringList patterns{QStringLiteral("*.mp3"), QStringLiteral("*.wma"), QStringLiteral("*.ogg")};

    TfrmImportfromCD cd(services, patterns, 0);
    // The form is never shown before this point, so its show handler is called by hand ahead of
    // the button that depends on the drive.
    cd.FormShow();
    cd.Button1Click();
    cd.txtCDtitle->setText(QStringLiteral("Raccolta estate"));
    save(cd, folder, QStringLiteral("import-cd.png"));

    TfrmAutofolder autoScan(services, {[&] { return patterns; }, 0, QStringLiteral("C:\\Musica\\Scaricati"),
                                       QStringLiteral("Scaricati dalla rete")});
    save(autoScan, folder, QStringLiteral("import-folder-auto.png"));

    // The answer has to be queued before Button6Click, which asks for the folder at once.
    dialogs.answerSelectFolder(QStringLiteral("C:\\Musica"));
    TfrmAutofolder once(services, {[&] { return patterns; }, 0, QStringLiteral("C:\\Musica\\Scaricati"),
                                   QStringLiteral("Scaricati dalla rete")});
    once.Button6Click();
    once.txtitle->setText(QStringLiteral("La mia musica"));
    once.cbstat->setChecked(false);
    save(once, folder, QStringLiteral("import-folder.png"));
}

} // namespace
