/*
 * Drives the auto-folder dialog through its widgets, with fakes for the platform and a temporary
 * archive on disk. Each test passes config bytes to open(), which writes them, builds the owner
 * that stands in for the main window and creates the dialog. The test then sets fields, clicks,
 * and reads back widget texts, the dialog's result and the archive's files. cbavvio switches the
 * dialog between a one-time import, which adds a playlist, and an auto-scan form, which stores
 * settings. An answer for the folder chooser has to be given to the fake before the click that
 * opens it.
 */
#include "platform/PathMapping.h"
#include "tests/ui/FakeServices.h"
#include "platform/fake/FakeDialogs.h"
#include "platform/fake/FakeDriveTable.h"
#include "platform/fake/FakeFileSystem.h"
#include "platform/fake/FakeShell.h"
#include "tests/support/TempArchive.h"
#include "ui/frmAutofolderUnit.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// pl1 is taken, so a playlist imported on top of this becomes pl2 and plfile_2.dat. The text ends
// with a blank line so that kAutoScan can be appended as it is.
const QByteArray kBase = "[ESTENSIONI]\r\nest1=*.mp3\r\nest2=*.ogg\r\n\r\n[TITOLI-PLAYLIST]\r\npl1=Uno\r\n\r\n"
                         "[ESCLUDI-PLAYLIST]\r\n\r\n";
// Path and title must agree with the ones open() hands to the owner. Recursion is off, so the
// stored folder counts 2 songs, not 3.
const QByteArray kAutoScan = "[AUTO-FOLDER]\r\nStartFolderScan=1\r\nStartFolderRecurse=0\r\n"
                             "Autofolderpath=C:\\Scaricati\r\nFoldtitle=P2P\r\n\r\n";

// The dialog on fakes over a temporary archive with one playlist; C: is the
// folder "disk", which holds "Scaricati" (two songs and one below) and "Altro".
class AutofolderDialogTest : public ::testing::Test, protected FakeServices {
protected:
    AutofolderDialogTest()
    {
        // List files are written into this folder. ListFileThatCannotBeWrittenKeepsTheDialogOpen
        // removes it again to make that write fail.
        arch.makeFolder(QStringLiteral("data"));
        // c.txt matches neither pattern and must not be counted; d.mp3 lies one level down and is
        // found only with recursion.
        for (const char *name :
             {"Scaricati/a.mp3", "Scaricati/b.ogg", "Scaricati/c.txt", "Scaricati/sotto/d.mp3", "Altro/e.mp3"})
            arch.writeFile(QStringLiteral("disk/") + QLatin1String(name), "");
        drives.setDrives({FakeDriveTable::folderDrive('C', arch.path(QStringLiteral("disk")))});
    }

    // The main window's view of the archive: the stored auto-scan folder, if any.
    TfrmAutofolder &open(const QByteArray &ini)
    {
        arch.writeConfig(ini);
        // The section name in the bytes decides what the owner reports, so a caller only has to
        // append kAutoScan. The values are fixed: a config with another path or title would not
        // match its owner.
        const bool stored = ini.contains("AUTO-FOLDER");
        AutofolderOwner owner{[this] {
            // Counts how often the dialog asks for the patterns.
            ++extensionReads;
            return QStringList{QStringLiteral("*.mp3"), QStringLiteral("*.ogg")};
                              },
                              stored ? QStringLiteral("C:\\Scaricati") : QString(),
                              stored ? QStringLiteral("P2P") : QString()};
        // A second open() in one test would destroy the first dialog and leave the reference it
        // returned dangling.
        form = std::make_unique<TfrmAutofolder>(services(), owner);
        return *form;
    }

    // Declared before form, so it outlives the dialog whose owner callback increments it.
    int extensionReads = 0;
    std::unique_ptr<TfrmAutofolder> form;
};

TEST_F(AutofolderDialogTest, ShowsItsControlsAsLaidOut)
{
    TfrmAutofolder &f = open(kBase);
    EXPECT_EQ(f.windowTitle(), "Importa canzoni da cartella");
    EXPECT_EQ(f.size(), QSize(457 + 16, 314 + 16));
    // Equal minimum and maximum sizes mean the user cannot resize the dialog.
    EXPECT_EQ(f.minimumSize(), f.maximumSize());
    EXPECT_EQ(f.Label1->text(), "Seleziona una cartella contenente le canzoni che vuoi aggiungere al database.");
    EXPECT_EQ(f.Button6->text(), "Sfoglia ...");
    EXPECT_EQ(f.cbrecurse->text(), "Processa anche sottocartelle (ricerca ricorsiva)");
    EXPECT_EQ(f.Label2->text(), "N.canzoni trovate:");
    EXPECT_EQ(f.Label3->text(), "Inserisci un titolo per questa cartella:");
    EXPECT_EQ(f.cbavvio->text(), "Processa sempre questa cartella all'avvio");
    EXPECT_EQ(f.Label4->text().split(u'\n'),
              QStringList({"La cartella selezionata verrà controllata ogni volta all'avvio del programma",
                           "( o alla pressione del pulsante \"Aggiorna\"  ) e le canzoni in essa presente",
                           "verranno aggiunte nel database automaticamente. E' consigiabile attivare",
                           "questa opzione se la cartella selezionata è soggetta ad un frequente traffico",
                           "di file (ad esempio condivisa nelle reti p2p ) ."}));
    EXPECT_EQ(f.cbstat->text(), "Includi cartella nelle statistiche");
    EXPECT_EQ(f.Label5->text(),
              "Includi la cartella selezionata nelle statistiche dell'archivio \n"
              "(opzione automatica per le cartelle in auto-scan)");
    EXPECT_EQ(f.BitBtn2->text(), "Annulla");
    EXPECT_TRUE(f.batt->isDefault());
    EXPECT_TRUE(f.batt->font().bold());
}

TEST_F(AutofolderDialogTest, OpensWithoutAStoredFolderInOneTimeForm)
{
    TfrmAutofolder &f = open(kBase);
    // The patterns are fetched once on opening, even with no folder to count.
    EXPECT_EQ(extensionReads, 1);
    EXPECT_EQ(f.txtautfold->text(), "");
    EXPECT_EQ(f.txtitle->text(), "");
    EXPECT_EQ(f.lnum->text(), "0");
    EXPECT_FALSE(f.cbavvio->isChecked());
    EXPECT_TRUE(f.cbstat->isEnabled());
    EXPECT_TRUE(f.cbstat->isChecked());
    EXPECT_TRUE(f.Label5->isEnabled());
    EXPECT_EQ(f.batt->text(), "Importa");
}

TEST_F(AutofolderDialogTest, OpensWithTheStoredAutoScanFolderInAutoScanForm)
{
    TfrmAutofolder &f = open(kBase + kAutoScan);
    EXPECT_EQ(f.txtautfold->text(), "C:\\Scaricati");
    EXPECT_EQ(f.txtitle->text(), "P2P");
    EXPECT_FALSE(f.cbrecurse->isChecked());
    EXPECT_TRUE(f.cbavvio->isChecked());
    // An auto-scan folder is part of the statistics in any case, so the box is ticked and locked.
    EXPECT_FALSE(f.cbstat->isEnabled());
    EXPECT_TRUE(f.cbstat->isChecked());
    EXPECT_FALSE(f.Label5->isEnabled());
    EXPECT_EQ(f.batt->text(), "Applica");
    // Counted on opening: a.mp3 and b.ogg.
    EXPECT_EQ(f.lnum->text(), "2");

    // Unticking alone brings back the one-time form; no browsing is needed.
    f.cbavvio->setChecked(false);
    EXPECT_TRUE(f.cbstat->isEnabled());
    EXPECT_EQ(f.batt->text(), "Importa");
}

TEST_F(AutofolderDialogTest, TickingRecursionCountsAgain)
{
    TfrmAutofolder &f = open(kBase + kAutoScan);
    f.cbrecurse->setChecked(true);
    // The third song is sotto\d.mp3, found because the toggle starts a new search.
    EXPECT_EQ(f.lnum->text(), "3");
    // The order goes pattern by pattern: the *.mp3 hits, subfolder included, come before the *.ogg
    // one.
    EXPECT_THAT(f.FoundFiles,
                ElementsAre("C:\\Scaricati\\a.mp3", "C:\\Scaricati\\sotto\\d.mp3", "C:\\Scaricati\\b.ogg"));
    // Editing the path by hand does not count again.
    f.txtautfold->setText(QStringLiteral("C:\\Altro"));
    // A new count of C:\Altro would show 1.
    EXPECT_EQ(f.lnum->text(), "3");
}

TEST_F(AutofolderDialogTest, BrowsingSwitchesFormByTheStoredFolder)
{
    TfrmAutofolder &f = open(kBase + kAutoScan);
    dialogs.answerSelectFolder(QStringLiteral("C:\\Altro"));
    f.Button6->click();
    ASSERT_EQ(dialogs.callsOf(FakeDialogs::Kind::SelectFolder).size(), 1);
    EXPECT_EQ(dialogs.callsOf(FakeDialogs::Kind::SelectFolder)[0].text, "C:\\Scaricati"); // start folder
    // The chosen folder is not the stored one, so the dialog falls back to a one-time import and
    // drops the stored title.
    EXPECT_FALSE(f.cbavvio->isChecked());
    EXPECT_EQ(f.txtitle->text(), "");
    EXPECT_EQ(f.txtautfold->text(), "C:\\Altro");
    EXPECT_EQ(f.lnum->text(), "1");

    dialogs.answerSelectFolder(QStringLiteral("C:\\Scaricati"));
    f.Button6->click();
    // Choosing the stored folder again restores the tick and its title.
    EXPECT_TRUE(f.cbavvio->isChecked());
    EXPECT_EQ(f.txtitle->text(), "P2P");
    EXPECT_EQ(f.lnum->text(), "2");

    // A different trailing backslash is another folder; a cancelled chooser changes nothing.
    dialogs.answerSelectFolder(QStringLiteral("C:\\Scaricati\\"));
    f.Button6->click();
    EXPECT_FALSE(f.cbavvio->isChecked());
    // No answer is waiting this time, which the fake treats as a cancelled chooser.
    f.Button6->click();
    EXPECT_EQ(f.txtautfold->text(), "C:\\Scaricati\\");
}

TEST_F(AutofolderDialogTest, OneTimeImportStoresAPlaylistOfTheLastCount)
{
    TfrmAutofolder &f = open(kBase + kAutoScan);
    dialogs.answerSelectFolder(QStringLiteral("C:\\Scaricati"));
    f.Button6->click();
    // Has to come before cbstat is changed, since that box is locked while auto-scan is ticked.
    f.cbavvio->setChecked(false);
    // Typed after browsing, because choosing the stored folder fills in "P2P".
    f.txtitle->setText(QStringLiteral("Una volta"));
    f.cbstat->setChecked(false);
    f.txtautfold->setText(QStringLiteral("C:\\Altro")); // not counted: the last count is stored
    f.batt->click();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(arch.data(QStringLiteral("plfile_2.dat")), "C:\\Scaricati\\a.mp3\r\nC:\\Scaricati\\b.ogg\r\n");
    const std::string config = arch.config().toStdString();
    EXPECT_THAT(config, HasSubstr("pl1=Uno\r\npl2=Una volta\r\n"));
    // With cbstat unticked the new playlist is also listed among the exclusions, under the same
    // key.
    EXPECT_THAT(config, HasSubstr("[ESCLUDI-PLAYLIST]\r\npl2=Una volta\r\n"));
    EXPECT_THAT(config, HasSubstr(kAutoScan.toStdString())); // the auto-scan folder as it was
}

TEST_F(AutofolderDialogTest, ApplyStoresTheAutoScanSettingsAsTyped)
{
    TfrmAutofolder &f = open(kBase);
    // This folder is not on the fake disk: applying stores the path without asking for it to
    // exist.
    f.txtautfold->setText(QStringLiteral("C:\\Manca"));
    f.cbrecurse->setChecked(true);
    f.cbavvio->setChecked(true);
    f.txtitle->setText(QStringLiteral("Nuova"));
    f.batt->click();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_THAT(arch.config().toStdString(),
                HasSubstr("[AUTO-FOLDER]\r\nStartFolderScan=1\r\nStartFolderRecurse=1\r\n"
                          "Autofolderpath=C:\\Manca\r\nFoldtitle=Nuova\r\n"));
    // The auto-scan form saves settings only and makes no playlist.
    EXPECT_FALSE(arch.exists(QStringLiteral("data/plfile_2.dat")));
}

TEST_F(AutofolderDialogTest, EmptyTitleIsAPlainMessageAndNothingIsWritten)
{
    TfrmAutofolder &f = open(kBase + kAutoScan);
    const QByteArray before = arch.config();
    f.txtitle->clear();
    // The first click is made in auto-scan form and the second in one-time form; both must refuse
    // the empty title.
    f.batt->click();
    f.cbavvio->setChecked(false);
    f.batt->click();
    EXPECT_THAT(dialogs.messages(),
                ElementsAre("Devi specificare un titolo per questa cartella.",
                            "Devi specificare un titolo per questa cartella."));
    EXPECT_THAT(dialogs.errors(), IsEmpty());
    EXPECT_EQ(arch.config(), before);
    EXPECT_NE(f.result(), QDialog::Accepted);
}

TEST_F(AutofolderDialogTest, ListFileThatCannotBeWrittenKeepsTheDialogOpen)
{
    TfrmAutofolder &f = open(kBase);
    const QByteArray before = arch.config();
    f.txtitle->setText(QStringLiteral("Vuota"));
    // The title is valid, so the import gets as far as creating the list file, and that fails
    // without its folder.
    QDir(arch.path(QStringLiteral("data"))).removeRecursively();
    f.batt->click();
    ASSERT_EQ(dialogs.errors().size(), 1);
    EXPECT_THAT(dialogs.errors()[0].toStdString(), HasSubstr("Cannot create file"));
    // No pl2 entry may appear for a list that was never written.
    EXPECT_EQ(arch.config(), before);
    EXPECT_NE(f.result(), QDialog::Accepted);
}

TEST_F(AutofolderDialogTest, CancelWritesNothing)
{
    TfrmAutofolder &f = open(kBase + kAutoScan);
    const QByteArray before = arch.config();
    // An edit is pending, so the unchanged config shows that Cancel drops it.
    f.txtitle->setText(QStringLiteral("Altro"));
    f.BitBtn2->click();
    EXPECT_EQ(f.result(), QDialog::Rejected);
    EXPECT_EQ(arch.config(), before);
}

} // namespace
