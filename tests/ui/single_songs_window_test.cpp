/*
 * Drives the dialog that adds one song to the archive, both on its own and from the main window.
 * Each test fills the two text boxes, clicks or presses a key, then looks at the messages the fake
 * dialogs recorded and at the files in a test archive. A song accepted goes to the list and title
 * files, sets a flag in the configuration and closes the dialog. A song refused, or one whose list
 * file cannot be written, leaves the dialog open with an error. The configuration must be on disk
 * before the main window starts, since the window reads the patterns then.
 */
#include "store/ArchiveSetup.h"
#include "tests/ui/MainWindowFixture.h"
#include "tests/ui/DialogSupport.h"
#include "ui/frmSingolecanzoniUnit.h"

#include <QGroupBox>
#include <QPushButton>
#include <QTest>

#include <gmock/gmock.h>

namespace {

// Must agree with the patterns in archive::firstRunConfig(), in the same order: the main window
// test compares what it read from there with this list.
const QStringList kFirstRunPatterns{QStringLiteral("*.mp3"), QStringLiteral("*.wma"), QStringLiteral("*.ogg")};

class SingleSongsDialog : public MainWindowTest {
protected:
    // Runs before the body of each test, so the configuration and the data folder are there
    // whether the test opens the dialog itself or starts the main window.
    SingleSongsDialog()
    {
        arch.writeConfig(archive::firstRunConfig());
        arch.makeFolder(QStringLiteral("data"));
    }

    // The fixture keeps the dialog, and the reference returned is valid until the next open or the
    // end of the test. It is shown without a loop of its own, so the test goes on at once and can
    // read the result after it closes.
    TfrmSingolecanzoni &open(const QStringList &patterns = kFirstRunPatterns)
    {
        dialog = std::make_unique<TfrmSingolecanzoni>(services(), patterns);
        dialog->show();
        return *dialog;
    }

    // Needs a dialog from open; before that the pointer is null.
    void type(const QString &song, const QString &title)
    {
        dialog->txtsong->setText(song);
        dialog->txttitle->setText(title);
    }

    // Declared in the derived fixture, so it is destroyed before the members of the base class.
    std::unique_ptr<TfrmSingolecanzoni> dialog;
};

TEST_F(SingleSongsDialog, ShowsItsControlsWithinItsFixedSize)
{
    TfrmSingolecanzoni &d = open();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Aggiungi singole canzoni"));
    // Equal minimum and maximum sizes are what keeps the user from resizing the window.
    EXPECT_EQ(d.minimumSize(), d.maximumSize());
    EXPECT_EQ(d.GroupBox1->title(), QStringLiteral("Aggiungi file:"));
    EXPECT_EQ(d.Label1->text(), QStringLiteral("Seleziona la canzone da aggiungere o scrivi il nome del file:"));
    EXPECT_EQ(d.Label2->text(), QStringLiteral("Scrivi un titolo identificativo per questa canzone:"));
    EXPECT_EQ(d.Button1->text(), QStringLiteral("Sfoglia ..."));
    EXPECT_EQ(d.BitBtn2->text(), QStringLiteral("Annul&la"));
    EXPECT_EQ(d.BitBtn1->text(), QStringLiteral("&Aggiungi ..."));
    EXPECT_TRUE(d.BitBtn1->isDefault());
    EXPECT_TRUE(d.BitBtn1->font().bold());
    EXPECT_EQ(d.txtsong->maxLength(), 255);
    EXPECT_EQ(d.txttitle->maxLength(), 255);
    // Top to bottom, the browse button at the song box's right, every
    // control whole inside the frame, every caption whole.
    EXPECT_LT(d.Label1->y(), d.txtsong->y());
    EXPECT_EQ(d.Button1->geometry().center().y(), d.txtsong->geometry().center().y());
    EXPECT_GT(d.Button1->x(), d.txtsong->geometry().right());
    EXPECT_LT(d.txtsong->geometry().bottom(), d.Label2->y());
    EXPECT_LT(d.Label2->geometry().bottom(), d.txttitle->y());
    EXPECT_LT(d.txttitle->geometry().bottom(), d.BitBtn1->y());
    EXPECT_LT(d.BitBtn2->geometry().right(), d.BitBtn1->x());
    // Only direct children are taken because geometry is relative to the parent: a nested widget's
    // rectangle could not be compared with the frame's.
    for (QWidget *control : d.GroupBox1->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        EXPECT_TRUE(d.GroupBox1->rect().contains(control->geometry())) << control->objectName().toStdString();
    for (QLabel *label : {d.Label1, d.Label2})
        EXPECT_GE(label->width(), label->sizeHint().width()) << label->objectName().toStdString();
    for (QPushButton *button : {d.Button1, d.BitBtn2, d.BitBtn1})
        EXPECT_TRUE(captionFits(button)) << button->objectName().toStdString();
}

TEST_F(SingleSongsDialog, TheOpenDialogOffersOneFilterPerPatternInOrder)
{
    TfrmSingolecanzoni &d = open();
    // One answer is prepared for two clicks. The first click uses it up, and the second finds
    // none, which counts as cancelling.
    dialogs.answerOpenFile(QStringLiteral("C:\\Musica\\scelta.ogg"));
    d.Button1->click();
    const QList<FakeDialogs::Call> calls = dialogs.callsOf(FakeDialogs::Kind::OpenFile);
    ASSERT_EQ(calls.size(), 1);
    QStringList filters;
    for (const FileFilter &filter : calls[0].filters)
        filters << filter.caption + QLatin1Char('|') + filter.pattern;
    EXPECT_EQ(filters,
              (QStringList{QStringLiteral("File *.mp3|*.mp3"), QStringLiteral("File *.wma|*.wma"),
                           QStringLiteral("File *.ogg|*.ogg")}));
    EXPECT_EQ(d.txtsong->text(), QStringLiteral("C:\\Musica\\scelta.ogg"));

    d.Button1->click(); // cancelled: the text stays
    EXPECT_EQ(d.txtsong->text(), QStringLiteral("C:\\Musica\\scelta.ogg"));
}

TEST_F(SingleSongsDialog, ARefusedSongLeavesTheDialogOpenWithItsTexts)
{
    TfrmSingolecanzoni &d = open();
    // Both the extension and the title are wrong here, yet only the extension is reported: it is
    // checked first, and the first refusal ends the attempt.
    type(QStringLiteral("C:\\Musica\\brano.wav"), QString());
    d.BitBtn1->click();
    EXPECT_EQ(
        dialogs.errors(),
        QStringList{QStringLiteral("Scrivi un file con l' estensione appropriata, stabilita nel form avanzate.")});
    EXPECT_EQ(dialogs.callsOf(FakeDialogs::Kind::Error)[0].icon, FakeDialogs::Icon::Error);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.txtsong->text(), QStringLiteral("C:\\Musica\\brano.wav"));
    EXPECT_FALSE(arch.exists(QStringLiteral("data/filelist.dat")));

    // Without clearing, the first message would still be in the list, and the comparison with a
    // single error would fail.
    dialogs.clear();
    type(QStringLiteral("C:\\Musica\\brano.mp3"), QString());
    d.BitBtn1->click();
    EXPECT_EQ(dialogs.errors(), QStringList{QStringLiteral("Specifica un titolo per la canzone.")});
    EXPECT_TRUE(d.isVisible());
}

TEST_F(SingleSongsDialog, EnterAddsTheSongAndClosesTheDialog)
{
    TfrmSingolecanzoni &d = open();
    type(QStringLiteral("C:\\Musica\\brano.MP3"), QStringLiteral("Brano"));
    // Return in the title box reaches the default button, BitBtn1. The upper case ".MP3" still
    // matches "*.mp3", and the path is written as typed.
    QTest::keyClick(d.txttitle, Qt::Key_Return);
    EXPECT_TRUE(dialogs.calls().isEmpty());
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(arch.data(QStringLiteral("filelist.dat")), "C:\\Musica\\brano.MP3\r\n");
    EXPECT_EQ(arch.data(QStringLiteral("filetitle.dat")), "Brano\r\n");
    EXPECT_TRUE(arch.config().contains("IsList=1\r\n"));
}

TEST_F(SingleSongsDialog, TheSongsTagsAreReadFromItsFileAsItIsAdded)
{
    SongTags tags;
    tags.artist = QStringLiteral("Mina");
    tags.year = 1966;
    // The tags are registered under the file inside the test archive that stands for the typed
    // path: "C:\Musica\brano.mp3" is looked up as "disk/Musica/brano.mp3".
    tagReader.setTags(arch.path(QStringLiteral("disk/Musica/brano.mp3")).toUtf8(), tags);
    TfrmSingolecanzoni &d = open();
    type(QStringLiteral("C:\\Musica\\brano.mp3"), QStringLiteral("Brano"));
    d.BitBtn1->click();
    // The list of reads must hold exactly this one path, so a second read of the same file would
    // fail the test.
    EXPECT_EQ(tagReader.reads, QList<QByteArray>{arch.path(QStringLiteral("disk/Musica/brano.mp3")).toUtf8()});
    // The song is on the second line of the tags file, index 1. Its seven tabs separate eight
    // fields: the artist comes first, the year fourth, and the others are empty.
    EXPECT_EQ(arch.file(QStringLiteral("tags/filelist.tags")).split('\n').value(1), "Mina\t\t\t1966\t\t\t\t");
}

TEST_F(SingleSongsDialog, ASongWithALineBreakIsRefusedBeforeAnythingIsWritten)
{
    TfrmSingolecanzoni &d = open();
    // A list file holds one song per line, so a path with a line break would be read back as two
    // songs.
    type(QStringLiteral("C:\\Musica\\a\ncapo.mp3"), QStringLiteral("A capo"));
    d.BitBtn1->click();
    EXPECT_EQ(dialogs.errors(),
              QStringList{QStringLiteral("Il nome del file contiene un ritorno a capo. Scrivilo su una sola riga.")});
    EXPECT_TRUE(d.isVisible());
    EXPECT_FALSE(arch.exists(QStringLiteral("data/filetitle.dat")));
    EXPECT_EQ(arch.config(), archive::firstRunConfig());
}

TEST_F(SingleSongsDialog, AListFileThatCannotBeWrittenIsReportedAndTheDialogStays)
{
    // A folder with the name of the list file makes opening it for writing fail.
    arch.makeFolder(QStringLiteral("data/filelist.dat"));
    TfrmSingolecanzoni &d = open();
    type(QStringLiteral("brano.mp3"), QStringLiteral("Brano"));
    d.BitBtn1->click();
    ASSERT_EQ(dialogs.errors().size(), 1);
    EXPECT_TRUE(dialogs.errors()[0].startsWith(QStringLiteral("Cannot create file ")));
    EXPECT_TRUE(d.isVisible());
    // The failure comes before the titles and the configuration are touched, so the archive is not
    // left with a title that has no song.
    EXPECT_FALSE(arch.exists(QStringLiteral("data/filetitle.dat")));
    EXPECT_EQ(arch.config(), archive::firstRunConfig());
}

TEST_F(SingleSongsDialog, CancelClosesWithoutWriting)
{
    TfrmSingolecanzoni &d = open();
    type(QStringLiteral("brano.mp3"), QStringLiteral("Brano"));
    d.BitBtn2->click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_FALSE(arch.exists(QStringLiteral("data/filelist.dat")));
}

// From the main window: the dialog takes the patterns the window last read,
// and the catalogue is reloaded however the dialog closes.
TEST_F(SingleSongsDialog, TheMainWindowAddsASongAndReloads)
{
    start();
    ASSERT_TRUE(window->Button10->isEnabled());
    window->txtSearch->setText(QStringLiteral("brano"));
    // Patterns changed on disk since the window read them are not seen.
    arch.writeConfig(archive::firstRunConfig().replace("est1=*.mp3", "est1=*.wav"));
    // Filled in while the dialog is open, because the checks come after the click, when it has
    // already closed.
    QStringList filters;
    QPoint centre;
    // Set up before the click, since the click returns only once the dialog has been dealt with.
    whenShown<TfrmSingolecanzoni>([&](TfrmSingolecanzoni &d) {
        centre = d.frameGeometry().center();
        for (const FileFilter &filter : d.opens)
            filters << filter.pattern;
        d.txtsong->setText(QStringLiteral("C:\\Varie\\brano.mp3"));
        d.txttitle->setText(QStringLiteral("Singola"));
        d.BitBtn1->click();
    });
    window->Button10->click();
    EXPECT_EQ(filters, kFirstRunPatterns);
    // The two pixels allow for rounding when the centres of odd and even sizes are compared.
    EXPECT_LE((centre - window->frameGeometry().center()).manhattanLength(), 2); // centred on the window
    EXPECT_TRUE(dialogs.errors().isEmpty());
    EXPECT_EQ(window->lstat->text(), QStringLiteral("Elenco canzoni aggiornato."));
    EXPECT_EQ(rows(), QStringList{QStringLiteral("File|Singola|C:\\Varie\\brano.mp3")});
    EXPECT_EQ(window->ncanz->text(), QStringLiteral("1"));
}

TEST_F(SingleSongsDialog, TheMainWindowReloadsAlsoAfterCancel)
{
    start();
    // Written after start, so the window has not seen this song. A count of 1 at the end can only
    // come from the reload, as the cancelled dialog adds nothing.
    arch.writeData(QStringLiteral("filelist.dat"), "a.mp3\r\n");
    arch.writeData(QStringLiteral("filetitle.dat"), "A\r\n");
    // The flag that adding a song would set has to be set by hand here, along with the two files.
    arch.writeConfig(archive::firstRunConfig().replace("IsList=0", "IsList=1"));
    whenShown<TfrmSingolecanzoni>([](TfrmSingolecanzoni &d) { d.BitBtn2->click(); });
    window->Button10->click();
    EXPECT_EQ(window->lstat->text(), QStringLiteral("Elenco canzoni aggiornato."));
    EXPECT_EQ(window->ncanz->text(), QStringLiteral("1"));
}

} // namespace
