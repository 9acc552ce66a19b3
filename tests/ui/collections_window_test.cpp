/*
 * Exercises the collections window on its own, without the main window: its layout, listing and
 * totals, and the commands that delete, retitle, edit, export, print or read tags. writeArchive()
 * has to come before open(), since the window lists the archive when it is created. Selecting a
 * row copies it into Remembered, and the commands work from that copy, which survives a new
 * listing. Dialogs opened from here block their click, so code that acts inside them is queued
 * beforehand. The auto-scan flag belongs to the fixture, and the window reads and sets it through
 * callbacks.
 */
#include "collections/CollectionEdit.h"
#include "importers/PlaylistImport.h"
#include "store/TagFile.h"
#include "store/FileError.h"
#include "tests/ui/CollectionsWindowFixture.h"
#include "tests/ui/DialogSupport.h"
#include "ui/frmFileEditUnit.h"
#include "ui/frmListaplaylistUnit.h"
#include "ui/frmStatisticheUnit.h"
#include "ui/PrintPreview.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gmock/gmock.h>
#include <memory>

namespace {

using ::testing::ElementsAre;

// CD 2 is excluded from the statistics, so its row shows "No" and its song is missing from the
// totals.
const QByteArray kArchive = "[TITOLI-PLAYLIST]\r\npl1=Estate\r\npl2=Viaggio\r\npl3=Notte\r\n[TITOLI-CD]\r\ncd1=Rock\r\n"
                            "cd2=Jazz\r\n[ESCLUDI-CD]\r\ncd2=Jazz\r\n[AUTO-FOLDER]\r\nStartFolderScan=1\r\n"
                            "Foldtitle=Scaricati\r\n[TITOLO-FILE]\r\nIsList=1\r\n";

class CollectionsWindow : public CollectionsWindowTest {
protected:
    // Songs per source: playlists 2, 1 and 1, CDs 3 and 1, the auto-scan folder 2, single songs 4.
    // The totals expected in the tests follow from these numbers.
    void writeArchive()
    {
        arch.writeConfig(kArchive);
        arch.writeData(QStringLiteral("plfile_1.dat"), "a.mp3\r\nb.mp3\r\n");
        arch.writeData(QStringLiteral("plfile_2.dat"), "c.mp3\r\n");
        arch.writeData(QStringLiteral("plfile_3.dat"), "d.mp3\r\n");
        arch.writeData(QStringLiteral("cdfile_1.dat"), "e.mp3\r\nf.mp3\r\ng.mp3\r\n");
        arch.writeData(QStringLiteral("cdfile_2.dat"), "h.mp3\r\n");
        arch.writeData(QStringLiteral("autfold.dat"), "C:\\S\\i.mp3\r\nC:\\S\\j.mp3\r\n");
        arch.writeData(QStringLiteral("filelist.dat"), "C:\\k.mp3\r\nC:\\l.mp3\r\nC:\\m.mp3\r\nC:\\n.mp3\r\n");
        arch.writeData(QStringLiteral("filetitle.dat"), "K\r\nL\r\nM\r\nN\r\n");
        // Without this flag the folder's row would be missing, whatever the config says.
        autoScan = true;
    }

    TfrmListaplaylist &open()
    {
        // The two flag callbacks reach into the fixture, where the main window's own setting would
        // be.
        window = std::make_unique<TfrmListaplaylist>(services(),
                                                     CollectionsContext{{QStringLiteral("*.mp3")},
                                                                        [this] { return autoScan; },
                                                                        [this](bool on) { autoScan = on; },
                                                                        [] { return QChar(u'd'); }});
        return *window;
    }

    QStringList rows() const { return rowsOf(window->lista->model()); }

    // The table's row `row` selected, as a click would.
    void select(int row) { window->lista->selectRow(row); }

    // Declared before window, so it is still there while the window is destroyed.
    bool autoScan = false;
    std::unique_ptr<TfrmListaplaylist> window;
};

TEST_F(CollectionsWindow, LayoutCaptionsAndStatesOfAnEmptyArchive)
{
    // Neither an auto-scan folder nor single songs: this gives the "/" in laut and the disabled
    // Button5.
    arch.writeConfig("[TITOLI-PLAYLIST]\r\n[TITOLI-CD]\r\n");
    arch.makeFolder(QStringLiteral("data"));
    TfrmListaplaylist &w = open();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Lista playlist importate"));
    // 620 by 400 with the frame of the window around the widget.
    EXPECT_EQ(w.size(), QSize(612, 373));
    EXPECT_EQ(w.minimumSize(), QSize(612, 373));
    EXPECT_EQ(w.GroupBox1->title(), QStringLiteral("Lista files:"));
    EXPECT_EQ(w.Label1->text(),
              QStringLiteral("Questo è l'elenco delle playlist che vengono caricate nel programma "
                             "( CD Musicali e file di playlist):"));
    const std::pair<QLabel *, const char *> captions[] = {
        {w.Label2, "N. canzoni CD:"},
        {w.Label3, "N. canzoni playlist:"},
        {w.Label5, "N. canzoni file singolo:"},
        {w.Label4, "N. canzoni cartella aut.:"},
        {w.Label6, "N. totale: "},
        {w.lcd, "0"},
        {w.lpl, "0"},
        {w.lfl, "0"},
        {w.laut, "/"},
        {w.ltot, "0"},
    };
    for (const auto &[label, caption] : captions)
        EXPECT_EQ(label->text(), QString::fromUtf8(caption)) << label->objectName().toStdString();
    // The five totals and the caption of the grand total are bold; only the grand total and its
    // caption are underlined as well.
    for (QLabel *value : {w.lcd, w.lpl, w.lfl, w.laut, w.ltot, w.Label6})
        EXPECT_TRUE(value->font().bold()) << value->objectName().toStdString();
    EXPECT_TRUE(w.ltot->font().underline());
    EXPECT_TRUE(w.Label6->font().underline());

    const std::pair<QPushButton *, const char *> buttons[] = {
        {w.Button1, "Elimina ..."},
        {w.Button2, "Modifca ..."},
        {w.Button3, "Chiudi"},
        {w.Button4, "Statistiche avanzate archivio ..."},
        {w.Button5, "Gestione files ..."},
    };
    for (const auto &[button, caption] : buttons)
        EXPECT_EQ(button->text(), QString::fromUtf8(caption));
    // Delete and retitle stay enabled with no row chosen; pressed then, they simply do nothing.
    EXPECT_TRUE(w.Button1->isEnabled());
    EXPECT_TRUE(w.Button2->isEnabled());
    EXPECT_TRUE(w.Button3->isEnabled());
    EXPECT_TRUE(w.Button4->isEnabled());
    // There are no single songs to manage.
    EXPECT_FALSE(w.Button5->isEnabled());
    EXPECT_FALSE(w.Label4->isEnabled());
    EXPECT_FALSE(w.laut->isEnabled());

    QStringList headers;
    for (int c = 0; c < 5; ++c)
        headers << w.lista->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers, QStringList({"N.", "Posizione", "Titolo", "N.canzoni", "Statistiche"}));
    const QHeaderView *header = w.lista->horizontalHeader();
    EXPECT_EQ(header->sectionSize(1), 101);
    EXPECT_EQ(header->sectionSize(3), 70);
    EXPECT_EQ(header->sectionSize(4), 65);
    EXPECT_EQ(header->sectionResizeMode(2), QHeaderView::Stretch);
    EXPECT_EQ(w.model->rowCount(), 0);

    // The controls inside the frame, a table's header too, keep the window's font once shown.
    w.show();
    // Lets Qt finish showing the window first, since fonts and geometry can still change until
    // then.
    QApplication::processEvents();
    for (QWidget *inside : {static_cast<QWidget *>(w.Label2), static_cast<QWidget *>(w.lista),
                            static_cast<QWidget *>(w.lista->horizontalHeader()), static_cast<QWidget *>(w.Button5)}) {
        EXPECT_EQ(inside->font().family(), w.font().family()) << inside->objectName().toStdString();
        EXPECT_EQ(inside->font().pointSize(), w.font().pointSize()) << inside->objectName().toStdString();
    }

    // The table grows with the window; the totals and the buttons keep their edges.
    const QRect table = w.lista->geometry();
    const QRect close = w.Button3->geometry();
    const QRect stats = w.Button4->geometry();
    // 100 wider and 60 taller; the checks below expect just these amounts.
    w.resize(w.size() + QSize(100, 60));
    QApplication::processEvents();
    // Only the right and bottom edges move, so the table takes up all the added space.
    EXPECT_EQ(w.lista->geometry(), table.adjusted(0, 0, 100, 60));
    // Close follows the lower right corner, while the statistics button beside the left edge moves
    // down only.
    EXPECT_EQ(w.Button3->geometry(), close.translated(100, 60));
    EXPECT_EQ(w.Button4->geometry(), stats.translated(0, 60));
    // 452 is its x position at the opening size; the totals follow the right edge.
    EXPECT_EQ(w.lcd->x(), 452 + 100);
}

TEST_F(CollectionsWindow, TheListingFillsTheTableAndTheTotals)
{
    writeArchive();
    TfrmListaplaylist &w = open();
    // Playlists come first, then CDs, then the folder. Numbers start again at 1 for each kind, and
    // the folder has "#" in place of a number and a statistics mark.
    EXPECT_THAT(rows(),
                ElementsAre("1|Playlist|Estate|2|Si", "2|Playlist|Viaggio|1|Si", "3|Playlist|Notte|1|Si",
                            "1|CD|Rock|3|Si", "2|CD|Jazz|1|No", "#|[cartella]|Scaricati|2|#"));
    // 3 and not 4: the song of the excluded CD 2 is left out.
    EXPECT_EQ(w.lcd->text(), QStringLiteral("3"));
    EXPECT_EQ(w.lpl->text(), QStringLiteral("4"));
    EXPECT_EQ(w.lfl->text(), QStringLiteral("4"));
    EXPECT_EQ(w.laut->text(), QStringLiteral("2"));
    // 3 on CDs + 4 in playlists + 4 single + 2 in the folder = 13.
    EXPECT_EQ(w.ltot->text(), QStringLiteral("13"));
    EXPECT_TRUE(w.Label4->isEnabled());
    EXPECT_TRUE(w.laut->isEnabled());
    EXPECT_TRUE(w.Button5->isEnabled());
    EXPECT_EQ(w.Listing.playlistRows, 3);
    EXPECT_EQ(w.Listing.cdRows, 2);
    // A listing that succeeds shows no message.
    EXPECT_TRUE(dialogs.calls().isEmpty());

    // Emptied single songs: the count goes to 0 and the button stays enabled.
    arch.writeData(QStringLiteral("filelist.dat"), "");
    w.CaricaElenco();
    EXPECT_EQ(w.lfl->text(), QStringLiteral("0"));
    EXPECT_TRUE(w.Button5->isEnabled());
}

TEST_F(CollectionsWindow, AListFileThatCannotBeOpenedKeepsTheRowsSoFarAndTheOldTotals)
{
    writeArchive();
    TfrmListaplaylist &w = open();
    // The playlists are read before the CDs, so their three rows are already in the table when CD
    // 1 fails.
    QFile::remove(arch.paths().cdFile(1));
    EXPECT_THROW(w.CaricaElenco(), FileError); // outside a command the error comes through
    EXPECT_EQ(rows().size(), 3);
    EXPECT_EQ(w.ltot->text(), QStringLiteral("13"));
    // The folder's count was reset when the listing began, while the grand total is only set at
    // its end and still shows the old 13.
    EXPECT_EQ(w.laut->text(), QStringLiteral("/"));
}

TEST_F(CollectionsWindow, TheRememberedRowOutlivesAListingAndTheFrameClickForgetsIt)
{
    writeArchive();
    TfrmListaplaylist &w = open();
    // Index 4 is the fifth row, after three playlists and CD 1.
    select(4);
    EXPECT_EQ(w.Remembered.number, QStringLiteral("2"));
    EXPECT_EQ(w.Remembered.kind, QStringLiteral("CD"));
    EXPECT_EQ(w.Remembered.title, QStringLiteral("Jazz"));
    EXPECT_EQ(w.Remembered.mark, QStringLiteral("No"));
    w.CaricaElenco();
    // The new listing clears the selection, but not the copy in Remembered.
    EXPECT_FALSE(w.lista->selectionModel()->hasSelection());
    EXPECT_EQ(w.Remembered.number, QStringLiteral("2"));

    // A click on the frame, not on a control inside it.
    w.show();
    // The point has to lie on bare frame near the right edge; over a child control the click would
    // go to that control.
    QTest::mouseClick(w.GroupBox1, Qt::LeftButton, {}, QPoint(w.GroupBox1->width() - 3, 8));
    EXPECT_TRUE(w.Remembered.number.isEmpty());
    EXPECT_TRUE(w.Remembered.kind.isEmpty());
    // With nothing remembered neither button even asks a question.
    w.Button1->click();
    w.Button2->click();
    EXPECT_TRUE(dialogs.calls().isEmpty());
}

TEST_F(CollectionsWindow, DoubleClickOpensTheRememberedRowsListInTheTextEditor)
{
    writeArchive();
    TfrmListaplaylist &w = open();
    w.listaDblClick(); // no row yet
    // One row of each kind: playlist 3, CD 1 and the folder. Kind and number together decide which
    // list file is opened.
    for (const int row : {2, 3, 5}) {
        select(row);
        w.listaDblClick();
    }
    EXPECT_EQ(shell.edited,
              QStringList({arch.paths().playlistFile(3), arch.paths().cdFile(1), arch.paths().autoFolderList()}));
    EXPECT_TRUE(shell.opened.isEmpty());

    // The folder's row is still remembered, so the error names its list.
    shell.hasTextEditor = false;
    w.listaDblClick();
    EXPECT_EQ(dialogs.errors(),
              QStringList{QStringLiteral("Nessun editor di testo trovato per aprire il file ")
                          + arch.paths().autoFolderList() + QLatin1Char('.')});
}

TEST_F(CollectionsWindow, DeletingTheFolderTurnsTheAutoScanOffAndListsAgain)
{
    writeArchive();
    TfrmListaplaylist &w = open();
    select(5);
    dialogs.answerQuestion(true);
    w.Button1->click();
    // Set through the callback the window was given.
    EXPECT_FALSE(autoScan);
    EXPECT_EQ(rows().size(), 5);
    EXPECT_EQ(w.laut->text(), QStringLiteral("/"));
    EXPECT_FALSE(w.laut->isEnabled());
    EXPECT_FALSE(w.Label4->isEnabled());
    // 13 less the folder's 2 songs.
    EXPECT_EQ(w.ltot->text(), QStringLiteral("11"));
    EXPECT_FALSE(arch.exists(QStringLiteral("data/autfold.dat")));
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Cartella eliminata.")});
}

TEST_F(CollectionsWindow, DeleteAndRetitleListAgainAndActOnTheRememberedNumber)
{
    writeArchive();
    TfrmListaplaylist &w = open();
    // Playlist 2, "Viaggio".
    select(1);
    w.Button1->click(); // answered No: listed again all the same
    EXPECT_EQ(rows().size(), 6);
    // No row is selected again: the second click uses the remembered number 2.
    dialogs.answerQuestion(true);
    w.Button1->click();
    // Deleting closes the gap, so "Notte" moves from number 3 to 2.
    EXPECT_THAT(rows().mid(0, 2), ElementsAre("1|Playlist|Estate|2|Si", "2|Playlist|Notte|1|Si"));

    // Retitling asks for the title and then whether the collection counts in the statistics.
    // Number 2 is still remembered and now means "Notte".
    dialogs.answerInput(QStringLiteral("Notte fonda"));
    dialogs.answerQuestion(false);
    w.Button2->click();
    EXPECT_EQ(rows().at(1), QStringLiteral("2|Playlist|Notte fonda|1|No"));
    // Only the 2 songs of "Estate" count; "Notte fonda" has just been excluded.
    EXPECT_EQ(w.lpl->text(), QStringLiteral("2"));

    // An empty title: no new listing.
    arch.writeData(QStringLiteral("plfile_1.dat"), "a.mp3\r\n");
    dialogs.answerInput(QString());
    w.Button2->click();
    EXPECT_EQ(rows().at(0), QStringLiteral("1|Playlist|Estate|2|Si"));
}

// A script changes the archive while the list is open: the window's delete
// and retitle act only on the collections it shows; on any other they write
// nothing, say so and list again.
TEST_F(CollectionsWindow, ADeleteOrRetitleOfARowAnotherProgramChangedWritesNothing)
{
    writeArchive();
    TfrmListaplaylist &w = open();
    ASSERT_THAT(rows().mid(0, 3), ElementsAre("1|Playlist|Estate|2|Si", "2|Playlist|Viaggio|1|Si",
                                              "3|Playlist|Notte|1|Si"));
    // The script deletes playlist 1 and imports another, on its own archive.
    SystemHostFiles scriptFiles;
    // A second Archive on the same paths plays the other program; the window is not told of its
    // changes.
    Archive script(arch.paths(), scriptFiles);
    // Separate dialogs, so that the script's answers do not mix with those meant for the window.
    FakeDialogs yes;
    yes.answerQuestion(true);
    // "Viaggio" becomes playlist 1 and "Notte" 2, and the import below takes the free number 3.
    // The window still shows the old numbers.
    collections::deleteCollection(script, yes, {QStringLiteral("1"), QStringLiteral("Playlist"), {}, {}, {}}, true);
    arch.writeFile(QStringLiteral("nuova.m3u"), "#EXTM3U\r\nC:\\z.mp3\r\n");
    importers::importPlaylist(script, arch.path(QStringLiteral("nuova.m3u")), QStringLiteral("C:\\nuova.m3u"),
                              QStringLiteral("Nuova"));

    // Taken after the script's changes, so a difference can only come from the window.
    const QMap<QString, QByteArray> before = arch.files();
    select(1); // "2 Viaggio", now playlist 1
    dialogs.answerQuestion(true);
    // The window remembers "2 Viaggio", but number 2 is now "Notte"; deleting by number alone
    // would remove the wrong playlist.
    w.Button1->click();
    EXPECT_EQ(arch.files(), before);
    EXPECT_EQ(dialogs.errors(), QStringList{collections::changedElsewhereMessage()});
    // The refusal also lists again, which brings the window up to date with the script.
    EXPECT_THAT(rows().mid(0, 3), ElementsAre("1|Playlist|Viaggio|1|Si", "2|Playlist|Notte|1|Si",
                                              "3|Playlist|Nuova|2|Si"));

    // The same title, another list: imported again behind the window's back.
    select(2);
    yes.answerQuestion(true);
    // The new import gets the same number 3 and the same title, so comparing those two would not
    // notice the change; only the songs differ.
    collections::deleteCollection(script, yes, {QStringLiteral("3"), QStringLiteral("Playlist"), {}, {}, {}}, true);
    arch.writeFile(QStringLiteral("nuova.m3u"), "#EXTM3U\r\nC:\\y.mp3\r\nC:\\x.mp3\r\n");
    importers::importPlaylist(script, arch.path(QStringLiteral("nuova.m3u")), QStringLiteral("C:\\nuova.m3u"),
                              QStringLiteral("Nuova"));
    const QMap<QString, QByteArray> reimported = arch.files();
    dialogs.answerInput(QStringLiteral("Rinominata"));
    dialogs.answerQuestion(true);
    w.Button2->click();
    EXPECT_EQ(arch.files(), reimported);
    // One refusal for the delete and one for this retitle.
    EXPECT_EQ(dialogs.errors().size(), 2);

    // What the window shows now is what it acts on.
    select(2);
    dialogs.answerInput(QStringLiteral("Rinominata"));
    dialogs.answerQuestion(true);
    w.Button2->click();
    EXPECT_TRUE(arch.config().contains("pl3=Rinominata"));
}

TEST_F(CollectionsWindow, ARenameThatFailsIsReportedAndTheTableStaysAsItWas)
{
    writeArchive();
    TfrmListaplaylist &w = open();
    const QStringList before = rows();
    // Deleting playlist 1 moves the later lists down by one, so file 3 has to be renamed to 2;
    // that is the step made to fail.
    files.failRenameFrom = {arch.paths().playlistFile(3)};
    select(0);
    dialogs.answerQuestion(true);
    w.Button1->click();
    ASSERT_EQ(dialogs.errors().size(), 1);
    EXPECT_TRUE(dialogs.errors()[0].startsWith(QStringLiteral("Cannot rename file ") + arch.paths().playlistFile(3)));
    // "Deleted" must not be reported after a failure.
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_EQ(rows(), before);
    // Byte for byte as written, so all three titles are still there under their old numbers.
    EXPECT_EQ(arch.config(), kArchive);
}

TEST_F(CollectionsWindow, TheSingleSongEditorOpensAndTheArchiveIsListedAgainAfterIt)
{
    writeArchive();
    TfrmListaplaylist &w = open();
    bool shown = false;
    // Queued before the click, which returns only after the editor has closed.
    QTimer::singleShot(0, [&] {
        auto *editor = w.findChild<TfrmFileEdit *>();
        if (!editor) {
            ADD_FAILURE() << "the editor is not open";
            // Without this a wrong dialog would keep the click waiting for ever.
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
            return;
        }
        shown = editor->isVisible();
        // The first song, with the title "K".
        editor->lista->selectRow(0);
        dialogs.answerQuestion(true);
        editor->Button2->click();
        editor->BitBtn1->click();
    });
    w.Button5->click();
    EXPECT_TRUE(shown);
    // 4 less the deleted one, from the listing made after the editor closed.
    EXPECT_EQ(w.lfl->text(), QStringLiteral("3"));
    // The title goes together with its song, so the two files stay in step line by line.
    EXPECT_EQ(arch.data(QStringLiteral("filetitle.dat")), "L\r\nM\r\nN\r\n");

    // Without the titles file the editor says so and closes at once.
    QFile::remove(arch.paths().fileTitles());
    dialogs.clear();
    // Nothing is queued to close the editor: it has to close by itself for this click to return.
    w.Button5->click();
    EXPECT_EQ(dialogs.errors(),
              QStringList{QStringLiteral(
                  "Impossibile aprire il file contenente l'elenco dei titoli del file. File non trovato.")});
    // The editor is destroyed, not just hidden.
    EXPECT_EQ(w.findChild<TfrmFileEdit *>(), nullptr);
}

// The statistics window opens from here too; a restore made there shows in
// the listing after it closes.
TEST_F(CollectionsWindow, TheStatisticsOpenAndTheArchiveIsListedAgainAfterThem)
{
    writeArchive();
    TfrmListaplaylist &w = open();
    const QString before = w.lcd->text();
    bool shown = false;
    // Registered before the click, since the statistics window blocks as well.
    whenShown<TfrmStatistiche>([&](TfrmStatistiche &statistics) {
        shown = true;
        // Every exclusion is restored.
        while (statistics.lista->model()->rowCount() > 0) {
            // Each restore takes its row out of the table, so row 0 is the next one until none is
            // left.
            statistics.lista->selectRow(0);
            // Every restore asks for confirmation, so each round needs an answer of its own.
            dialogs.answerQuestion(true);
            statistics.Button1Click();
        }
        statistics.Button2->click();
    });
    w.Button4->click();
    EXPECT_TRUE(shown);
    // The text looks for an entry directly under the section's header; an empty section may
    // remain.
    EXPECT_FALSE(arch.config().contains("ESCLUDI-CD]\r\ncd"));
    // The restored CD 2 counts again, so the CD total goes from 3 to 4.
    EXPECT_NE(w.lcd->text(), before);
}

// No button is the default or the cancel button.
TEST_F(CollectionsWindow, EnterAndEscapeInTheTablePressNoButton)
{
    writeArchive();
    arch.writeData(QStringLiteral("filelist.dat"), "");
    TfrmListaplaylist &w = open();
    w.show();
    // A remembered row matters here: without one, delete and retitle would stay silent even if a
    // key did press them.
    select(0);
    w.lista->setFocus();
    // Escape closes a plain QDialog, but this window must stay open.
    QTest::keyClick(&w, Qt::Key_Escape);
    QTest::keyClick(w.lista, Qt::Key_Return);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(dialogs.calls().isEmpty());
    w.Button3->click();
    EXPECT_FALSE(w.isVisible());
}

// "Esporta ..." of the list's menu writes the chosen collection's songs.
TEST_F(CollectionsWindow, ExportWritesTheSelectedCollection)
{
    writeArchive();
    TfrmListaplaylist &w = open();
    w.exportClick(); // no row chosen yet
    EXPECT_THAT(dialogs.messages(), ElementsAre("Seleziona prima una collezione dell'elenco."));

    select(3); // CD 1
    dialogs.answerSaveFile(SavedFile{QStringLiteral("C:\\cd.csv"), 0});
    w.exportClick();
    // The suggested file name is made of kind and number, not of the title.
    EXPECT_EQ(dialogs.calls().last().defaultText, "cd_1");
    // CSV has a header line, commas and CRLF line ends. The TSV written below has no header, uses
    // LF and ends with a line giving the number of songs.
    EXPECT_EQ(fs.contents(QStringLiteral("C:\\cd.csv")),
              "Posizione,Titolo,Canzone\r\nCD,Rock,e.mp3\r\nCD,Rock,f.mp3\r\n"
              "CD,Rock,g.mp3\r\n");

    // The songs come from autfold.dat; the folder itself does not exist in this test.
    select(5); // the auto-scan folder, as its last scan found it
    dialogs.answerSaveFile(SavedFile{QStringLiteral("C:\\cartella.tsv"), 0});
    w.exportClick();
    EXPECT_EQ(fs.contents(QStringLiteral("C:\\cartella.tsv")),
              "[cartella]\tScaricati\tC:\\S\\i.mp3\n[cartella]\tScaricati\tC:\\S\\j.mp3\n2 canzoni\n");
}

// "Anteprima di stampa ..." shows the chosen collection's pages, named for a
// file any file system takes.
TEST_F(CollectionsWindow, PrintPreviewShowsTheSelectedCollection)
{
    writeArchive();
    TfrmListaplaylist &w = open();
    w.printPreviewClick(); // no row chosen yet
    EXPECT_THAT(dialogs.messages(), ElementsAre("Seleziona prima una collezione dell'elenco."));

    select(3); // CD 1
    bool shown = false;
    // Queued before the preview opens, because printPreviewClick() returns only when it is closed.
    QTimer::singleShot(0, [&] {
        auto *preview = qobject_cast<printing::PrintPreviewDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(preview, nullptr);
        shown = true;
        EXPECT_EQ(preview->windowTitle(), QStringLiteral("Anteprima di stampa"));
        EXPECT_EQ(preview->layout().rowCount(), 3u);
        // Rows and pages are final only when the layout has finished; before that the count of 1
        // could still grow.
        EXPECT_TRUE(preview->layout().finished());
        EXPECT_EQ(preview->layout().pageCount(), 1);
        EXPECT_EQ(preview->printer().docName(), QStringLiteral("CD 1 - Rock"));
        EXPECT_EQ(preview->progressLabel->text(), QStringLiteral("3 canzoni in 1 pagina."));
        // Closes the preview so that the call below can return.
        preview->reject();
    });
    w.printPreviewClick();
    // Catches a callback that never ran or stopped at its ASSERT, neither of which would set the
    // flag.
    EXPECT_TRUE(shown);
    EXPECT_TRUE(dialogs.errors().isEmpty());
}

// "Leggi i tag" reads a collection's tags again and stores them.
TEST_F(CollectionsWindow, ReadingTheTagsAgain)
{
    writeArchive();
    // Replaces the bare names from writeArchive() with full paths, which can be mapped through
    // drive C:.
    arch.writeData(QStringLiteral("plfile_1.dat"), "C:\\a.mp3\r\nC:\\b.mp3\r\n");
    drives.setDrives({FakeDriveTable::folderDrive('C', arch.path(QStringLiteral("disk")))});
    SongTags tags;
    tags.title = QStringLiteral("Estate");
    // The fake reader looks songs up by host path, so the Windows path is mapped first. Only b.mp3
    // gets tags.
    tagReader.setTags(mapping.toHostBytes(QStringLiteral("C:\\b.mp3")), tags);
    TfrmListaplaylist &w = open();
    select(0); // playlist 1
    w.readTagsClick();
    EXPECT_THAT(dialogs.messages(), ElementsAre("1 canzoni con tag su 2."));
    // The tag file is read together with the list it belongs to, because its entries follow that
    // list's songs.
    const std::optional<std::vector<SongTags>> stored =
        tagfile::parse(arch.file(QStringLiteral("tags/plfile_1.tags")), arch.data(QStringLiteral("plfile_1.dat")));
    // An ASSERT, because the optional is dereferenced next.
    ASSERT_TRUE(stored.has_value());
    // One entry per song in list order: a.mp3 has no tags but keeps an empty entry, so that b.mp3
    // stays second.
    EXPECT_EQ(*stored, (std::vector<SongTags>{{}, tags}));
}

} // namespace
