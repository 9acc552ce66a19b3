/*
 * Checks what the main window does around the collections window: it reloads the catalogue before
 * opening it and after it closes, and takes over a change to the auto-scan setting.
 * openCollections() presses the button and runs the test's code while the window is open, then
 * closes it. Expectations placed after that call therefore see the state following the second
 * reload.
 */
#include "tests/ui/MainWindowFixture.h"
#include "ui/frmListaplaylistUnit.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {

const QByteArray kArchive = "[ESTENSIONI]\r\nest1=*.mp3\r\n[TITOLI-PLAYLIST]\r\n[TITOLI-CD]\r\ncd1=Rock\r\n"
                            "[TITOLO-FILE]\r\nIsList=0\r\n";

class CollectionsCommand : public MainWindowTest {
protected:
    // Presses "Elenco playlist importate ..." and runs `inside` on the
    // collections window while it is open, then closes it.
    void openCollections(const std::function<void(TfrmListaplaylist &)> &inside)
    {
        // Queued before the click, because the click returns only once the window closes; the
        // timer fires inside that window's event loop.
        QTimer::singleShot(0, [&] {
            auto *collections = window->findChild<TfrmListaplaylist *>();
            if (!collections) {
                ADD_FAILURE() << "the collections window is not open";
                // Closes whatever else is open, or the click below would never return and the test
                // would hang.
                if (QWidget *modal = QApplication::activeModalWidget())
                    modal->close();
                return;
            }
            EXPECT_TRUE(collections->isModal());
            inside(*collections);
            collections->Button3->click();
        });
        window->Button4->click();
    }
};

// The catalogue is reloaded before the window opens and after it closes,
// and the search runs again.
TEST_F(CollectionsCommand, OpeningAndClosingReloadsTwiceAndSearchesAgain)
{
    arch.writeConfig(kArchive);
    arch.writeData(QStringLiteral("cdfile_1.dat"), "Rock\\uno.mp3\r\n");
    start();
    ASSERT_TRUE(window->Button4->isEnabled());
    window->txtSearch->setText(QStringLiteral("mp3"));
    window->Button5Click();
    EXPECT_EQ(window->lista->model()->rowCount(), 1);

    // A CD added behind the window's back: the reload before shows it.
    arch.writeConfig("[ESTENSIONI]\r\nest1=*.mp3\r\n[TITOLI-CD]\r\ncd1=Rock\r\ncd2=Jazz\r\n");
    arch.writeData(QStringLiteral("cdfile_2.dat"), "Jazz\\due.mp3\r\n");
    // Starts at 0 so that a callback that never ran fails the check for 2.
    std::size_t songsWhileOpen = 0;
    openCollections([&](TfrmListaplaylist &collections) {
        songsWhileOpen = window->catalogue().allCount();
        EXPECT_EQ(collections.model->rowCount(), 2);
        // The window deletes CD 1; the reload after it shows one CD.
        collections.lista->selectRow(0);
        // A failed ASSERT leaves only this lambda; openCollections() still goes on to close the
        // window.
        ASSERT_EQ(collections.Remembered.title, QStringLiteral("Rock"));
        dialogs.answerQuestion(true);
        collections.Button1->click();
    });
    EXPECT_EQ(songsWhileOpen, 2u);
    EXPECT_EQ(window->catalogue().allCount(), 1u);
    // The search for "mp3" ran again by itself: with CD 1 gone only Jazz\due.mp3 matches.
    EXPECT_EQ(window->lista->model()->rowCount(), 1);
    EXPECT_EQ(window->lista->model()->index(0, 1).data().toString(), QStringLiteral("Jazz"));
    EXPECT_EQ(window->lstat->text(), QStringLiteral("Elenco canzoni aggiornato."));
}

TEST_F(CollectionsCommand, DeletingTheAutoScanFolderTurnsTheMainWindowsAutoScanOff)
{
    arch.makeFolder(QStringLiteral("disk/Scaricati"));
    arch.writeConfig(kArchive
                     + "[AUTO-FOLDER]\r\nStartFolderScan=1\r\nAutofolderpath=C:\\Scaricati\r\n"
                       "Foldtitle=Scaricati\r\n");
    arch.writeData(QStringLiteral("cdfile_1.dat"), "Rock\\uno.mp3\r\n");
    start();
    ASSERT_TRUE(window->AutoScan());
    // Starts as true, so the check fails if the callback did not run.
    bool autoScanAfterDelete = true;
    openCollections([&](TfrmListaplaylist &collections) {
        // Row 0 is CD 1; the folder is listed after the CDs.
        collections.lista->selectRow(1);
        EXPECT_EQ(collections.Remembered.kind, QStringLiteral("[cartella]"));
        dialogs.answerQuestion(true);
        collections.Button1->click();
        // Read while the window is still open: the setting changes with the deletion, not on
        // closing.
        autoScanAfterDelete = window->AutoScan();
        EXPECT_EQ(collections.model->rowCount(), 1);
    });
    EXPECT_FALSE(autoScanAfterDelete);
    EXPECT_FALSE(window->AutoScan());
    EXPECT_FALSE(arch.exists(QStringLiteral("data/autfold.dat")));
}

} // namespace
