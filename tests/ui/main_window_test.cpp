/*
 * Starts the main window on a temporary archive and fakes, and checks loading, searching,
 * reloading, resetting, layout, keyboard and the notice that another program changed the archive.
 * Tests that need songs from the beginning put config.ini and the list files in place before
 * start(), since the window loads them there; without them it opens on a first-run archive that
 * has no songs. Commands run either as a direct call, such as reloadClick(), or by pressing the
 * widget, and results are read from rows(), the labels and the recorded boxes. Two totals recur:
 * ncanz counts the songs in the statistics, catalogue().allCount() those of excluded CDs too.
 */
#include "store/ArchiveSetup.h"
#include "store/IniFile.h"
#include "ui/ArchiveWatch.h"
#include "tests/ui/MainWindowFixture.h"
#include "ui/DriveComboBox.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gmock/gmock.h>

namespace {

using ::testing::ElementsAre;

const QString kWelcome = QStringLiteral(
    "Benvenuto in Verlindo 0.2! Ora il programma creerà il file di configurazione. Premi OK per continuare.");

// Jazz is listed under [ESCLUDI-CD] as well, so its songs are loaded but left out of the
// statistics. The text names three collections, and a full load needs the list file of each:
// cdfile_1.dat, cdfile_2.dat and plfile_1.dat.
const QByteArray kArchive =
    "[ESTENSIONI]\r\nest1=*.mp3\r\n[TITOLI-PLAYLIST]\r\npl1=Estate\r\n[TITOLI-CD]\r\ncd1=Rock\r\ncd2=Jazz\r\n"
    "[TITOLO-FILE]\r\nIsList=0\r\n[ESCLUDI-CD]\r\ncd2=Jazz\r\n";

class StartUp : public MainWindowTest {};

TEST_F(StartUp, FirstRunCreatesTheArchiveAndGreetsOnce)
{
    start();
    EXPECT_EQ(dialogs.messages(), QStringList{kWelcome});
    EXPECT_EQ(arch.config(), archive::firstRunConfig());
    EXPECT_TRUE(arch.exists(QStringLiteral("data")));
    EXPECT_EQ(window->ncanz->text(), QStringLiteral("0"));
    EXPECT_EQ(window->lstat->text(), QStringLiteral("Elenco canzoni caricato."));
    EXPECT_THAT(window->Extensions(), ElementsAre("*.mp3", "*.wma", "*.ogg"));

    // The second start finds config.ini in place, so with the recorded boxes cleared no call at
    // all may be left.
    dialogs.clear();
    start();
    EXPECT_TRUE(dialogs.calls().isEmpty());
}

TEST_F(StartUp, ExistingArchiveIsLoadedAndCounted)
{
    arch.writeConfig(kArchive);
    arch.writeData(QStringLiteral("cdfile_1.dat"), "Musica\\uno.mp3\r\nMusica\\due.wma\r\n");
    arch.writeData(QStringLiteral("cdfile_2.dat"), "jazz.mp3\r\n");
    arch.writeData(QStringLiteral("plfile_1.dat"), "C:\\Estate\\sole.mp3\r\n");
    start();
    EXPECT_TRUE(dialogs.calls().isEmpty());
    EXPECT_EQ(window->ncanz->text(), QStringLiteral("3")); // the excluded CD does not count
    EXPECT_EQ(window->settings().cdCount(), 2);
    // Three in the statistics and one on the excluded CD.
    EXPECT_EQ(window->catalogue().allCount(), 4u);
}

TEST_F(StartUp, AMissingListFileIsReportedAndTheLoadStops)
{
    arch.writeConfig(kArchive);
    arch.writeData(QStringLiteral("cdfile_1.dat"), "a.mp3\r\n");
    start();
    // cdfile_2.dat and plfile_1.dat are both missing, yet there is one error: the load stops at
    // the first file it cannot open.
    ASSERT_EQ(dialogs.errors().size(), 1);
    EXPECT_TRUE(dialogs.errors()[0].startsWith(QStringLiteral("Cannot open file ")));
    EXPECT_TRUE(dialogs.errors()[0].endsWith(QStringLiteral("cdfile_2.dat")));
    EXPECT_EQ(window->ncanz->text(), QStringLiteral("0")); // the count was never shown
    EXPECT_NE(window->lstat->text(), QStringLiteral("Elenco canzoni caricato."));
    // What was read before the stop stays: the single song of cdfile_1.dat.
    EXPECT_EQ(window->catalogue().allCount(), 1u);
}

class Search : public MainWindowTest {
protected:
    void SetUp() override
    {
        arch.writeConfig(kArchive);
        arch.writeData(QStringLiteral("cdfile_1.dat"), "Musica\\uno.mp3\r\nMusica\\due.wma\r\n");
        arch.writeData(QStringLiteral("cdfile_2.dat"), "jazz.mp3\r\n");
        // The upper-case extension shows that a search for mp3 ignores case.
        arch.writeData(QStringLiteral("plfile_1.dat"), "C:\\Estate\\sole.MP3\r\n");
        start();
    }
};

TEST_F(Search, FindsInTheStatisticsSongsOrInAllSongs)
{
    search(QStringLiteral("mp3"));
    EXPECT_THAT(rows(), ElementsAre("CD|Rock|Musica\\uno.mp3", "Playlist|Estate|C:\\Estate\\sole.MP3"));
    // The second number is the songs searched, not all in the archive: uno, due and sole.
    EXPECT_EQ(window->nris->text(), QStringLiteral("Trovate 2 canzoni su 3"));

    window->cbin->setChecked(true);
    EXPECT_EQ(rows().size(), 2); // changing the box does not search by itself
    window->Button5Click();
    // CDs come first in order of number, then playlists, with Jazz now in its place between them.
    EXPECT_THAT(rows(),
                ElementsAre("CD|Rock|Musica\\uno.mp3", "CD|Jazz|jazz.mp3", "Playlist|Estate|C:\\Estate\\sole.MP3"));
    EXPECT_EQ(window->nris->text(), QStringLiteral("Trovate 3 canzoni su 4"));

    search(QStringLiteral("flac"));
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(window->nris->text(), QStringLiteral("Nessun risultato trovato."));
}

TEST_F(Search, AnEmptyTextKeepsTheRows)
{
    search(QStringLiteral("uno"));
    // The message replaces the count, but the row found for uno stays.
    search(QString());
    EXPECT_EQ(window->nris->text(), QStringLiteral("Seleziona un criterio di ricerca valido."));
    EXPECT_THAT(rows(), ElementsAre("CD|Rock|Musica\\uno.mp3"));
}

TEST_F(Search, EnterInTheSearchBoxSearches)
{
    window->txtSearch->setText(QStringLiteral("sole"));
    QTest::keyClick(window->txtSearch, Qt::Key_Return);
    EXPECT_THAT(rows(), ElementsAre("Playlist|Estate|C:\\Estate\\sole.MP3"));
}

TEST_F(Search, ReloadRunsTheSearchAgainOrEmptiesTheList)
{
    search(QStringLiteral("mp3"));
    // The bracket at the end of the searched text picks the entry under [TITOLI-CD]: the one under
    // [ESCLUDI-CD] ends the file and has no bracket after it. So cd3 becomes a title and not an
    // exclusion.
    arch.writeConfig(QByteArray(kArchive).replace("cd2=Jazz\r\n[", "cd2=Jazz\r\ncd3=Nuovo\r\n["));
    arch.writeData(QStringLiteral("cdfile_3.dat"), "nuovo.mp3\r\n");
    window->reloadClick();
    EXPECT_THAT(rows(),
                ElementsAre("CD|Rock|Musica\\uno.mp3", "CD|Nuovo|nuovo.mp3", "Playlist|Estate|C:\\Estate\\sole.MP3"));
    // Three songs in the statistics before, and one more on the new CD.
    EXPECT_EQ(window->ncanz->text(), QStringLiteral("4"));
    EXPECT_EQ(window->lstat->text(), QStringLiteral("Elenco canzoni aggiornato."));

    // Unlike a search for an empty text, which keeps the rows, a reload with nothing to search for
    // empties the list.
    window->txtSearch->clear();
    window->reloadClick();
    EXPECT_TRUE(rows().isEmpty());
}

TEST_F(Search, ReloadRecreatesAMissingConfigurationWithoutGreeting)
{
    // The list files stay on disk, but the new configuration names no collection, so nothing is
    // counted.
    QFile::remove(arch.paths().configFile());
    dialogs.clear();
    window->reloadClick();
    EXPECT_EQ(arch.config(), archive::firstRunConfig());
    EXPECT_TRUE(dialogs.calls().isEmpty());
    EXPECT_EQ(window->ncanz->text(), QStringLiteral("0"));
}

class Reset : public MainWindowTest {
protected:
    void SetUp() override
    {
        // With IsList=1 the song in filelist.dat is loaded too. The count is then 3: uno.mp3,
        // tre.mp3 and C:\a.mp3, without due.mp3 on the excluded CD.
        arch.writeConfig(QByteArray(kArchive).replace("IsList=0", "IsList=1"));
        arch.writeData(QStringLiteral("cdfile_1.dat"), "uno.mp3\r\n");
        arch.writeData(QStringLiteral("cdfile_2.dat"), "due.mp3\r\n");
        arch.writeData(QStringLiteral("plfile_1.dat"), "tre.mp3\r\n");
        arch.writeData(QStringLiteral("filelist.dat"), "C:\\a.mp3\r\n");
        arch.writeData(QStringLiteral("filetitle.dat"), "A\r\n");
        start();
        dialogs.clear();
    }
};

TEST_F(Reset, AnsweredNoChangesNothing)
{
    const QByteArray before = arch.config();
    dialogs.answerQuestion(false);
    window->Button9Click();
    ASSERT_EQ(dialogs.calls().size(), 1);
    EXPECT_EQ(dialogs.calls()[0].caption, QStringLiteral("Reset impostazioni"));
    EXPECT_EQ(dialogs.calls()[0].text, QStringLiteral("Sei sicuro di voler resettare tutte le opzioni del programma?"));
    EXPECT_EQ(arch.config(), before);
    EXPECT_TRUE(arch.exists(QStringLiteral("data/filelist.dat")));
    EXPECT_EQ(window->ncanz->text(), QStringLiteral("3"));
}

TEST_F(Reset, AnsweredYesForgetsTheCollectionsButKeepsTheirFiles)
{
    dialogs.answerQuestion(true);
    window->Button9Click();
    EXPECT_EQ(arch.config(), archive::firstRunConfig());
    // These two files are deleted, whereas cdfile_1.dat stays on disk though config.ini no longer
    // names it.
    EXPECT_FALSE(arch.exists(QStringLiteral("data/filelist.dat")));
    EXPECT_FALSE(arch.exists(QStringLiteral("data/filetitle.dat")));
    EXPECT_TRUE(arch.exists(QStringLiteral("data/cdfile_1.dat")));
    EXPECT_EQ(window->settings().cdCount(), 0);
    EXPECT_EQ(window->ncanz->text(), QStringLiteral("0"));
    EXPECT_EQ(window->lstat->text(), QStringLiteral("Impostazioni resettate."));
    EXPECT_EQ(dialogs.calls().size(), 1); // no welcome message
}

class Window : public MainWindowTest {};

TEST_F(Window, LayoutCaptionsAndPlaces)
{
    start();
    TfrmMain &w = *window;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Verlindo 0.2"));
    struct Place {
        QWidget *control;
        QString caption;
        QRect rect;
    };
    // Buttons, check boxes included, group boxes and labels give their caption; other widgets give
    // an empty string. An edit field is therefore compared with an empty caption even when it
    // holds text, as txtoutfold does.
    auto text = [](QWidget *c) -> QString {
        if (auto *b = qobject_cast<QAbstractButton *>(c))
            return b->text();
        if (auto *g = qobject_cast<QGroupBox *>(c))
            return g->title();
        if (auto *l = qobject_cast<QLabel *>(c))
            return l->text();
        return {};
    };
    // Places are relative to the parent widget, so Button2 at (16, 56) and Button11 at (16, 55) do
    // not overlap: each is measured from the corner of its own group box.
    const Place places[] = {
        {w.GroupBox1, QStringLiteral("Gestione database:"), QRect(0, 0, 201, 201)},
        {w.Button1, QStringLiteral("Importa canzoni da CD dati ..."), QRect(16, 24, 169, 25)},
        {w.Button2, QStringLiteral("Aggiungi canzoni da playlist ..."), QRect(16, 56, 169, 25)},
        {w.Button3, QStringLiteral("Importa canzoni da cartella ..."), QRect(16, 88, 169, 25)},
        {w.Button10, QStringLiteral("Aggiungi singole canzoni ..."), QRect(16, 120, 169, 25)},
        {w.Button4, QStringLiteral("Elenco playlist importate ..."), QRect(16, 168, 169, 25)},
        {w.GroupBox3, QStringLiteral("Statistiche generali archivio:"), QRect(0, 208, 201, 92)},
        {w.Button11, QStringLiteral("Statistiche avanzate ..."), QRect(16, 55, 169, 25)},
        {w.GroupBox4, QStringLiteral("Opzioni di copia da CD:"), QRect(0, 302, 201, 91)},
        {w.drivel, QString(), QRect(16, 36, 171, 22)},
        {w.SpeedButton1, QStringLiteral("Applica"), QRect(129, 61, 57, 22)},
        {w.GroupBox2, QStringLiteral("Ricerca canzone:"), QRect(208, 0, 548, 393)},
        {w.lista, QString(), QRect(16, 24, 524, 313)},
        {w.txtSearch, QString(), QRect(16, 360, 444, 21)},
        {w.Button5, QStringLiteral("Cerca"), QRect(464, 358, 75, 25)},
        {w.GroupBox5, QStringLiteral("Copia canzone:"), QRect(0, 394, 756, 121)},
        {w.txtcopyfrom, QString(), QRect(16, 32, 732, 21)},
        {w.txtoutfold, QString(), QRect(16, 72, 572, 21)},
        {w.Button6, QStringLiteral("Sfoglia ..."), QRect(592, 70, 75, 25)},
        {w.BitBtn1, QStringLiteral("Copia"), QRect(672, 70, 75, 25)},
        {w.SpeedButton2, QStringLiteral("Applica"), QRect(129, 94, 57, 22)},
        {w.reload, QStringLiteral("Aggiorna"), QRect(0, 522, 75, 25)},
        {w.Panel1, QString(), QRect(80, 520, 257, 25)},
        {w.Button9, QStringLiteral("Resetta ..."), QRect(347, 522, 75, 25)},
        {w.Button7, QStringLiteral("Avanzate ..."), QRect(429, 522, 75, 25)},
        {w.Button8, QStringLiteral("About ..."), QRect(511, 522, 75, 25)},
        {w.BitBtn3, QStringLiteral("Aiuto"), QRect(592, 522, 75, 25)},
        {w.BitBtn2, QStringLiteral("Esci"), QRect(673, 522, 75, 25)},
    };
    for (const Place &p : places) {
        EXPECT_EQ(p.control->geometry(), p.rect) << p.control->objectName().toStdString();
        EXPECT_EQ(text(p.control), p.caption) << p.control->objectName().toStdString();
    }
    const std::pair<QWidget *, QString> labels[] = {
        {w.Label1, QStringLiteral("N.totale canzoni:")},
        {w.ncanz, QStringLiteral("0")},
        {w.Label4, QStringLiteral("Seleziona drive:")},
        {w.cfcd, QStringLiteral("Drive predefinito")},
        {w.Label5, QStringLiteral("Ricerca:")},
        {w.nris, QStringLiteral("(risultati)")},
        {w.cbin, QStringLiteral("Includi canzoni fuori dalle statistiche")},
        {w.Label6, QStringLiteral("Copia questa canzone da:")},
        {w.Label7, QStringLiteral("Cartella di destinazione:")},
        {w.ctodef, QStringLiteral("Cartella predefinita")},
        {w.cbplayafter, QStringLiteral("Riproduci la canzone dopo la copia")},
    };
    for (const auto &[control, caption] : labels)
        EXPECT_EQ(text(control), caption) << control->objectName().toStdString();
    EXPECT_EQ(w.txtoutfold->text(), QStringLiteral("C:\\"));
    EXPECT_FALSE(w.cbin->isChecked());
    EXPECT_FALSE(w.cbplayafter->isChecked());
    EXPECT_TRUE(w.Button5->font().bold());
    EXPECT_TRUE(w.BitBtn1->font().bold());
    const auto *header = w.lista->horizontalHeader();
    EXPECT_EQ(header->sectionSize(0), 70);
    EXPECT_EQ(header->sectionSize(1), 100);
    EXPECT_EQ(w.lista->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Canzone"));
}

TEST_F(Window, ResizingGrowsTheListAndKeepsButtonsAtTheirEdges)
{
    start();
    TfrmMain &w = *window;
    const QSize before = w.size();
    w.resize(before + QSize(100, 50));
    // Lets pending resize and layout events reach the child widgets before they are measured.
    QApplication::processEvents();
    EXPECT_EQ(w.GroupBox1->geometry(), QRect(0, 0, 201, 201));
    // The extra 100 by 50 goes to the box of the result list: 548 + 100 = 648 wide and 393 + 50 =
    // 443 high. What lies below moves down by 50, GroupBox5 from 394 to 444, and the buttons at
    // the right edge move by 100, Button5 from 464 to 564, without growing.
    EXPECT_EQ(w.GroupBox2->geometry(), QRect(208, 0, 648, 443));
    EXPECT_EQ(w.lista->geometry(), QRect(16, 24, 624, 363));
    EXPECT_EQ(w.txtSearch->geometry(), QRect(16, 410, 544, 21));
    EXPECT_EQ(w.Button5->geometry(), QRect(564, 408, 75, 25));
    EXPECT_EQ(w.GroupBox5->geometry(), QRect(0, 444, 856, 121));
    EXPECT_EQ(w.BitBtn1->geometry(), QRect(772, 70, 75, 25));
    EXPECT_EQ(w.reload->geometry(), QRect(0, 572, 75, 25));
    EXPECT_EQ(w.BitBtn2->geometry(), QRect(773, 572, 75, 25));
    EXPECT_EQ(w.cbplayafter->pos(), QPoint(392, 96));
}

TEST_F(Window, StatusPanelBringsBackTheTitleAndHelpOpensThePage)
{
    start();
    // The reload leaves a message in the status line, so the return of the title can be seen.
    window->reloadClick();
    EXPECT_EQ(window->lstat->text(), QStringLiteral("Elenco canzoni aggiornato."));
    QTest::mouseMove(window->Panel1, QPoint(100, 10));
    // Sent straight to the panel, so the handler gets a move event wherever the mouse pointer
    // really is.
    QMouseEvent move(QEvent::MouseMove, QPointF(100, 10), QPointF(100, 10), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window->Panel1, &move);
    EXPECT_EQ(window->lstat->text(), QStringLiteral("Verlindo 0.2"));

    window->BitBtn3->click();
    EXPECT_EQ(shell.opened, QStringList{QStringLiteral("aiuto.htm")});
}

TEST_F(Window, ACommandsFileErrorGoesToTheErrorBox)
{
    start();
    // Written after start(), so the window opens on an empty archive and the error comes from the
    // command rather than from the first load.
    arch.writeConfig(kArchive);
    window->reload->click(); // cdfile_1.dat is missing
    ASSERT_EQ(dialogs.errors().size(), 1);
    EXPECT_TRUE(dialogs.errors()[0].startsWith(QStringLiteral("Cannot open file ")));
    EXPECT_NE(window->lstat->text(), QStringLiteral("Elenco canzoni aggiornato."));
}

} // namespace

namespace {

class Keyboard : public MainWindowTest {
protected:
    void SetUp() override
    {
        arch.writeConfig(kArchive);
        arch.writeData(QStringLiteral("cdfile_1.dat"), "Musica\\uno.mp3\r\n");
        arch.writeData(QStringLiteral("cdfile_2.dat"), "jazz.mp3\r\n");
        arch.writeData(QStringLiteral("plfile_1.dat"), "C:\\Estate\\sole.mp3\r\n");
        start();
        // With a text ready, an Enter that searches changes nris; as the excluded CD is left out,
        // that gives 2 songs of 2.
        window->txtSearch->setText(QStringLiteral("mp3"));
    }
};

// Enter presses the button that has the focus; anywhere else it runs "Cerca".
TEST_F(Keyboard, EnterPressesTheFocusedButtonElseSearches)
{
    QTest::keyClick(window->BitBtn1, Qt::Key_Return); // "Copia" with no song chosen
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Devi selezionare una canzone da copiare.")});
    // Still the starting text: Enter on the button did not search as well.
    EXPECT_EQ(window->nris->text(), QStringLiteral("(risultati)"));

    // A check box is not pressed by Enter, so the key goes on to the search.
    QTest::keyClick(window->cbin, Qt::Key_Return);
    EXPECT_EQ(window->nris->text(), QStringLiteral("Trovate 2 canzoni su 2"));
    // Key_Enter is the one on the number pad, a different code from Key_Return, and must do the
    // same.
    QTest::keyClick(window->txtSearch, Qt::Key_Enter);
    EXPECT_EQ(rows().size(), 2);

    // Comes last, as it closes the window; that it was visible until now shows the key did it.
    ASSERT_TRUE(window->isVisible());
    QTest::keyClick(window->BitBtn2, Qt::Key_Return); // "Esci"
    EXPECT_FALSE(window->isVisible());
}

TEST_F(Keyboard, FlatButtonsTakeNoFocus)
{
    // A button that takes no focus cannot be the focused one, so clicking Applica leaves Enter
    // with the widget that had it.
    EXPECT_EQ(window->SpeedButton1->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(window->SpeedButton2->focusPolicy(), Qt::NoFocus);
}

// The outcome of a search is always readable whole: it never runs under the
// check box beside it, nor over "Ricerca:".
TEST_F(Window, TheSearchOutcomeFitsItsPlace)
{
    start();
    TfrmMain &w = *window;
    const QSize designed = w.size();
    // The smallest size, a larger one and the smallest again, so that shrinking back is covered as
    // well as growing.
    for (const QSize grow : {QSize(0, 0), QSize(300, 40), QSize(0, 0)}) {
        w.resize(w.minimumSize() + grow);
        QApplication::processEvents();
        // The empty text gives the long request for a valid criterion, and x gives the short
        // answer that nothing was found, since this archive has no songs.
        for (const QString &text : {QString(), QStringLiteral("x")}) {
            w.txtSearch->setText(text);
            w.Button5Click();
            const QRect outcome = w.nris->geometry();
            const QFontMetrics metrics(w.nris->font());
            EXPECT_GE(outcome.width(), metrics.horizontalAdvance(w.nris->text())) << w.nris->text().toStdString();
            EXPECT_LT(outcome.right(), w.cbin->geometry().left()) << w.nris->text().toStdString();
            // Measured to the end of the words, not of the label widget, which may be wider than
            // they are.
            EXPECT_GT(outcome.left(),
                      w.Label5->x() + QFontMetrics(w.Label5->font()).horizontalAdvance(w.Label5->text()));
            EXPECT_EQ(outcome.top(), w.cbin->y() + 2);
        }
    }
    // Where the text fits, it stands at its own place.
    w.resize(designed);
    QApplication::processEvents();
    w.txtSearch->setText(QStringLiteral("x"));
    w.Button5Click();
    EXPECT_EQ(w.nris->pos(), QPoint(96, 344));
}

// Every label is as high as its font, so no letter's tail is cut.
TEST_F(Window, LabelsAreAsHighAsTheirFont)
{
    start();
    for (QLabel *label : {window->Label1, window->ncanz, window->Label4, window->Label5, window->nris, window->Label6,
                          window->Label7, window->lstat})
        EXPECT_GE(label->height(), QFontMetrics(label->font()).height()) << label->objectName().toStdString();
}

// A disc image mounted after the start shows in the drive list when it is
// refreshed (on "Aggiorna", or when the list is opened); the drive chosen stays.
TEST_F(Window, TheDriveListFollowsTheDrivesMountedSinceTheStart)
{
    start();
    // e: is not the first drive, so its staying chosen cannot be mistaken for a reset to the
    // first.
    window->drivel->selectLetter(QLatin1Char('e'));
    drives.setDrives({FakeDriveTable::folderDrive('C', arch.path(QStringLiteral("disk"))),
                      FakeDriveTable::cdDrive('D', QString(), QStringLiteral("MUSICA")),
                      FakeDriveTable::cdDrive('E', QString(), QString()),
                      FakeDriveTable::cdDrive('F', arch.path(QStringLiteral("disk")), QStringLiteral("Immagine"))});
    window->reloadClick();
    // Four drives are mounted, but the folder drive C: is not listed.
    ASSERT_EQ(window->drivel->count(), 3);
    EXPECT_EQ(window->drivel->itemText(2), QStringLiteral("f: [immagine]"));
    EXPECT_EQ(window->drivel->driveLetter(), QLatin1Char('e'));

    // The chosen drive is gone: the first one is chosen, and the copy box follows.
    window->txtcopyfrom->setText(QStringLiteral("e:\\Musica\\uno.mp3"));
    drives.setDrives({FakeDriveTable::cdDrive('D', QString(), QStringLiteral("MUSICA"))});
    // Opening the list refreshes it without a reload; hidePopup then closes it again.
    window->drivel->showPopup();
    window->drivel->hidePopup();
    EXPECT_EQ(window->drivel->count(), 1);
    EXPECT_EQ(window->drivel->driveLetter(), QLatin1Char('d'));
    EXPECT_EQ(window->txtcopyfrom->text(), QStringLiteral("e:\\Musica\\uno.mp3")); // e: is no longer a CD drive
}

} // namespace

namespace {

class ArchiveChangedElsewhere : public MainWindowTest {};

const QString kChangedElsewhere = QStringLiteral("Archivio modificato da altri: premi Aggiorna.");

// Another program changes the archive: the status line says so and asks for
// "Aggiorna"; until then the window keeps the catalogue it loaded. What the
// window changes itself is no news.
TEST_F(ArchiveChangedElsewhere, IsToldInTheStatusLineAndTheCatalogueWaitsForAggiorna)
{
    arch.writeConfig(kArchive);
    arch.writeData(QStringLiteral("cdfile_1.dat"), "Musica\\uno.mp3\r\n");
    arch.writeData(QStringLiteral("cdfile_2.dat"), "jazz.mp3\r\n");
    arch.writeData(QStringLiteral("plfile_1.dat"), "C:\\Estate\\sole.mp3\r\n");
    fs.addFolder(QStringLiteral("C:\\Copie"));
    start();
    // look() answers whether others have changed the archive since the window loaded it, and a
    // true answer comes with the notice in the status line. Calling it directly spares the test a
    // wait.
    EXPECT_FALSE(window->archiveWatch().look());

    window->ctodef->setChecked(true);
    window->txtoutfold->setText(QStringLiteral("C:\\Copie"));
    window->SpeedButton2->click();
    EXPECT_FALSE(window->archiveWatch().look()) << "its own change told as another program's";

    SystemHostFiles otherFiles;
    // A second Archive on the same paths, with host files of its own, plays the other program:
    // nothing it writes passes through the window.
    Archive other(arch.paths(), otherFiles);
    editConfig(other, [](SnapshotIni &ini) {
        ini.writeString(QStringLiteral("TITOLI-CD"), QStringLiteral("cd3"), QStringLiteral("Blues"));
    });
    // The reload further down needs this file, since cd3 is in config.ini now.
    arch.writeData(QStringLiteral("cdfile_3.dat"), "blues.mp3\r\n");
    EXPECT_TRUE(window->archiveWatch().look());
    EXPECT_EQ(window->lstat->text(), kChangedElsewhere);
    EXPECT_LE(window->lstat->fontMetrics().horizontalAdvance(kChangedElsewhere), window->lstat->width());
    EXPECT_EQ(window->Panel1->toolTip(),
              QStringLiteral("L'archivio è stato modificato da un altro programma dopo che questa finestra l'ha "
                             "caricato: premi \"Aggiorna\" per ricaricarlo."));
    // Still uno, jazz and sole, though the archive on disk has four songs by now.
    EXPECT_EQ(window->catalogue().allCount(), 3u);
    // Told again after the status line has shown something else.
    window->txtSearch->setText(QStringLiteral("jazz"));
    window->Button5Click();
    EXPECT_TRUE(window->archiveWatch().look());
    EXPECT_EQ(window->lstat->text(), kChangedElsewhere);

    window->reload->click();
    EXPECT_EQ(window->catalogue().allCount(), 4u);
    EXPECT_FALSE(window->archiveWatch().look());

    // A list file written in place, as a text editor may.
    QFile list(arch.paths().cdFile(3));
    ASSERT_TRUE(list.open(QIODevice::Append));
    // config.ini is untouched here: the watch has to notice a change in a list file alone.
    list.write("altro.mp3\r\n");
    list.close();
    EXPECT_TRUE(window->archiveWatch().look());
}

} // namespace
