// The find-and-share commands of the windows: the results list's menu, the
// export, the duplicates window and the disc comparison, on fakes.

#include "catalogue/DuplicatesModel.h"
#include "store/TagFile.h"
#include "tests/ui/MainWindowFixture.h"
#include "ui/DriveComboBox.h"
#include "ui/DiscComparisonWindow.h"
#include "ui/DuplicatesWindow.h"
#include "ui/TypingSearch.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QStandardItemModel>

#include <gmock/gmock.h>

namespace {

using ::testing::ElementsAre;

// Starts the main window on two CDs and a playlist whose songs differ by an accent, by case or by
// what precedes the folder, so that each search choice changes the result in a way a test can see.
class FindShare : public MainWindowTest {
protected:
    void SetUp() override
    {
        // Jazz is listed under ESCLUDI-CD, so a plain search passes over its two songs and counts
        // 4 of the 6. The playlist title holds a comma and quotes on purpose: the export test
        // needs them. All of this is written before start(), so that the window opens on it.
        arch.writeConfig(
            "[ESTENSIONI]\r\nest1=*.mp3\r\n[TITOLI-PLAYLIST]\r\npl1=Estate, \"23\"\r\n"
            "[TITOLI-CD]\r\ncd1=Rock\r\ncd2=Jazz\r\n[TITOLO-FILE]\r\nIsList=0\r\n[ESCLUDI-CD]\r\ncd2=Jazz\r\n");
        // The two escapes are the UTF-8 bytes of é. The dot after them is not a hexadecimal digit,
        // so it ends the second escape.
        arch.writeData(QStringLiteral("cdfile_1.dat"), "Musica\\Perch\xc3\xa9.mp3\r\nRock\\uno.mp3\r\n");
        arch.writeData(QStringLiteral("cdfile_2.dat"), "Jazz\\uno.mp3\r\nrock\\UNO.mp3\r\n");
        arch.writeData(QStringLiteral("plfile_1.dat"), "C:\\Musica\\perche.mp3\r\nC:\\Rock\\uno.mp3\r\n");
        start();
    }

    // Lists a widget's actions in order, with "-" for a separator, so a comparison also checks
    // where the separators stand.
    static QStringList captions(const QWidget *widget)
    {
        QStringList texts;
        for (const QAction *action : widget->actions())
            texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        return texts;
    }

    // CD 1's first song gets its tags, and the window reads the archive again.
    void tagFirstSong()
    {
        arch.writeFile(QStringLiteral("tags/cdfile_1.tags"),
                       tagfile::format(arch.data(QStringLiteral("cdfile_1.dat")),
                                       {SongTags{QStringLiteral("Lucio"), QStringLiteral("Vento"),
                                                 QStringLiteral("Cielo"), QStringLiteral("Pop"), 2004, 1, 185, 128},
                                        SongTags()}));
        window->reloadClick();
    }

    // Runs the window's events until the typed search is on show.
    void waitForTyping()
    {
        QElapsedTimer timer;
        timer.start();
        // Each turn handles events for at most about 20 ms, and the whole wait gives up after a
        // minute, so a stuck search fails the test instead of hanging it.
        while (window->typingSearch().busy() && timer.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // A fatal assertion in a helper returns from the helper alone: the calling test is marked
        // as failed but goes on.
        ASSERT_FALSE(window->typingSearch().busy());
    }

    // Finds an action by its exact caption, the & of the mnemonic included. ADD_FAILURE is used
    // because a fatal assertion cannot stand in a function that returns a value; the caller then
    // receives null.
    QAction *command(const QWidget *widget, const QString &caption)
    {
        for (QAction *action : widget->actions()) {
            if (action->text() == caption)
                return action;
        }
        ADD_FAILURE() << "no command " << qPrintable(caption);
        return nullptr;
    }
};

TEST_F(FindShare, TheListsMenusHoldTheCommands)
{
    // With this policy Qt builds the context menu from the widget's own actions, so the order of
    // actions() is the order of the menu.
    EXPECT_EQ(window->lista->contextMenuPolicy(), Qt::ActionsContextMenu);
    EXPECT_THAT(captions(window->lista),
                ElementsAre("Cerca ogni &parola, in qualsiasi ordine", "Lettere &accentate come quelle senza accento",
                            "Cerca anche in artista, &titolo, album e genere", "Cerca mentre &scrivi", "-",
                            "&Esporta ...", "&Doppioni ...",
                            "&Mostra i tag"));
    EXPECT_THAT(captions(window->drivel), ElementsAre("&Confronta il disco con l'archivio ..."));
}

TEST_F(FindShare, TheChoicesChangeWhatCercaFinds)
{
    // By default an accent counts: "perche" finds the playlist's perche.mp3 and misses Perché.mp3
    // on CD 1.
    search(QStringLiteral("perche"));
    EXPECT_THAT(rows(), ElementsAre("Playlist|Estate, \"23\"|C:\\Musica\\perche.mp3"));
    window->searchWithoutAccents->setChecked(true);
    // Runs the search again with the text still in the box, now that the choice has changed.
    window->Button5Click();
    EXPECT_THAT(rows(), ElementsAre("CD|Rock|Musica\\Perché.mp3", "Playlist|Estate, \"23\"|C:\\Musica\\perche.mp3"));

    window->searchWords->setChecked(true);
    search(QStringLiteral("uno rock"));
    EXPECT_THAT(rows(), ElementsAre("CD|Rock|Rock\\uno.mp3", "Playlist|Estate, \"23\"|C:\\Rock\\uno.mp3"));
    EXPECT_EQ(window->nris->text(), QStringLiteral("Trovate 2 canzoni su 4"));
}

// With "Cerca mentre scrivi" on, a text typed key by key finds what "Cerca"
// finds, rows and count, whatever the search choices.
TEST_F(FindShare, TypingFindsWhatCercaFindsWithEveryChoice)
{
    // Without tags in the archive, "lucio" would find nothing under any choice and searchTags
    // would go untested.
    tagFirstSong();
    // Each of the four low bits drives one checkbox, so 0 to 15 covers every combination. For
    // example 5, binary 0101, checks cbin and searchWithoutAccents and leaves the other two off.
    for (int choices = 0; choices < 16; ++choices) {
        window->cbin->setChecked((choices & 1) != 0);
        window->searchWords->setChecked((choices & 2) != 0);
        window->searchWithoutAccents->setChecked((choices & 4) != 0);
        window->searchTags->setChecked((choices & 8) != 0);
        for (const char *text : {"perche", "UNO rock", "lucio", "musica\\p", "rock"}) {
            // Typing search is switched off first, so that the expected rows and count come from
            // the ordinary search alone.
            window->searchAsYouType->setChecked(false);
            search(QString::fromUtf8(text));
            const QStringList expected = rows();
            const QString count = window->nris->text();
            // Cleared while typing search is still off, so the keys below start from an empty box
            // and the clearing itself starts no search.
            window->txtSearch->clear();
            window->searchAsYouType->setChecked(true);
            QTest::keyClicks(window->txtSearch, QString::fromUtf8(text));
            waitForTyping();
            EXPECT_EQ(rows(), expected) << text << " choices " << choices;
            EXPECT_EQ(window->nris->text(), count) << text << " choices " << choices;
        }
    }
}

// Off, as the window starts, keys search nothing; on, the text there is
// searched at once; an empty text is answered as "Cerca" answers it, and
// the searches typed before it never show.
TEST_F(FindShare, TypingSearchesOnlyWhenChosenAndAnEmptyTextAsCerca)
{
    EXPECT_FALSE(window->searchAsYouType->isChecked());
    QTest::keyClicks(window->txtSearch, QStringLiteral("uno"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(rows().isEmpty());
    // The label still has its starting text, which shows that no search ran, rather than one that
    // found nothing.
    EXPECT_EQ(window->nris->text(), QStringLiteral("(risultati)"));

    window->searchAsYouType->setChecked(true);
    waitForTyping();
    EXPECT_THAT(rows(), ElementsAre("CD|Rock|Rock\\uno.mp3", "Playlist|Estate, \"23\"|C:\\Rock\\uno.mp3"));
    // Changing a choice searches again without a key. With cbin checked the two songs of Jazz
    // count too, so "uno" is found in 4 songs out of 6.
    window->cbin->setChecked(true);
    waitForTyping();
    EXPECT_EQ(window->nris->text(), QStringLiteral("Trovate 4 canzoni su 6"));

    // Three backspaces take away "uno" letter by letter, passing through "un" and "u", whose
    // searches may still be running when the box becomes empty.
    for (int key = 0; key < 3; ++key)
        QTest::keyClick(window->txtSearch, Qt::Key_Backspace);
    // The searches are first left to finish and the events are then run, so a late answer for "un"
    // or "u" would have its chance to replace the message checked below.
    ASSERT_TRUE(window->typingSearch().waitIdle(60000));
    QCoreApplication::processEvents();
    EXPECT_EQ(window->nris->text(), QStringLiteral("Seleziona un criterio di ricerca valido."));
    EXPECT_FALSE(window->typingSearch().busy());
}

TEST_F(FindShare, TagsAreSearchedByChoiceAndShownOnARow)
{
    tagFirstSong();
    // "lucio" stands in the tags and in no path, so it is found only once searchTags is checked.
    search(QStringLiteral("lucio"));
    EXPECT_TRUE(rows().isEmpty());
    window->searchTags->setChecked(true);
    window->Button5Click();
    ASSERT_THAT(rows(), ElementsAre("CD|Rock|Musica\\Perché.mp3"));
    // The tooltip is read from the third column, and 185 seconds appear as 3:05, that is 3 times
    // 60 plus 5.
    EXPECT_EQ(window->lista->model()->index(0, 2).data(Qt::ToolTipRole).toString(),
              "Artista: Lucio\nTitolo: Vento\nAlbum: Cielo\nAnno: 2004\nGenere: Pop\nTraccia: 1\nDurata: 3:05\n"
              "Bitrate: 128 kbit/s");
}

// The tags a row's tooltip shows, by the keys alone: Ctrl+I, or "Mostra i
// tag" in the menu that Shift+F10 opens; any key puts the box away.
TEST_F(FindShare, TheCurrentRowsTagsShowByTheKeysAlone)
{
    tagFirstSong();
    search(QStringLiteral("musica"));
    ASSERT_THAT(rows(), ElementsAre("CD|Rock|Musica\\Perché.mp3", "Playlist|Estate, \"23\"|C:\\Musica\\perche.mp3"));
    window->activateWindow();
    // Focus and shortcuts depend on the window being active, so the test stops here if the
    // platform does not activate it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTableView *list = window->lista;
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Home);
    ASSERT_EQ(list->currentIndex().row(), 0);

    QTest::keyClick(list, Qt::Key_I, Qt::ControlModifier);
    QApplication::processEvents();
    // The cast gives null if the open popup is something other than a label, so the check below
    // covers both no popup and the wrong one.
    auto *box = qobject_cast<QLabel *>(QApplication::activePopupWidget());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Artista: Lucio\nTitolo: Vento\nAlbum: Cielo\nAnno: 2004\nGenere: Pop\nTraccia: 1\n"
                           "Durata: 3:05\nBitrate: 128 kbit/s");
    // At the row, under it.
    const QRect row = list->visualRect(list->model()->index(0, 1));
    const QPoint under = list->viewport()->mapToGlobal(row.bottomLeft());
    // Allows 4 pixels between the row's bottom edge and the box.
    EXPECT_NEAR(box->y(), under.y(), 4);
    EXPECT_GE(box->x(), under.x());
    // A QPointer turns null when its object is destroyed, so it can be asked about the box after
    // closing, when the plain pointer may no longer be used.
    const QPointer<QLabel> gone(box);
    QTest::keyRelease(box, Qt::Key_I, Qt::ControlModifier); // the shortcut's keys let go: it stays
    QTest::keyRelease(box, Qt::Key_Control);
    EXPECT_EQ(QApplication::activePopupWidget(), box);
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    // Delivers the pending deferred deletions now. Running events by hand from a test does not
    // reliably do so, and the box would still exist at the next check.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
    EXPECT_EQ(QApplication::focusWidget(), list);

    // The next row has no tags: the menu, then its letter.
    QTest::keyClick(list, Qt::Key_Down);
    // The menu runs its own event loop and holds up the key click that opens it, so the key that
    // picks the command is scheduled beforehand. M is the mnemonic of "&Mostra i tag". An
    // assertion that fails in here leaves the lambda, not the test.
    QTimer::singleShot(0, [] {
        QWidget *menu = QApplication::activePopupWidget();
        ASSERT_NE(menu, nullptr);
        QTest::keyClick(menu, Qt::Key_M);
    });
    QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
    QApplication::processEvents();
    box = qobject_cast<QLabel *>(QApplication::activePopupWidget());
    ASSERT_NE(box, nullptr);
    // Row 1 is the playlist's song, and the tags were written for CD 1 alone.
    EXPECT_EQ(box->text(), QStringLiteral("Nessun tag per questa canzone."));
    QTest::keyClick(box, Qt::Key_Escape);
    // The missing tags are told in the same box as the others, not through a dialog.
    EXPECT_TRUE(dialogs.calls().isEmpty());
}

// Before a search there is no row to show the tags of.
TEST_F(FindShare, ShowingTheTagsWithNoRowAsksForOne)
{
    QAction *show = command(window->lista, QStringLiteral("&Mostra i tag"));
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(show->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_I));
    // Triggered directly, with no search made, so the list has no current row and the command
    // answers with a message instead of a box.
    show->trigger();
    EXPECT_THAT(dialogs.messages(), ElementsAre("Seleziona prima una canzone dell'elenco."));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(FindShare, ExportWritesTheChosenFormatWholeOrSaysWhyNot)
{
    search(QStringLiteral("uno"));
    // The save goes to the fake file system, so the target folder has to exist there and nothing
    // touches the real disk.
    fs.addFolder(QStringLiteral("C:\\Liste"));
    dialogs.answerSaveFile(SavedFile{QStringLiteral("C:\\Liste\\ricerca"), 1}); // no extension: the filter's format
    command(window->lista, QStringLiteral("&Esporta ..."))->trigger();
    ASSERT_EQ(dialogs.callsOf(FakeDialogs::Kind::SaveFile).size(), 1);
    EXPECT_EQ(dialogs.calls().last().defaultText, "ricerca");
    // The playlist title holds a comma and quotes, so it is wrapped in quotes and each inner quote
    // is doubled: Estate, "23" becomes "Estate, ""23""". The other fields need no quoting.
    EXPECT_EQ(
        fs.contents(QStringLiteral("C:\\Liste\\ricerca")),
        "Posizione,Titolo,Canzone\r\nCD,Rock,Rock\\uno.mp3\r\nPlaylist,\"Estate, \"\"23\"\"\",C:\\Rock\\uno.mp3\r\n");

    // From here on the fake refuses writes. The second export must then report the path and leave
    // no file behind, not even an empty one.
    fs.failWriteFile = true;
    dialogs.answerSaveFile(SavedFile{QStringLiteral("C:\\Liste\\r.html"), 0});
    command(window->lista, QStringLiteral("&Esporta ..."))->trigger();
    EXPECT_THAT(dialogs.errors(),
                ElementsAre("Impossibile salvare il file \"C:\\Liste\\r.html\": nulla è stato scritto."));
    EXPECT_FALSE(fs.fileExists(QStringLiteral("C:\\Liste\\r.html")));
}

TEST_F(FindShare, DuplicatesWindowListsTheGroupsAndSearchesOrCopiesARow)
{
    // The callbacks below write to these two by reference, so they are declared before the window
    // and outlive it.
    QString searched;
    SongEntry copied;
    DuplicatesWindow duplicates(services(), std::make_shared<Catalogue>(window->catalogue()), true,
                            DuplicatesActions{[&](const QString &text) { searched = text; },
                                              [&](const SongEntry &song) { copied = song; }});
    EXPECT_EQ(duplicates.windowTitle(), "Doppioni");
    EXPECT_THAT(modelRows(*duplicates.model),
                ElementsAre("Rock\\uno.mp3|CD|Rock|Rock\\uno.mp3", "Rock\\uno.mp3|CD|Jazz|rock\\UNO.mp3",
                            "Rock\\uno.mp3|Playlist|Estate, \"23\"|C:\\Rock\\uno.mp3"));
    EXPECT_EQ(duplicates.summary->text(), "1 gruppi di doppioni, 3 canzoni");

    duplicates.table->selectRow(1);
    duplicates.copyButton->click();
    // For the same row the two buttons hand over different things: copying gives the row's own
    // song as it is spelt there, searching gives the text of its group.
    EXPECT_EQ(copied.path, "rock\\UNO.mp3");
    duplicates.searchButton->click();
    EXPECT_EQ(searched, "Rock\\uno.mp3");
}

TEST_F(FindShare, DiscComparisonShowsTheVerdictAndTheAlikeCds)
{
    // The folder stands in for the disc and repeats the two paths of CD 1. The files are empty,
    // yet the disc is recognised, so the match does not rest on their contents.
    arch.writeFile(QStringLiteral("disc/Rock/uno.mp3"), "");
    arch.writeFile(QStringLiteral("disc/Musica/Perché.mp3"), "");
    drives.setDrives({FakeDriveTable::cdDrive('E', arch.path(QStringLiteral("disc")), QStringLiteral("ROCK"))});
    // The drive is registered as E and asked for as e: the case of the letter makes no difference.
    // The verdict is ready once the window is built, so the drives are set before it.
    DiscComparisonWindow comparison(services(), u'e', {QStringLiteral("*.mp3")});
    EXPECT_EQ(comparison.windowTitle(), "Confronta il disco con l'archivio");
    EXPECT_EQ(comparison.verdict->text(), "Il disco è già nell'archivio come CD 1 (\"Rock\").");
    EXPECT_THAT(modelRows(*comparison.model), ElementsAre("1|Rock|2|0|0", "2|Jazz|1|1|1"));
    EXPECT_THAT(dialogs.errors(), ::testing::IsEmpty());

    // A drive without a disc: no songs, nothing compared.
    drives.setDrives({FakeDriveTable::cdDrive('E', QString(), QString())});
    DiscComparisonWindow empty(services(), u'e', {QStringLiteral("*.mp3")});
    EXPECT_EQ(empty.verdict->text(), "Nel disco non ci sono canzoni.");
    EXPECT_EQ(empty.model->rowCount(), 0);

    // A disc that shares nothing.
    arch.writeFile(QStringLiteral("other/nuovo.mp3"), "");
    // Replaces the empty drive with one whose single song is on no archived CD, so the verdict
    // differs from the one for a drive without songs.
    drives.setDrives({FakeDriveTable::cdDrive('E', arch.path(QStringLiteral("other")), QString())});
    DiscComparisonWindow unknown(services(), u'e', {QStringLiteral("*.mp3")});
    EXPECT_EQ(unknown.verdict->text(), "Il disco non è nell'archivio.");
}

} // namespace
