/*
 * Tests the window that edits the songs added one by one, by working its widgets and then reading
 * its table, the dialogs it raised and the archive's files. The songs live in two parallel files,
 * paths in one and titles in the other, so a song is a pair of lines at the same position. The
 * fixture writes both files, open() builds the window over them, and edits stay in the window
 * until Applica writes them back. Dialog answers are queued before the click that asks for them.
 */
#include "tests/ui/CollectionsWindowFixture.h"
#include "ui/frmFileEditUnit.h"

#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include <gmock/gmock.h>
#include <memory>

namespace {

using ::testing::ElementsAre;

class FileEdit : public CollectionsWindowTest {
protected:
    void SetUp() override
    {
        arch.writeData(QStringLiteral("filelist.dat"), "C:\\A.mp3\r\nC:\\B.mp3\r\nC:\\C.mp3\r\n");
        arch.writeData(QStringLiteral("filetitle.dat"), "Alfa\r\nBeta\r\nGamma\r\n");
    }

    // Builds a new window over the files as they are now, so a test changes them before this call.
    // A second call destroys the earlier window, and a reference kept from the first call is then
    // dangling.
    TfrmFileEdit &open()
    {
        window = std::make_unique<TfrmFileEdit>(services(), QStringList{QStringLiteral("*.mp3")});
        return *window;
    }

    // Needs open() first: the window pointer is null until then.
    QStringList rows() const { return rowsOf(window->lista->model()); }

    std::unique_ptr<TfrmFileEdit> window;
};

TEST_F(FileEdit, LayoutCaptionsAndStates)
{
    TfrmFileEdit &w = open();
    EXPECT_TRUE(w.Loaded());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Modifica elenco singole canzoni aggiunte"));
    EXPECT_EQ(w.size(), QSize(586, 337)); // 594 by 364 with the window's frame
    EXPECT_EQ(w.minimumSize(), QSize(586, 337));
    EXPECT_EQ(w.GroupBox1->title(), QStringLiteral("Lista file:"));
    EXPECT_EQ(w.Label1->text(), QStringLiteral("Elenco canzoni aggiunte singolarmente:"));
    EXPECT_EQ(w.Label2->text(), QStringLiteral("N. files:"));
    EXPECT_EQ(w.lfile->text(), QStringLiteral("3"));
    EXPECT_TRUE(w.lfile->font().bold());
    const std::pair<QPushButton *, const char *> buttons[] = {
        {w.Button1, "Modifica ..."}, {w.Button2, "Elimina ..."}, {w.Button3, "Resetta ..."},
        {w.BitBtn2, "A&nnulla"},     {w.BitBtn1, "&Applica"},
    };
    for (const auto &[button, caption] : buttons)
        EXPECT_EQ(button->text(), QString::fromUtf8(caption));
    EXPECT_TRUE(w.BitBtn1->isDefault());
    EXPECT_TRUE(w.BitBtn1->font().bold());
    // With no row selected, the two row commands are off, while Button3 acts on the whole list and
    // stays on.
    EXPECT_FALSE(w.Button1->isEnabled());
    EXPECT_FALSE(w.Button2->isEnabled());
    EXPECT_TRUE(w.Button3->isEnabled());
    QStringList headers;
    for (int c = 0; c < 3; ++c)
        headers << w.lista->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers, QStringList({"N.", "Nome del file", "Titolo"}));
    EXPECT_EQ(w.lista->horizontalHeader()->sectionSize(2), 200);
    EXPECT_EQ(w.lista->horizontalHeader()->sectionResizeMode(1), QHeaderView::Stretch);
    EXPECT_THAT(rows(), ElementsAre("1|C:\\A.mp3|Alfa", "2|C:\\B.mp3|Beta", "3|C:\\C.mp3|Gamma"));
}

TEST_F(FileEdit, MissingFilesAreToldAndTheEditorDoesNotOpen)
{
    // SetUp has already written both files, so they are taken away before the window is built.
    // Each missing file gets its own error, titles first: the first failure does not keep the
    // second from being told.
    QFile::remove(arch.paths().fileList());
    QFile::remove(arch.paths().fileTitles());
    TfrmFileEdit &w = open();
    EXPECT_FALSE(w.Loaded());
    EXPECT_EQ(dialogs.errors(),
              QStringList({QStringLiteral("Impossibile aprire il file contenente l'elenco dei titoli del file. "
                                          "File non trovato."),
                           QStringLiteral("Impossibile aprire il file contenente l'elenco dei canzoni aggiunte. "
                                          "File non trovato.")}));
}

TEST_F(FileEdit, ASelectionIsRememberedAndEnablesTheRowCommands)
{
    TfrmFileEdit &w = open();
    // selectRow counts from 0 and the remembered number from 1, so row 1 is remembered as number
    // 2.
    w.lista->selectRow(1);
    EXPECT_EQ(w.RememberedNumber, 2);
    EXPECT_EQ(w.RememberedPath, QStringLiteral("C:\\B.mp3"));
    EXPECT_EQ(w.RememberedTitle, QStringLiteral("Beta"));
    EXPECT_TRUE(w.Button1->isEnabled());
    EXPECT_TRUE(w.Button2->isEnabled());

    // The answers are used in the order queued: the path first, then the title.
    dialogs.answerInput(QStringLiteral("C:\\B2.mp3"));
    dialogs.answerInput(QStringLiteral("Beta due"));
    w.Button1->click();
    EXPECT_EQ(rows().at(1), QStringLiteral("2|C:\\B2.mp3|Beta due"));
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Clicca su Applica per salvare le modifiche.")});
}

TEST_F(FileEdit, RemovingTheLastRowTwiceRemovesItOnce)
{
    TfrmFileEdit &w = open();
    w.lista->selectRow(2);
    // Two answers are queued although one question is expected. If the second click did ask, it
    // would be told yes, and the count of questions below would show it.
    dialogs.answerQuestion(true);
    dialogs.answerQuestion(true);
    w.Button2->click();
    EXPECT_EQ(w.lfile->text(), QStringLiteral("2"));
    // The remembered number stays at 3 after the removal leaves two rows. This stale number is
    // what the second click has to cope with.
    EXPECT_EQ(w.RememberedNumber, 3);
    w.Button2->click(); // number 3 is beyond the two rows left: nothing is asked
    EXPECT_EQ(dialogs.callsOf(FakeDialogs::Kind::Question).size(), 1);
    EXPECT_THAT(rows(), ElementsAre("1|C:\\A.mp3|Alfa", "2|C:\\B.mp3|Beta"));
}

TEST_F(FileEdit, ApplyWritesAndClosesCancelLeavesTheFilesAsTheyWere)
{
    TfrmFileEdit &w = open();
    w.show();
    dialogs.answerQuestion(true);
    w.Button3->click();
    EXPECT_EQ(w.lfile->text(), QStringLiteral("0"));
    w.BitBtn2->click();
    EXPECT_EQ(w.result(), QDialog::Rejected);
    // The reset emptied the table alone: after cancelling, both files still hold their three
    // lines.
    EXPECT_EQ(arch.data(QStringLiteral("filelist.dat")), "C:\\A.mp3\r\nC:\\B.mp3\r\nC:\\C.mp3\r\n");
    EXPECT_EQ(arch.data(QStringLiteral("filetitle.dat")), "Alfa\r\nBeta\r\nGamma\r\n");

    // This replaces the first window, so w must not be used from here on. The new window starts
    // again from the three untouched songs.
    TfrmFileEdit &again = open();
    // Shown first, so that the isVisible check below proves that applying closed it.
    again.show();
    again.lista->selectRow(0);
    dialogs.answerQuestion(true);
    again.Button2->click();
    again.BitBtn1->click();
    EXPECT_EQ(again.result(), QDialog::Accepted);
    EXPECT_FALSE(again.isVisible());
    // Removing row 0 takes the first line out of both files, which keeps each remaining path
    // beside its own title.
    EXPECT_EQ(arch.data(QStringLiteral("filelist.dat")), "C:\\B.mp3\r\nC:\\C.mp3\r\n");
    EXPECT_EQ(arch.data(QStringLiteral("filetitle.dat")), "Beta\r\nGamma\r\n");
}

} // namespace

namespace {

// Another program adds a song while the editor is open: Applica writes
// nothing, says so, and the editor shows the songs as they are now.
TEST_F(FileEdit, ApplyAfterAnotherProgramChangedTheSongsWritesNothingAndReadsThemAgain)
{
    TfrmFileEdit &w = open();
    w.lista->selectRow(0);
    dialogs.answerQuestion(true);
    w.Button2->click();
    // The test plays the other program here: it adds a fourth song after the window has read three
    // and has a removal waiting.
    arch.writeData(QStringLiteral("filelist.dat"), "C:\\A.mp3\r\nC:\\B.mp3\r\nC:\\C.mp3\r\nC:\\D.mp3\r\n");
    arch.writeData(QStringLiteral("filetitle.dat"), "Alfa\r\nBeta\r\nGamma\r\nDelta\r\n");
    // Taken after the outside change and before the click, so an equal map afterwards means that
    // applying altered no archive file.
    const QMap<QString, QByteArray> before = arch.files();
    w.BitBtn1->click();
    EXPECT_EQ(arch.files(), before);
    // Stops the test here if there is no error, since the next line indexes the list.
    ASSERT_EQ(dialogs.errors().size(), 1);
    EXPECT_EQ(dialogs.errors()[0], QStringLiteral("Le canzoni aggiunte sono state modificate da un altro programma "
                                                  "mentre questo elenco era aperto: nulla è stato scritto. L'elenco "
                                                  "viene letto di nuovo."));
    // Four rows mean that Delta was read and the waiting removal of Alfa was dropped.
    EXPECT_EQ(rows().size(), 4);
    EXPECT_EQ(w.lfile->text(), QStringLiteral("4"));
}

} // namespace
