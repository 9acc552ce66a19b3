/*
 * Presses the main window's three import buttons on a temporary archive, fake drives and scripted
 * dialogs, then checks the list files, the entries in config.ini, the counts and the status line.
 * The window starts with one playlist and one CD loaded, so the next number of either kind is 2
 * unless a test adds more behind its back. Answers to the dialogs must be queued before the click,
 * because the click runs the whole command; a form shown by the command is worked from a whenShown
 * callback set up beforehand. The text left in lstat shows whether the window reloaded.
 */
#include "importers/DiscImport.h"
#include "importers/PlaylistImport.h"
#include "store/Archive.h"
#include "tests/ui/DialogSupport.h"
#include "tests/ui/MainWindowFixture.h"
#include "ui/DriveComboBox.h"
#include "ui/frmAutofolderUnit.h"
#include "ui/FolderTagRefresh.h"
#include "ui/frmImportfromCDUnit.h"

#include <QApplication>
#include <QPushButton>

#include <gmock/gmock.h>

#include <functional>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Two tests change this text with replace(), looking for est2=*.wma and for the pl1=Estate line;
// if those words change here, the replace finds nothing and the test runs on an unchanged archive.
const QByteArray kArchive = "[ESTENSIONI]\r\nest1=*.mp3\r\nest2=*.wma\r\n[TITOLI-PLAYLIST]\r\npl1=Estate\r\n"
                            "[TITOLI-CD]\r\ncd1=Rock\r\n[TITOLO-FILE]\r\nIsList=0\r\n";

// The three import commands of the main window, on fakes.
class Imports : public MainWindowTest {
protected:
    // The files come before start(), which loads them, and the recorded boxes are cleared after it
    // so that tests count their own only.
    void SetUp() override
    {
        arch.writeConfig(kArchive);
        arch.writeData(QStringLiteral("cdfile_1.dat"), "Musica\\uno.mp3\r\n");
        arch.writeData(QStringLiteral("plfile_1.dat"), "C:\\Estate\\sole.mp3\r\n");
        start();
        dialogs.clear();
    }
};

TEST_F(Imports, ButtonsAreEnabled)
{
    EXPECT_TRUE(window->Button1->isEnabled());
    EXPECT_TRUE(window->Button2->isEnabled());
    EXPECT_TRUE(window->Button3->isEnabled());
}

// ---- Playlist ----

TEST_F(Imports, PlaylistAsksForAFileAndATitleThenReloadsWithoutSearchingAgain)
{
    // The folder named disk is drive C: to the window, so this file is C:\Liste\brani.m3u there.
    arch.writeFile(QStringLiteral("disk/Liste/brani.m3u"), "#EXTM3U\r\n#EXTINF:1,x\r\nC:\\Brani\\nuovo.mp3\r\n");
    search(QStringLiteral("sole"));
    ASSERT_EQ(rows().size(), 1);
    dialogs.answerOpenFile(QStringLiteral("C:\\Liste\\brani.m3u"));
    dialogs.answerInput(QStringLiteral("Brani nuovi"));
    window->Button2->click();

    const QList<FakeDialogs::Call> open = dialogs.callsOf(FakeDialogs::Kind::OpenFile);
    ASSERT_EQ(open.size(), 1);
    ASSERT_EQ(open[0].filters.size(), 2);
    EXPECT_EQ(open[0].filters[0].caption, "Playlist Winamp 2.xx (*.m3u)");
    EXPECT_EQ(open[0].filters[0].pattern, "*.m3u");
    EXPECT_EQ(open[0].filters[1].caption, "Playlist Winamp 3.xx (*.b4s)");
    EXPECT_EQ(open[0].filters[1].pattern, "*.b4s");
    EXPECT_EQ(open[0].defaultText, "*.m3u");
    const QList<FakeDialogs::Call> prompt = dialogs.callsOf(FakeDialogs::Kind::Input);
    ASSERT_EQ(prompt.size(), 1);
    EXPECT_EQ(prompt[0].caption, "Denomina playlist");
    EXPECT_EQ(prompt[0].text, "Inserisci un titolo per identificare questa playlist:");
    EXPECT_EQ(prompt[0].defaultText, "C:\\Liste\\brani.m3u");

    // Of the file's three lines the #EXTINF one is dropped, while #EXTM3U is stored with the song.
    EXPECT_EQ(arch.data(QStringLiteral("plfile_2.dat")), "#EXTM3U\r\nC:\\Brani\\nuovo.mp3\r\n");
    EXPECT_THAT(arch.config().toStdString(), HasSubstr("pl2=Brani nuovi\r\n"));
    EXPECT_EQ(window->PlaylistCount(), 2);
    // Lines are counted: one on the CD, one in Estate and two in the new list, whose #EXTM3U line
    // counts too.
    EXPECT_EQ(window->ncanz->text(), "4");
    EXPECT_EQ(window->lstat->text(), "Aggiornamento statistiche ...");
    EXPECT_EQ(rows().size(), 1); // the results on show stay as they were
    EXPECT_THAT(dialogs.errors(), IsEmpty());
}

// A script imported a playlist while the window was open: the window's
// import takes the number after it, never the one it loaded.
TEST_F(Imports, PlaylistTakesTheNumberAfterTheLastOneOnDiskNotTheOneLoaded)
{
    arch.writeFile(QStringLiteral("disk/a.m3u"), "#EXTM3U\r\nC:\\a.mp3\r\n");
    arch.writeFile(QStringLiteral("disk/b.m3u"), "#EXTM3U\r\nC:\\b.mp3\r\n");
    ASSERT_EQ(window->PlaylistCount(), 1);
    // Goes past the window, straight to the importer, which takes number 2; the window still
    // believes that one playlist exists.
    ASSERT_EQ(importers::importPlaylist(arch.archive(), arch.path(QStringLiteral("disk/a.m3u")),
                                        QStringLiteral("C:\\a.m3u"), QStringLiteral("Dallo script")),
              2);
    dialogs.answerOpenFile(QStringLiteral("C:\\b.m3u"));
    dialogs.answerInput(QStringLiteral("Dalla finestra"));
    window->Button2->click();
    EXPECT_THAT(arch.config().toStdString(), HasSubstr("pl2=Dallo script\r\npl3=Dalla finestra\r\n"));
    EXPECT_EQ(arch.data(QStringLiteral("plfile_2.dat")), "#EXTM3U\r\nC:\\a.mp3\r\n");
    EXPECT_EQ(arch.data(QStringLiteral("plfile_3.dat")), "#EXTM3U\r\nC:\\b.mp3\r\n");
    EXPECT_EQ(window->PlaylistCount(), 3);
}

// Another program in the middle of a change: the window's import waits a
// little, then tells so in an error box and writes nothing.
TEST_F(Imports, AnArchiveBusyElsewhereIsToldAndNothingIsWritten)
{
    arch.writeFile(QStringLiteral("disk/b.m3u"), "#EXTM3U\r\nC:\\b.mp3\r\n");
    const QMap<QString, QByteArray> before = arch.files();
    {
        // Held for the length of the block: the click has to happen while it lives, and its end
        // releases the archive before the files are compared.
        const ArchiveChange elsewhere(arch.archive());
        dialogs.answerOpenFile(QStringLiteral("C:\\b.m3u"));
        dialogs.answerInput(QStringLiteral("Dalla finestra"));
        window->Button2->click();
    }
    ASSERT_EQ(dialogs.errors().size(), 1);
    EXPECT_THAT(dialogs.errors()[0].toStdString(), HasSubstr("occupato da un altro programma"));
    EXPECT_EQ(arch.files(), before);
}

TEST_F(Imports, CancelledPromptTitlesThePlaylistWithItsPath)
{
    // The file: prefix of Playstring is taken off, so C:\a.mp3 is stored, and the upper-case B4S
    // extension is accepted.
    arch.writeFile(QStringLiteral("disk/lista.B4S"), "    <entry Playstring=\"file:C:\\a.mp3\">\r\n");
    dialogs.answerOpenFile(QStringLiteral("C:\\lista.B4S"));
    // No answer to the title prompt is queued, which the fake treats as a cancel.
    window->Button2->click();
    EXPECT_THAT(arch.config().toStdString(), HasSubstr("pl2=C:\\lista.B4S\r\n"));
    EXPECT_EQ(arch.data(QStringLiteral("plfile_2.dat")), "C:\\a.mp3\r\n");
}

TEST_F(Imports, CancelledFileDialogChangesNothing)
{
    const QByteArray before = arch.config();
    window->Button2->click();
    EXPECT_THAT(dialogs.callsOf(FakeDialogs::Kind::Input), IsEmpty());
    EXPECT_EQ(arch.config(), before);
}

TEST_F(Imports, RefusedOrUnreadablePlaylistIsReportedWithNothingWrittenAndNoReload)
{
    const QByteArray before = arch.config();
    // This file lacks the #EXTM3U line and is refused for its format; manca.m3u does not exist and
    // fails on opening.
    arch.writeFile(QStringLiteral("disk/piana.m3u"), "C:\\a.mp3\r\n");
    // A reload would write its own text over this one.
    window->lstat->setText(QStringLiteral("prima"));
    dialogs.answerOpenFile(QStringLiteral("C:\\piana.m3u"));
    window->Button2->click();
    dialogs.answerOpenFile(QStringLiteral("C:\\manca.m3u"));
    window->Button2->click();
    ASSERT_EQ(dialogs.errors().size(), 2);
    EXPECT_EQ(dialogs.errors()[0], "Formato del file *.m3u errato.");
    EXPECT_THAT(dialogs.errors()[1].toStdString(), HasSubstr("Cannot open file"));
    EXPECT_EQ(arch.config(), before);
    EXPECT_FALSE(arch.exists(QStringLiteral("data/plfile_2.dat")));
    EXPECT_EQ(window->lstat->text(), "prima");
}

// ---- CD ----

TEST_F(Imports, CdWithoutAnyDriveReportsAndDoesNotReload)
{
    drives.setDrives({FakeDriveTable::folderDrive('C', arch.path(QStringLiteral("disk")))});
    window->lstat->setText(QStringLiteral("prima"));
    window->Button1->click();
    EXPECT_THAT(dialogs.errors(), ElementsAre(importers::noCdDriveMessage()));
    EXPECT_EQ(window->lstat->text(), "prima");
}

TEST_F(Imports, CdReadsThePatternsImportsAndReloads)
{
    arch.writeFile(QStringLiteral("disc/Album/uno.mp3"), "");
    arch.writeFile(QStringLiteral("disc/due.ogg"), "");
    drives.setDrives({FakeDriveTable::cdDrive('D', arch.path(QStringLiteral("disc")), QStringLiteral("ALBUM"))});
    // The patterns changed since the start: the command reads them again.
    QByteArray config = kArchive;
    arch.writeConfig(config.replace("est2=*.wma", "est2=*.ogg"));
    // Set up before the click, which does not return until the form is closed; BitBtn1 closes it
    // by importing.
    whenShown<TfrmImportfromCD>([](TfrmImportfromCD &form) {
        EXPECT_EQ(form.drive->driveLetter(), u'd');
        form.Button1->click();
        form.txtCDtitle->setText(QStringLiteral("Album"));
        form.BitBtn1->click();
    });
    window->Button1->click();
    // due.ogg is found through the pattern just written, and stands last because *.ogg is the
    // second pattern.
    EXPECT_EQ(arch.data(QStringLiteral("cdfile_2.dat")), "Album\\uno.mp3\r\ndue.ogg\r\n");
    EXPECT_EQ(window->CdCount(), 2);
    EXPECT_EQ(window->ncanz->text(), "4");
    EXPECT_EQ(window->lstat->text(), "Elenco canzoni aggiornato.");
}

// ---- Folder ----

TEST_F(Imports, FolderDialogGetsTheCurrentCountsAndTheWindowReloadsAfterIt)
{
    arch.writeFile(QStringLiteral("disk/Cartella/a.mp3"), "");
    // A playlist added behind the window's back: the command reads the options first.
    arch.writeConfig(QByteArray(kArchive).replace("pl1=Estate\r\n", "pl1=Estate\r\npl2=Altra\r\n"));
    // The list may be empty but must exist, as a listed file that is missing stops the load.
    arch.writeData(QStringLiteral("plfile_2.dat"), "");
    dialogs.answerSelectFolder(QStringLiteral("C:\\Cartella"));
    // Button6 takes the folder from the queued answer, so it goes before batt, which imports it
    // under the title.
    whenShown<TfrmAutofolder>([](TfrmAutofolder &form) {
        form.Button6->click();
        form.txtitle->setText(QStringLiteral("Cartella"));
        form.batt->click();
    });
    window->Button3->click();
    // Songs of a folder keep their full path, unlike those of a CD; the number is 3 because the
    // playlist added meanwhile holds 2.
    EXPECT_EQ(arch.data(QStringLiteral("plfile_3.dat")), "C:\\Cartella\\a.mp3\r\n");
    EXPECT_THAT(arch.config().toStdString(), HasSubstr("pl3=Cartella\r\n"));
    EXPECT_EQ(window->PlaylistCount(), 3);
    EXPECT_EQ(window->lstat->text(), "Elenco canzoni aggiornato.");
}

TEST_F(Imports, PlaylistSongsOnThisMachineGetTheirTags)
{
    arch.writeFile(QStringLiteral("disk/Liste/brani.m3u"), "#EXTM3U\r\nC:\\Brani\\nuovo.mp3\r\n");
    SongTags tags;
    tags.title = QStringLiteral("Nuovo");
    // The song itself is not created: the fake reader answers for the host path that
    // C:\Brani\nuovo.mp3 stands for.
    tagReader.setTags(arch.path(QStringLiteral("disk/Brani/nuovo.mp3")).toUtf8(), tags);
    dialogs.answerOpenFile(QStringLiteral("C:\\Liste\\brani.m3u"));
    dialogs.answerInput(QStringLiteral("Brani"));
    window->Button2->click();
    // The first line is left out. Then comes one line for each line of the list: an empty one for
    // #EXTM3U, then the song with its title in the second tab-separated field. The last empty item
    // is what split() gives after the final line end.
    EXPECT_EQ(arch.file(QStringLiteral("tags/plfile_2.tags")).split('\n').mid(1),
              QList<QByteArray>({"", "\tNuovo\t\t\t\t\t\t", ""}));
    window->searchTags->setChecked(true);
    search(QStringLiteral("nuovo"));
    EXPECT_EQ(rows().size(), 1);
}

// The auto-scan folder's tags are checked beside the window after each load:
// the first time every song is read, then only what changed.
TEST_F(Imports, AutoScanFolderTagsAreReadBesideTheWindowOnlyWhenTheirFilesChanged)
{
    arch.writeConfig(kArchive
                     + "[AUTO-FOLDER]\r\nStartFolderScan=1\r\nAutofolderpath=C:\\Scaricati\r\n"
                       "Foldtitle=Download\r\n");
    arch.writeFile(QStringLiteral("disk/Scaricati/a.mp3"), "");
    const QByteArray a = arch.path(QStringLiteral("disk/Scaricati/a.mp3")).toUtf8();
    SongTags tags;
    tags.artist = QStringLiteral("Vasco");
    tagReader.setTags(a, tags);
    tagReader.reads.clear();
    window->reload->click();
    // The tags are read beside the window, so a check without this wait could run before the
    // reading ends.
    window->folderTags().wait();
    QApplication::processEvents(); // counts posted while it read arrive after its end, and are dropped
    EXPECT_EQ(tagReader.reads, QList<QByteArray>{a});
    EXPECT_EQ(window->lstat->text(), "Tag della cartella aggiornati: 1 canzoni lette.");
    EXPECT_EQ(window->catalogue().tags(0).artist, "Vasco");
    EXPECT_TRUE(arch.exists(QStringLiteral("tags/autfold.seen")));

    window->reload->click();
    window->folderTags().wait();
    EXPECT_EQ(tagReader.reads.size(), 1); // unchanged: not read again
    // The folder was made just before the first scan: too close to it to be
    // trusted, it is read again.
    EXPECT_EQ(window->lstat->text(), "Elenco canzoni aggiornato. Cartelle rilette: 1 su 1.");
    EXPECT_EQ(window->Panel1->toolTip(), window->lstat->text()); // the line is narrow
    EXPECT_EQ(window->catalogue().tags(0).artist, "Vasco"); // from the tag file, at the load

    // A new stamp is what makes the song be read again; changed tags alone would go unnoticed, as
    // seeing them takes a read.
    tagReader.setStamp(a, FileStamp{7, 7});
    tags.artist = QStringLiteral("Mina");
    tagReader.setTags(a, tags);
    window->reload->click();
    window->folderTags().wait();
    EXPECT_EQ(tagReader.reads.size(), 2);
    EXPECT_EQ(window->catalogue().tags(0).artist, "Mina");
}

TEST_F(Imports, FolderDialogClosedStillReloads)
{
    // BitBtn2 closes the form without importing. The reload still follows, so the status text set
    // below is replaced.
    whenShown<TfrmAutofolder>([](TfrmAutofolder &form) { form.BitBtn2->click(); });
    window->lstat->setText(QStringLiteral("prima"));
    window->Button3->click();
    EXPECT_EQ(window->lstat->text(), "Elenco canzoni aggiornato.");
}

} // namespace
