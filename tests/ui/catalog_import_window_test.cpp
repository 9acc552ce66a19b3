/*
 * Runs the catalog import window against an archive that already holds one CD, with the catalog
 * files on a fake C: drive. SetUp() writes the archive and a two-volume catalog before it creates
 * the window, and the tests then type or choose a file, preview or import it, and compare the
 * archive's files before and after. Answers to the file chooser and to the confirming question
 * have to be given before the click that needs them. The last test starts the main window instead
 * and looks for the command that offers this import.
 */
#include "tests/ui/MainWindowFixture.h"
#include "importers/CatalogPlanModel.h"
#include "ui/CatalogImportWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>

#include <gmock/gmock.h>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// CD 1 is titled "Rock" like one volume of the catalog, which makes that volume a duplicate; new
// CDs are numbered from 2.
const QByteArray kArchive = "[ESTENSIONI]\r\nest1=*.mp3\r\n[TITOLI-PLAYLIST]\r\n[TITOLI-CD]\r\ncd1=Rock\r\n"
                            "[ESCLUDI-CD]\r\n[TITOLO-FILE]\r\nIsList=0\r\n";

// The catalog window on fakes, over an archive with one CD; C: is the
// folder "disk", where the catalogs lie.
class CatalogWindow : public MainWindowTest {
protected:
    void SetUp() override
    {
        arch.writeConfig(kArchive);
        arch.writeData(QStringLiteral("cdfile_1.dat"), "Rock\\a.mp3\r\n");
        // Tab-separated with a header line. "Estate" is new and has a subfolder; "Rock" is a known
        // title with its song at the root.
        arch.writeFile(QStringLiteral("disk/vvv.txt"),
                       "\"Volume\"\t\"Path\"\t\"Name\"\t\"Size\"\n"
                       "\"Estate\"\t\"/Pop\"\t\"sole.mp3\"\t1\n"
                       "\"Rock\"\t\"/\"\t\"b.mp3\"\t1\n");
        importer = std::make_unique<CatalogImportWindow>(services(), QStringList{QStringLiteral("*.mp3")});
    }

    // Joins a row's three columns (title, songs, state) with '|' so that a whole row compares as
    // one string.
    QStringList shownRows() const
    {
        QStringList rows;
        for (int r = 0; r < importer->model->rowCount(); ++r) {
            const auto cell = [&](int column) { return importer->model->index(r, column).data().toString(); };
            rows.append(cell(0) + u'|' + cell(1) + u'|' + cell(2));
        }
        return rows;
    }

    std::unique_ptr<CatalogImportWindow> importer;
};

TEST_F(CatalogWindow, TheChosenFileIsShownVolumeByVolumeBeforeAnythingIsWritten)
{
    // A snapshot of names and contents, so a new file shows up as well as a changed one.
    const QMap<QString, QByteArray> before = arch.files();
    dialogs.answerOpenFile(QStringLiteral("C:\\vvv.txt"));
    importer->browse->click();
    EXPECT_EQ(importer->file->text(), QStringLiteral("C:\\vvv.txt"));
    EXPECT_THAT(shownRows(), ElementsAre(QStringLiteral("Estate|1|da importare"),
                                         QStringLiteral("Rock|1|c'è già il CD 1 con questo titolo, saltato")));
    EXPECT_EQ(importer->summary->text(),
              QStringLiteral("1 volume con 1 canzone da importare; 1 già nell'archivio, saltato."));
    EXPECT_TRUE(dialogs.errors().isEmpty());
    EXPECT_EQ(arch.files(), before);
}

TEST_F(CatalogWindow, ImportAsksThenStoresEveryNewVolumeAndCloses)
{
    importer->file->setText(QStringLiteral("C:\\vvv.txt"));
    // With this ticked a title already in the archive is imported once more, so the question
    // speaks of 2 volumes rather than 1.
    importer->again->setChecked(true);
    importer->inStatistics->setChecked(false);
    dialogs.answerQuestion(true);
    // Import works without a preview before it.
    importer->importButton->click();

    const QList<FakeDialogs::Call> asked = dialogs.callsOf(FakeDialogs::Kind::Question);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].text, QStringLiteral("2 volumi con 2 canzoni da importare. Vuoi importarli?"));
    EXPECT_EQ(importer->result(), QDialog::Accepted);
    EXPECT_EQ(importer->imported(), 2u);
    // The volume's folder "/Pop" becomes a "Pop\" prefix; a song at "/" keeps its bare name, as in
    // cdfile_3.dat.
    EXPECT_EQ(arch.data(QStringLiteral("cdfile_2.dat")), "Pop\\sole.mp3\r\n");
    EXPECT_EQ(arch.data(QStringLiteral("cdfile_3.dat")), "b.mp3\r\n");
    // With inStatistics unticked both new CDs go into the exclusions. The old CD 1 does not.
    EXPECT_THAT(arch.config().toStdString(), HasSubstr("[ESCLUDI-CD]\r\ncd2=Estate\r\ncd3=Rock\r\n"));
}

TEST_F(CatalogWindow, AnsweredNoWritesNothingAndStaysOpen)
{
    const QMap<QString, QByteArray> before = arch.files();
    importer->file->setText(QStringLiteral("C:\\vvv.txt"));
    dialogs.answerQuestion(false);
    importer->importButton->click();
    EXPECT_EQ(arch.files(), before);
    EXPECT_NE(importer->result(), QDialog::Accepted);
}

TEST_F(CatalogWindow, ABadFileShowsWhyInAnErrorBoxAndWritesNothing)
{
    // The XML breaks off with ITEM and REPORT still open.
    arch.writeFile(QStringLiteral("disk/rotto.xml"), "<REPORT><ITEM ItemType=\"File\"><NAME>a.mp3</NAME>");
    const QMap<QString, QByteArray> before = arch.files();
    importer->format->setCurrentIndex(1); // WhereIsIt
    importer->file->setText(QStringLiteral("C:\\rotto.xml"));
    importer->preview->click();
    importer->importButton->click();
    // One error from the preview and one from the import, which reads the file again for itself.
    ASSERT_EQ(dialogs.errors().size(), 2);
    EXPECT_THAT(dialogs.errors()[0].toStdString(), HasSubstr("troncato"));
    // Reading fails before there is anything to confirm.
    EXPECT_TRUE(dialogs.callsOf(FakeDialogs::Kind::Question).isEmpty());
    EXPECT_EQ(importer->model->rowCount(), 0);
    EXPECT_EQ(arch.files(), before);
}

TEST_F(CatalogWindow, TheMainWindowOffersItInTheCdButtonsMenuAndByCtrlShiftI)
{
    start();
    const QList<QAction *> actions = window->Button1->actions();
    const auto found = std::find_if(actions.begin(), actions.end(), [](const QAction *a) {
        return a->text() == QStringLiteral("Importa il &catalogo di un altro programma ...");
    });
    // An ASSERT, because the iterator is dereferenced next.
    ASSERT_NE(found, actions.end());
    EXPECT_EQ((*found)->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I));
    // Under this policy Qt builds the context menu from the widget's own actions, the list
    // searched above.
    EXPECT_EQ(window->Button1->contextMenuPolicy(), Qt::ActionsContextMenu);
}

} // namespace
