/*
 * Puts the main window through copying and playing songs on fake drives, files, shell and dialogs.
 * A test writes the archive, starts the window, selects a row or types into the source and folder
 * fields, then calls a click handler and reads the status line, the recorded dialogs and the fake
 * file system. The drive selector, the two path fields and the two default boxes react to each
 * other, so the order of edits within a test matters. The last tests click the apply buttons and
 * compare the whole config text.
 */
#include "store/ArchiveSetup.h"
#include "tests/ui/MainWindowFixture.h"
#include "ui/DriveComboBox.h"

#include <QToolButton>

#include <gmock/gmock.h>

namespace {

using Kind = FakeDialogs::Kind;

// An archive with one CD song, one song with a full path, and copy options.
class Copy : public MainWindowTest {
protected:
    // The archive is written before the window starts, so that its load finds both songs. The
    // closing search for ".mp3" matches both of them: row 0 is the CD song, row 1 the playlist
    // song. The options text goes after the last section, so it has to open a section of its own.
    void start(const QByteArray &options = {})
    {
        arch.writeConfig("[ESTENSIONI]\r\nest1=*.mp3\r\n[TITOLI-CD]\r\ncd1=Rock\r\n[TITOLI-PLAYLIST]\r\npl1=Lista\r\n"
                         + options);
        arch.writeData(QStringLiteral("cdfile_1.dat"), "Musica\\brano.mp3\r\n");
        arch.writeData(QStringLiteral("plfile_1.dat"), "C:\\Musica\\altro.mp3\r\n");
        MainWindowTest::start();
        search(QStringLiteral(".mp3"));
    }

    void select(int row) { window->lista->selectRow(row); }
};

TEST_F(Copy, TheSourcePathOfACdSongFollowsTheChosenDrive)
{
    start();
    EXPECT_EQ(window->drivel->selectedEntry(), QStringLiteral("d: [musica]"));
    EXPECT_EQ(window->drivel->itemText(1), QStringLiteral("e: []"));
    // The CD list holds "Musica\brano.mp3" without a drive, and the letter chosen in the selector
    // is put before it: with d chosen the path becomes "d:\Musica\brano.mp3".
    select(0);
    EXPECT_EQ(window->SelectedSongPath, QStringLiteral("d:\\Musica\\brano.mp3"));
    EXPECT_EQ(window->txtcopyfrom->text(), QStringLiteral("d:\\Musica\\brano.mp3"));

    // The letter is given in upper case although the entries are shown in lower case, so
    // selectLetter has to match without regard to case.
    window->drivel->selectLetter(QLatin1Char('E'));
    EXPECT_EQ(window->txtcopyfrom->text(), QStringLiteral("e:\\Musica\\brano.mp3"));
    // The song selected before the change keeps its path for playing.
    EXPECT_EQ(window->SelectedSongPath, QStringLiteral("d:\\Musica\\brano.mp3"));

    select(1);
    // A playlist song brings its own full path, so neither the selection nor a later drive change
    // touches its letter.
    EXPECT_EQ(window->txtcopyfrom->text(), QStringLiteral("C:\\Musica\\altro.mp3"));
    window->drivel->selectLetter(QLatin1Char('d'));
    EXPECT_EQ(window->txtcopyfrom->text(), QStringLiteral("C:\\Musica\\altro.mp3"));
}

TEST_F(Copy, ANewSearchWithFewerRowsForgetsTheOldSelectionSafely)
{
    start();
    select(1);
    // Row 1 was selected and the new result has one row, so the old row number no longer exists.
    // The source field keeps the path it had until another row is selected.
    search(QStringLiteral("brano"));
    EXPECT_EQ(window->txtcopyfrom->text(), QStringLiteral("C:\\Musica\\altro.mp3"));
    select(0);
    EXPECT_EQ(window->txtcopyfrom->text(), QStringLiteral("d:\\Musica\\brano.mp3"));
    search(QStringLiteral("nessuna"));
    // Reloading with an empty result has no row to take a path from, and the source field must
    // still keep its text.
    window->reloadClick();
    EXPECT_EQ(window->txtcopyfrom->text(), QStringLiteral("d:\\Musica\\brano.mp3"));
}

TEST_F(Copy, ADriveChangeRetargetsOnlyAPathThatStartsWithADriveLetterOfTheSelector)
{
    start();
    struct Case {
        QString typed;
        QChar drive;
        QString expected;
    };
    // The change looks at the start of the path and compares case: "d:\a.mp3" becomes "e:\a.mp3",
    // but in "c:\d.mp3" the d of the file name is left alone, since the path starts with a letter
    // the selector does not offer. An empty field stays empty.
    const Case cases[] = {
        {QStringLiteral("d:\\a.mp3"), QLatin1Char('e'), QStringLiteral("e:\\a.mp3")},
        {QStringLiteral("D:\\a.mp3"), QLatin1Char('e'),
         QStringLiteral("D:\\a.mp3")}, // the selector's letters are lower case
        {QStringLiteral("c:\\d.mp3"), QLatin1Char('e'), QStringLiteral("c:\\d.mp3")},
        {QString(), QLatin1Char('e'), QString()},
    };
    for (const Case &k : cases) {
        // Each case goes back to d first, so that choosing e is a real change. The text is typed
        // after that step, because otherwise the step itself could rewrite it.
        window->drivel->selectLetter(QLatin1Char('d'));
        window->txtcopyfrom->setText(k.typed);
        window->drivel->selectLetter(k.drive);
        EXPECT_EQ(window->txtcopyfrom->text(), k.expected) << k.typed.toStdString();
    }
}

TEST_F(Copy, TheDefaultDriveBoxFollowsTheDriveAndTheStoredOptionsSelectIt)
{
    start("[OPZIONI]\r\nCopyFromCDdefault=1\r\nCopyFromCdDrive=e\r\n");
    EXPECT_EQ(window->drivel->selectedEntry(), QStringLiteral("e: []"));
    // The box tells whether the chosen drive is the stored default. It is ticked while the
    // selector shows the stored e and loses its tick as soon as d is chosen.
    EXPECT_TRUE(window->cfcd->isChecked());
    window->drivel->selectLetter(QLatin1Char('d'));
    EXPECT_FALSE(window->cfcd->isChecked());
    window->drivel->selectLetter(QLatin1Char('x')); // no such drive: the first one
    EXPECT_EQ(window->drivel->selectedEntry(), QStringLiteral("d: [musica]"));
}

TEST_F(Copy, DoubleClickPlaysAnExistingSongAndIgnoresAMissingOne)
{
    start();
    select(0);
    window->listaDblClick(); // the disc is not in the drive
    EXPECT_TRUE(shell.opened.isEmpty());
    // The file appears without a new selection, so the second double click succeeds only if the
    // handler looks for the file at each click.
    fs.addFile(QStringLiteral("d:\\Musica\\brano.mp3"));
    window->listaDblClick();
    EXPECT_EQ(shell.opened, QStringList{QStringLiteral("d:\\Musica\\brano.mp3")});
    EXPECT_EQ(window->lstat->text(), QStringLiteral("Riproduzione file ..."));
}

TEST_F(Copy, Outcomes)
{
    start();
    struct Case {
        const char *name;
        QString source;
        QString folder;
        // Run after the file system has been emptied, so what it adds is the whole disk of that
        // case.
        std::function<void()> prepare;
        QString status;
        QStringList errors;
        QString copied; // a file that must exist afterwards
    };
    // "C:\Nuova" is one missing folder under the root and gets created, while "C:\Manca\Sotto"
    // lacks its parent too and is refused. That case has no source file either, yet the folder
    // error is the one expected, so the folder must be dealt with before the source is read.
    const Case cases[] =
        {
            {"copied",
             QStringLiteral("C:\\Musica\\altro.mp3"),
             QStringLiteral("C:\\Copie"),
             [this] {
        fs.addFile(QStringLiteral("C:\\Musica\\altro.mp3"), "nuovo");
        fs.addFolder(QStringLiteral("C:\\Copie"));
             },
             QStringLiteral("Canzone copiata con successo."),
             {},
             QStringLiteral("C:\\Copie\\altro.mp3")},
            {"folder created",
             QStringLiteral("C:\\Musica\\altro.mp3"),
             QStringLiteral("C:\\Nuova\\"),
             [this] { fs.addFile(QStringLiteral("C:\\Musica\\altro.mp3"), "nuovo"); },
             QStringLiteral("Canzone copiata con successo."),
             {},
             QStringLiteral("C:\\Nuova\\altro.mp3")},
            {"forward slashes",
             QStringLiteral("C:/Musica/altro.mp3"),
             QStringLiteral("C:/Copie"),
             [this] {
        // The fake disk holds the backslash form while the fields are typed with forward slashes,
        // so the case passes only if both spellings lead to the same file.
        fs.addFile(QStringLiteral("C:\\Musica\\altro.mp3"), "nuovo");
        fs.addFolder(QStringLiteral("C:\\Copie"));
             },
             QStringLiteral("Canzone copiata con successo."),
             {},
             QStringLiteral("C:\\Copie\\altro.mp3")},
               {"folder not creatable",
                QStringLiteral("C:\\Musica\\altro.mp3"),
                QStringLiteral("C:\\Manca\\Sotto"),
                [] {},
                QStringLiteral("Errore nella creazione della cartella."),
                {QStringLiteral("Non è stato possibile creare la cartella C:\\Manca\\Sotto . Copia interrotta.")},
                QString()},
               {"source missing",
                QStringLiteral("d:\\Musica\\brano.mp3"),
                QStringLiteral("C:\\Copie"),
                [this] { fs.addFolder(QStringLiteral("C:\\Copie")); },
                QStringLiteral("Errore nella copia del file."),
                {QStringLiteral("Errore nella copia del file")},
                QString()},
               };
    for (const Case &k : cases) {
        // An empty disk and an empty dialog record for each case keep the files and errors of the
        // one before from satisfying its checks. The window itself lives on through all the cases.
        fs = FakeFileSystem();
        dialogs.clear();
        k.prepare();
        window->txtcopyfrom->setText(k.source);
        window->txtoutfold->setText(k.folder);
        window->BitBtn1Click();
        EXPECT_EQ(window->lstat->text(), k.status) << k.name;
        EXPECT_EQ(dialogs.errors(), k.errors) << k.name;
        // The failing cases leave the name empty because they have no copy to look at.
        if (!k.copied.isEmpty()) {
            EXPECT_EQ(fs.contents(k.copied), "nuovo") << k.name;
        }
    }
    // None of the cases ticks the box for playing after the copy, so the shell must not have been
    // asked for anything.
    EXPECT_TRUE(shell.opened.isEmpty());
}

TEST_F(Copy, AFileAlreadyThereIsKeptAndPlayedWhenAsked)
{
    start();
    fs.addFile(QStringLiteral("C:\\Musica\\altro.mp3"), "nuovo");
    // The two contents differ so that the test can tell a kept file from an overwritten one:
    // "vecchio" must still be there after the click.
    fs.addFile(QStringLiteral("C:\\Copie\\altro.mp3"), "vecchio");
    window->txtcopyfrom->setText(QStringLiteral("C:\\Musica\\altro.mp3"));
    window->txtoutfold->setText(QStringLiteral("C:\\Copie"));
    window->cbplayafter->setChecked(true);
    window->BitBtn1Click();
    EXPECT_EQ(fs.contents(QStringLiteral("C:\\Copie\\altro.mp3")), "vecchio");
    EXPECT_EQ(window->lstat->text(), QStringLiteral("Canzone copiata ora in riproduzione ..."));
    EXPECT_EQ(shell.opened, QStringList{QStringLiteral("C:\\Copie\\altro.mp3")});
}

TEST_F(Copy, MissingSourceOrFolderIsToldInAPlainMessage)
{
    start();
    window->txtcopyfrom->clear();
    // The source is checked first and the click ends there. The second click has a source and gets
    // as far as the empty folder, so two clicks give two messages, one each.
    window->BitBtn1Click();
    window->txtcopyfrom->setText(QStringLiteral("C:\\a.mp3"));
    window->txtoutfold->clear();
    window->BitBtn1Click();
    EXPECT_EQ(dialogs.messages(),
              (QStringList{QStringLiteral("Devi selezionare una canzone da copiare."),
                           QStringLiteral("Devi selezionare una cartella dove copiare la canzone.")}));
}

TEST_F(Copy, TheDefaultFolderBoxFollowsTheFolderText)
{
    fs.addFolder(QStringLiteral("C:\\Copie"));
    start("[OPZIONI]\r\nCopyToDefault=1\r\nCopyToFolder=C:\\Copie\r\n");
    EXPECT_EQ(window->txtoutfold->text(), QStringLiteral("C:\\Copie"));
    EXPECT_TRUE(window->ctodef->isChecked());
    // The box is worked out from the text on each change: "C:\Copia" differs from the stored
    // "C:\Copie" and clears it, and typing the stored folder again ticks it without a click.
    window->txtoutfold->setText(QStringLiteral("C:\\Copia"));
    EXPECT_FALSE(window->ctodef->isChecked());
    window->txtoutfold->setText(QStringLiteral("C:\\Copie"));
    EXPECT_TRUE(window->ctodef->isChecked());

    // One answer is queued, for one call of the dialog. The second Button6Click further down finds
    // none left, which counts as cancelling and must leave the folder as it is.
    dialogs.answerSelectFolder(QStringLiteral("C:\\Altrove"));
    window->Button6Click();
    ASSERT_EQ(dialogs.callsOf(Kind::SelectFolder).size(), 1);
    EXPECT_EQ(dialogs.callsOf(Kind::SelectFolder)[0].caption,
              QStringLiteral("Seleziona una cartella dove copiare le canzoni:"));
    // The dialog is handed the folder now in the field as its starting point.
    EXPECT_EQ(dialogs.callsOf(Kind::SelectFolder)[0].text, QStringLiteral("C:\\Copie"));
    EXPECT_EQ(window->txtoutfold->text(), QStringLiteral("C:\\Altrove"));
    EXPECT_FALSE(window->ctodef->isChecked());
    window->Button6Click(); // cancelled
    EXPECT_EQ(window->txtoutfold->text(), QStringLiteral("C:\\Altrove"));
}

// The first-run config as it reads after a write: the sections keep their order and each is
// followed by a blank line. A section that was not there before is added after this text.
const QByteArray kFirstRunAfterCommit =
    "[ESTENSIONI]\r\nest1=*.mp3\r\nest2=*.wma\r\nest3=*.ogg\r\n\r\n[TITOLI-PLAYLIST]\r\n\r\n[TITOLI-CD]\r\n\r\n"
    "[TITOLO-FILE]\r\nIsList=0\r\n\r\n[ESCLUDI-CD]\r\n\r\n[ESCLUDI-PLAYLIST]\r\n\r\n";

class ApplyButtons : public MainWindowTest {};

TEST_F(ApplyButtons, DriveOptionsOnTheFirstRunFile)
{
    MainWindowTest::start();
    window->drivel->selectLetter(QLatin1Char('e'));
    window->cfcd->setChecked(true); // checking the box alone stores nothing
    EXPECT_EQ(arch.config(), archive::firstRunConfig());
    window->SpeedButton1->click();
    EXPECT_EQ(arch.config(), kFirstRunAfterCommit + "[OPZIONI]\r\nCopyFromCDdefault=1\r\nCopyFromCdDrive=e\r\n\r\n");
}

TEST_F(ApplyButtons, FolderOptionsKeepTheStoredFolderWhenTheBoxIsCleared)
{
    fs.addFolder(QStringLiteral("C:\\Copie"));
    arch.writeConfig("[OPZIONI]\r\nCopyToDefault=1\r\nCopyToFolder=C:\\Copie\r\n");
    MainWindowTest::start();
    // Typing another folder already clears the box, so the first click stores the 0 but leaves
    // CopyToFolder at "C:\Copie". Only with the box ticked again does the second click store
    // "C:\Altra".
    window->txtoutfold->setText(QStringLiteral("C:\\Altra"));
    window->SpeedButton2->click();
    EXPECT_EQ(arch.config(), "[OPZIONI]\r\nCopyToDefault=0\r\nCopyToFolder=C:\\Copie\r\n\r\n");

    window->ctodef->setChecked(true);
    window->SpeedButton2->click();
    EXPECT_EQ(arch.config(), "[OPZIONI]\r\nCopyToDefault=1\r\nCopyToFolder=C:\\Altra\r\n\r\n");
    EXPECT_EQ(window->DefaultCopyFolder, QStringLiteral("C:\\Altra"));
}

TEST_F(ApplyButtons, WithoutACdDriveTheStoredDriveStays)
{
    // With drive C alone the selector has no CD letter to offer. A CD song's path then stays
    // relative, and applying the options has no letter to put in place of the stored f.
    drives.setDrives({FakeDriveTable::folderDrive('C', arch.path(QStringLiteral("disk")))});
    arch.writeConfig("[OPZIONI]\r\nCopyFromCdDrive=f\r\n");
    arch.writeData(QStringLiteral("cdfile_1.dat"), "");
    MainWindowTest::start();
    EXPECT_EQ(window->sourcePath(QStringLiteral("Musica\\a.mp3")), QStringLiteral("Musica\\a.mp3"));
    window->cfcd->setChecked(true);
    window->SpeedButton1Click();
    // Keys already in the section keep their place, and the new one is added after them.
    EXPECT_EQ(arch.config(), "[OPZIONI]\r\nCopyFromCdDrive=f\r\nCopyFromCDdefault=1\r\n\r\n");
}

} // namespace
