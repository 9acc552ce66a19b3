/*
 * Clicks through the CD import dialog on fake drives, dialogs and tag reader, over an archive in a
 * temporary folder. The usual path is to open the form, select a drive, press Button1 so that the
 * scan fills FoundFiles, type a title and press BitBtn1, which stores what that scan left. The
 * outcome is then read from the dialog's result, the boxes the fakes recorded and the files in the
 * archive. The archive starts with two CDs, so an import that succeeds appears as cd3 and
 * cdfile_3.dat.
 */
#include "importers/DiscImport.h"
#include "tests/ui/FakeServices.h"
#include "platform/PathMapping.h"
#include "platform/fake/FakeDialogs.h"
#include "platform/fake/FakeDriveTable.h"
#include "platform/fake/FakeFileSystem.h"
#include "platform/fake/FakeShell.h"
#include "tests/support/TempArchive.h"
#include "ui/DriveComboBox.h"
#include "ui/frmImportfromCDUnit.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gmock/gmock.h>
#include "store/TagFile.h"

#include <QFile>

#include <gtest/gtest.h>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// The dialog on fakes over a temporary archive with two CDs: D: is a drive
// without a disc, E: holds the folder "disc".
class ImportCdDialogTest : public ::testing::Test, protected FakeServices {
protected:
    ImportCdDialogTest()
    {
        arch.writeConfig("[ESTENSIONI]\r\nest1=*.mp3\r\n\r\n[TITOLI-CD]\r\ncd1=Uno\r\ncd2=Due\r\n\r\n[ESCLUDI-CD]\r\n");
        arch.makeFolder(QStringLiteral("data"));
        // Two folders, two extensions and one upper-case extension: enough to see the order of the
        // scan and that its patterns ignore case.
        for (const char *name : {"a.mp3", "b.wma", "Musica/c.mp3", "Musica/d.MP3"})
            arch.writeFile(QStringLiteral("disc/") + QLatin1String(name), "");
        drives.setDrives({FakeDriveTable::cdDrive('D', QString(), QString()),
                          FakeDriveTable::cdDrive('E', arch.path(QStringLiteral("disc")), QStringLiteral("MUSICA"))});
    }

    // Makes a new form on the fakes as they stand now and destroys the one before it, so a
    // reference from an earlier call is no longer valid after the next one.
    TfrmImportfromCD &open(const QStringList &patterns = {QStringLiteral("*.mp3"), QStringLiteral("*.wma")})
    {
        form = std::make_unique<TfrmImportfromCD>(services(), patterns);
        return *form;
    }

    // Opens the dialog on drive E: and scans it.
    TfrmImportfromCD &scanned()
    {
        TfrmImportfromCD &f = open();
        // FormShow goes first because it puts the selection back on the first drive; called after
        // selectLetter it would leave d: chosen and the scan would find nothing.
        EXPECT_TRUE(f.FormShow());
        f.drive->selectLetter(u'e');
        f.Button1->click();
        return f;
    }

    std::unique_ptr<TfrmImportfromCD> form;
};

TEST_F(ImportCdDialogTest, ShowsItsControlsAsLaidOut)
{
    TfrmImportfromCD &f = open();
    EXPECT_EQ(f.windowTitle(), "Importa canzoni da CD");
    EXPECT_EQ(f.GroupBox1->title(), "Importa da CD:");
    EXPECT_EQ(f.Label1->text(), "Inserisci il CD nel lettore (NON CD AUDIO) , seleziona il drive, clicca sul");
    EXPECT_EQ(f.Label2->text(), "pulsante \"Aggiorna\",  imposta il titolo e clicca su \"Importa\".");
    EXPECT_EQ(f.Button1->text(), "Aggiorna ...");
    EXPECT_EQ(f.Label3->text(), "N. di canzoni:");
    EXPECT_EQ(f.lnum->text(), "0");
    EXPECT_EQ(f.Label4->text(), "Imposta un titolo per questo CD:");
    EXPECT_EQ(f.txtCDtitle->maxLength(), 255);
    EXPECT_EQ(f.cbstat->text(), "Includi nelle statistiche");
    EXPECT_TRUE(f.cbstat->isChecked());
    EXPECT_EQ(f.BitBtn2->text(), "&Annulla");
    EXPECT_EQ(f.BitBtn1->text(), "&Importa");
    EXPECT_TRUE(f.BitBtn1->isDefault());
    EXPECT_TRUE(f.BitBtn1->font().bold());
    EXPECT_EQ(f.minimumSize(), f.maximumSize()); // fixed size
    // The CD drives only, as the main window's selector lists them.
    ASSERT_EQ(f.drive->count(), 2);
    EXPECT_EQ(f.drive->itemText(0), "d: []");
    EXPECT_EQ(f.drive->itemText(1), "e: [musica]");
}

TEST_F(ImportCdDialogTest, OpensOnTheFirstDriveAndRefusesToOpenWithoutOne)
{
    TfrmImportfromCD &f = open();
    // Chosen before FormShow, so that finding d: afterwards proves the selection was reset.
    f.drive->selectLetter(u'e');
    EXPECT_TRUE(f.FormShow());
    EXPECT_EQ(f.drive->driveLetter(), u'd');

    drives.setDrives({FakeDriveTable::folderDrive('C', arch.root())});
    TfrmImportfromCD &none = open();
    EXPECT_FALSE(none.ShowModal());
    EXPECT_THAT(dialogs.errors(), ElementsAre(importers::noCdDriveMessage()));
    EXPECT_FALSE(none.isVisible());
}

TEST_F(ImportCdDialogTest, ScanFindsEachPatternOverTheWholeDisc)
{
    TfrmImportfromCD &f = scanned();
    // Grouped by pattern, then by folder: b.wma lies in the root but comes last, because *.wma is
    // the second pattern. Within *.mp3 the root comes before Musica, and d.MP3 matches in spite of
    // its case.
    EXPECT_THAT(f.FoundFiles, ElementsAre("e:\\a.mp3", "e:\\Musica\\c.mp3", "e:\\Musica\\d.MP3", "e:\\b.wma"));
    EXPECT_EQ(f.FoundCount, 4);
    EXPECT_EQ(f.lnum->text(), "4");

    // A drive without a disc finds nothing and counts 0.
    f.drive->selectLetter(u'd');
    f.Button1->click();
    EXPECT_THAT(f.FoundFiles, IsEmpty());
    EXPECT_EQ(f.lnum->text(), "0");
}

TEST_F(ImportCdDialogTest, ImportChecksTheCountThenTheTitle)
{
    const QByteArray before = arch.config();
    TfrmImportfromCD &f = open();
    f.FormShow();
    // With a title in place, the first two refusals can come from the count alone.
    f.txtCDtitle->setText(QStringLiteral("Titolo"));
    f.BitBtn1->click(); // no scan yet
    f.Button1->click(); // drive D: has no disc
    f.BitBtn1->click();
    f.drive->selectLetter(u'e');
    f.Button1->click();
    f.txtCDtitle->clear();
    f.BitBtn1->click();
    // Both arguments are bad here, and the answer is the message about the songs: the count is
    // checked before the title.
    const QString noSongs = importers::cdImportProblem(0, QString());
    EXPECT_THAT(dialogs.errors(), ElementsAre(noSongs, noSongs, "Imposta un titolo per questo CD di canzoni."));
    EXPECT_EQ(arch.config(), before);
    EXPECT_FALSE(arch.exists(QStringLiteral("data/cdfile_3.dat")));
    EXPECT_EQ(f.result(), QDialog::Rejected);
}

TEST_F(ImportCdDialogTest, ImportStoresTheNextCdCutToTheDiscRootAndCloses)
{
    TfrmImportfromCD &f = scanned();
    f.txtCDtitle->setText(QStringLiteral(" Il mio CD "));
    f.BitBtn1->click();
    EXPECT_THAT(dialogs.calls(), IsEmpty());
    EXPECT_EQ(f.result(), QDialog::Accepted);
    // The drive part is cut, e:\Musica\c.mp3 becoming Musica\c.mp3, so the stored list does not
    // depend on the letter the disc had.
    EXPECT_EQ(arch.data(QStringLiteral("cdfile_3.dat")), "a.mp3\r\nMusica\\c.mp3\r\nMusica\\d.MP3\r\nb.wma\r\n");
    EXPECT_THAT(arch.config().toStdString(), HasSubstr("cd2=Due\r\ncd3= Il mio CD \r\n"));
    EXPECT_THAT(arch.config().toStdString(), ::testing::EndsWith("[ESCLUDI-CD]\r\n\r\n"));
}

TEST_F(ImportCdDialogTest, ClearedStatisticsBoxExcludesTheCd)
{
    TfrmImportfromCD &f = scanned();
    f.txtCDtitle->setText(QStringLiteral("Fuori"));
    f.cbstat->setChecked(false);
    f.BitBtn1->click();
    EXPECT_THAT(arch.config().toStdString(), HasSubstr("[ESCLUDI-CD]\r\ncd3=Fuori\r\n"));
}

// The list file cannot be written: the error box names it, config.ini is
// untouched, the dialog stays open with its paths already cut, and a second
// try stores them as they are.
TEST_F(ImportCdDialogTest, ListFileThatCannotBeWrittenKeepsTheDialogOpen)
{
    const QByteArray before = arch.config();
    TfrmImportfromCD &f = scanned();
    f.txtCDtitle->setText(QStringLiteral("Disco"));
    // Removed after the scan, so that the scan succeeds and the import is what fails.
    QDir(arch.path(QStringLiteral("data"))).removeRecursively();
    f.BitBtn1->click();
    ASSERT_EQ(dialogs.errors().size(), 1);
    EXPECT_THAT(dialogs.errors()[0].toStdString(), HasSubstr("Cannot create file"));
    EXPECT_THAT(dialogs.errors()[0].toStdString(), HasSubstr("cdfile_3.dat"));
    EXPECT_EQ(arch.config(), before);
    EXPECT_NE(f.result(), QDialog::Accepted);
    // FoundFiles itself was cut before the write was tried, and the failure does not put the drive
    // part back.
    EXPECT_THAT(f.FoundFiles, ElementsAre("a.mp3", "Musica\\c.mp3", "Musica\\d.MP3", "b.wma"));

    arch.makeFolder(QStringLiteral("data"));
    f.BitBtn1->click();
    EXPECT_EQ(arch.data(QStringLiteral("cdfile_3.dat")), "a.mp3\r\nMusica\\c.mp3\r\nMusica\\d.MP3\r\nb.wma\r\n");
    EXPECT_EQ(f.result(), QDialog::Accepted);
}

// A disc whose folder is named like a drive: a failed write and a second
// try cut each path once only.
TEST_F(ImportCdDialogTest, SecondTryDoesNotCutAgain)
{
    // Found as e:\x:\y.mp3 and cut to x:\y.mp3. That still begins like a drive path, so a second
    // cut would leave y.mp3.
    arch.writeFile(QStringLiteral("disc/x:/y.mp3"), "");
    TfrmImportfromCD &f = open({QStringLiteral("*.mp3")});
    f.drive->selectLetter(u'e');
    f.Button1->click();
    f.txtCDtitle->setText(QStringLiteral("Disco"));
    QDir(arch.path(QStringLiteral("data"))).removeRecursively();
    f.BitBtn1->click();
    arch.makeFolder(QStringLiteral("data"));
    f.BitBtn1->click();
    EXPECT_EQ(arch.data(QStringLiteral("cdfile_3.dat")), "a.mp3\r\nMusica\\c.mp3\r\nMusica\\d.MP3\r\nx:\\y.mp3\r\n");
}

TEST_F(ImportCdDialogTest, CancelWritesNothing)
{
    const QByteArray before = arch.config();
    TfrmImportfromCD &f = scanned();
    f.txtCDtitle->setText(QStringLiteral("Disco"));
    f.BitBtn2->click();
    EXPECT_EQ(f.result(), QDialog::Rejected);
    EXPECT_EQ(arch.config(), before);
    EXPECT_FALSE(arch.exists(QStringLiteral("data/cdfile_3.dat")));
}

} // namespace

namespace {

// A disc that is exactly a CD collection already is imported again only when
// the user says so.
TEST_F(ImportCdDialogTest, ADiscInTheArchiveAlreadyIsImportedAgainOnlyOnYes)
{
    // A.MP3 differs from the disc's a.mp3 in case alone, and the two still count as the same song.
    arch.writeData(QStringLiteral("cdfile_1.dat"), "A.MP3\r\nMusica\\c.mp3\r\nMusica\\d.MP3\r\nb.wma\r\n");
    // One song of the four: a list that holds part of the disc is not a match, so the question
    // names CD 1.
    arch.writeData(QStringLiteral("cdfile_2.dat"), "a.mp3\r\n");
    const QByteArray before = arch.config();
    TfrmImportfromCD &f = scanned();
    f.txtCDtitle->setText(QStringLiteral("Ancora"));
    f.BitBtn1->click(); // unanswered: No
    ASSERT_EQ(dialogs.callsOf(FakeDialogs::Kind::Question).size(), 1);
    EXPECT_EQ(dialogs.calls()[0].text,
              "Questo disco è già nell'archivio come CD 1 (\"Uno\"). Vuoi importarlo di nuovo?");
    EXPECT_EQ(arch.config(), before);
    EXPECT_FALSE(arch.exists(QStringLiteral("data/cdfile_3.dat")));
    EXPECT_NE(f.result(), QDialog::Accepted);

    dialogs.answerQuestion(true);
    // The same scan serves again after the refusal, and the CD gets number 3 because the first try
    // used up none.
    f.BitBtn1->click();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(arch.data(QStringLiteral("cdfile_3.dat")), "a.mp3\r\nMusica\\c.mp3\r\nMusica\\d.MP3\r\nb.wma\r\n");
}

} // namespace

namespace {

// The songs' tags are read at the import, and stored beside the archive.
TEST_F(ImportCdDialogTest, TheImportReadsTheSongsTags)
{
    SongTags tags;
    tags.artist = QStringLiteral("Lucio");
    tags.seconds = 200;
    // The fake reader is keyed by the file's path on the host, not by e:\Musica\c.mp3, so the
    // import has to translate the path for the tags to be found.
    tagReader.setTags(QFile::encodeName(arch.path(QStringLiteral("disc/Musica/c.mp3"))), tags);
    TfrmImportfromCD &f = scanned();
    f.txtCDtitle->setText(QStringLiteral("Con tag"));
    f.BitBtn1->click();
    ASSERT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(tagReader.reads.size(), 4);
    const QByteArray list = arch.data(QStringLiteral("cdfile_3.dat"));
    // Tags are matched to songs by position, and the list's own bytes go into the parse: c.mp3 is
    // the second line, so its tags are the second entry.
    const std::optional<std::vector<SongTags>> stored =
        tagfile::parse(arch.file(QStringLiteral("tags/cdfile_3.tags")), list);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(*stored, (std::vector<SongTags>{{}, tags, {}, {}}));
}

} // namespace
