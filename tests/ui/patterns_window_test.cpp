/*
 * Tests the window that edits the list of file patterns, first alone and then opened from the main
 * window. The fixture writes a first-run configuration, and each test clicks the real buttons
 * while the `dialogs` fake supplies prompt answers and records the boxes shown. Edits stay in the
 * dialog's list widget until `BitBtn1` writes them to the configuration. Answers and `whenShown`
 * callbacks must be set up before the click that needs them, because the click runs its handler
 * before returning.
 */
#include "store/ArchiveSetup.h"
#include "tests/ui/MainWindowFixture.h"
#include "tests/ui/DialogSupport.h"
#include "ui/frmAvanzateUnit.h"

#include <QFile>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>

#include <gmock/gmock.h>

namespace {

using ::testing::ElementsAre;

// Must match the patterns in `archive::firstRunConfig()`, order included: the cancel test compares
// it with what the main window read from that configuration.
const QStringList kFirstRunPatterns{QStringLiteral("*.mp3"), QStringLiteral("*.wma"), QStringLiteral("*.ogg")};
const QString kFormatError =
    QStringLiteral("Formato di file errato. Devi scrivere un' estensione del tipo *.xxx (ad esempio *.wav).");

class PatternsDialog : public MainWindowTest {
protected:
    // Written at construction, so the configuration is in place before a test calls `open()` or
    // `start()`.
    PatternsDialog() { arch.writeConfig(archive::firstRunConfig()); }

    // The fixture owns the dialog, so the returned reference lasts until the next `open()` or the
    // end of the test.
    TfrmAvanzate &open(const QStringList &patterns = kFirstRunPatterns)
    {
        dialog = std::make_unique<TfrmAvanzate>(services(), patterns);
        dialog->show();
        return *dialog;
    }

    QStringList items() const
    {
        QStringList out;
        for (int i = 0; i < dialog->lista->count(); ++i)
            out << dialog->lista->item(i)->text();
        return out;
    }

    // `row` must exist, since `item()` returns null outside the list.
    void select(int row) { dialog->lista->item(row)->setSelected(true); }

    std::unique_ptr<TfrmAvanzate> dialog;
};

TEST_F(PatternsDialog, OpensWithTheMainWindowsPatternsAndTheirCount)
{
    TfrmAvanzate &d = open();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Avanzate ..."));
    // Equal minimum and maximum sizes mean the window cannot be resized.
    EXPECT_EQ(d.minimumSize(), d.maximumSize());
    EXPECT_EQ(d.GroupBox1->title(), QStringLiteral("Estensioni riconosciute:"));
    EXPECT_EQ(d.Label1->text(), QStringLiteral("Lista:"));
    EXPECT_EQ(d.Button2->text(), QStringLiteral("Aggiungi ..."));
    EXPECT_EQ(d.Button1->text(), QStringLiteral("Elimina ..."));
    EXPECT_EQ(d.BitBtn2->text(), QStringLiteral("Annulla"));
    EXPECT_EQ(d.BitBtn1->text(), QStringLiteral("Applica"));
    EXPECT_TRUE(d.BitBtn1->isDefault());
    EXPECT_EQ(items(), kFirstRunPatterns);
    // The opening text has no full stop after the N, while adding or removing a pattern writes "N.
    // est:". The difference lets later tests tell an untouched counter from a rewritten one.
    EXPECT_EQ(d.nest->text(), QStringLiteral("N est: 3"));
    // "Lista:" over the list; at its right, top to bottom, the two buttons and the counter.
    EXPECT_LT(d.Label1->geometry().bottom(), d.lista->y());
    EXPECT_GT(d.Button2->x(), d.lista->geometry().right());
    EXPECT_LT(d.Button2->y(), d.Button1->y());
    EXPECT_LT(d.Button1->geometry().bottom(), d.nest->y());
    EXPECT_LT(d.lista->geometry().bottom(), d.BitBtn1->y());
    // Only direct children, because `geometry()` is relative to the parent widget and deeper ones
    // would be measured in other coordinates.
    for (QWidget *control : d.GroupBox1->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        EXPECT_TRUE(d.GroupBox1->rect().contains(control->geometry())) << control->objectName().toStdString();
    for (QPushButton *button : {d.Button2, d.Button1, d.BitBtn2, d.BitBtn1})
        EXPECT_TRUE(captionFits(button)) << button->objectName().toStdString();
}

TEST_F(PatternsDialog, AddsANewPatternAndCountsWithAFullStop)
{
    TfrmAvanzate &d = open();
    dialogs.answerInput(QStringLiteral("*.flac"));
    d.Button2->click();
    const QList<FakeDialogs::Call> prompts = dialogs.callsOf(FakeDialogs::Kind::Input);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].caption, QStringLiteral("Inserisci estensione"));
    EXPECT_EQ(prompts[0].text, QStringLiteral("Inserisci un tipo di file da far riconoscere al programma:"));
    EXPECT_EQ(prompts[0].defaultText, QStringLiteral("(formato: *.tipoestensione)"));
    EXPECT_THAT(items(), ElementsAre("*.mp3", "*.wma", "*.ogg", "*.flac"));
    EXPECT_EQ(d.nest->text(), QStringLiteral("N. est: 4"));
    EXPECT_EQ(arch.config(), archive::firstRunConfig()); // nothing written before "Applica"
}

struct PromptCase {
    std::optional<QString> answer; // nothing: the prompt is cancelled
    bool plainMessage;             // else the error box
};

// `PatternsDialog` already derives from the gtest base class, so only the parameter interface is
// added here.
class PatternPromptTest : public PatternsDialog, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(PatternPromptTest, ARefusedTextLeavesTheListAndTheCounter)
{
    TfrmAvanzate &d = open();
    dialogs.answerInput(GetParam().answer);
    d.Button2->click();
    if (GetParam().plainMessage) {
        EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Estensione già presente.")});
        EXPECT_TRUE(dialogs.errors().isEmpty());
    } else {
        EXPECT_EQ(dialogs.errors(), QStringList{kFormatError});
        EXPECT_TRUE(dialogs.messages().isEmpty());
    }
    EXPECT_EQ(items(), kFirstRunPatterns);
    EXPECT_EQ(d.nest->text(), QStringLiteral("N est: 3"));
}

// Only `*.wma`, already in the list, gets the plain message. Cancelling, leaving the prompt's
// default text, a leading space and a missing `*.` all end in the format error, so the text is not
// trimmed before it is checked.
INSTANTIATE_TEST_SUITE_P(Answers, PatternPromptTest,
                         ::testing::Values(PromptCase{QStringLiteral("*.wma"), true}, PromptCase{std::nullopt, false},
                                           PromptCase{QStringLiteral("(formato: *.tipoestensione)"), false},
                                           PromptCase{QStringLiteral(" *.wav"), false},
                                           PromptCase{QStringLiteral("wav"), false}));

TEST_F(PatternsDialog, RemovesTheSelectedPatternOnly)
{
    TfrmAvanzate &d = open();
    d.Button1->click(); // nothing selected: nothing happens
    EXPECT_EQ(items(), kFirstRunPatterns);
    EXPECT_EQ(d.nest->text(), QStringLiteral("N est: 3"));

    select(1);
    d.Button1->click();
    EXPECT_THAT(items(), ElementsAre("*.mp3", "*.ogg"));
    EXPECT_EQ(d.nest->text(), QStringLiteral("N. est: 2"));
    d.Button1->click(); // no item is selected after a removal
    EXPECT_THAT(items(), ElementsAre("*.mp3", "*.ogg"));
    // An empty call record also shows that removal asks for no confirmation.
    EXPECT_TRUE(dialogs.calls().isEmpty());
}

TEST_F(PatternsDialog, ApplyWritesTheListRenumberedAndCloses)
{
    TfrmAvanzate &d = open();
    select(0);
    d.Button1->click();
    d.BitBtn1->click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    const QByteArray config = arch.config();
    // Removing the first of three patterns moves the others up: `*.wma` goes from est2 to est1 and
    // `*.ogg` from est3 to est2. The old est3 key must disappear, or the section would still hold
    // three entries.
    EXPECT_TRUE(config.endsWith("[ESTENSIONI]\r\nest1=*.wma\r\nest2=*.ogg\r\n\r\n")) << config.toStdString();
    EXPECT_FALSE(config.contains("est3"));
}

TEST_F(PatternsDialog, AnEmptyListIsNeverApplied)
{
    TfrmAvanzate &d = open();
    // Row 0 each time, because the remaining rows move up after a removal; three rounds empty the
    // first-run list.
    for (int i = 0; i < 3; ++i) {
        select(0);
        d.Button1->click();
    }
    EXPECT_EQ(d.nest->text(), QStringLiteral("N. est: 0"));
    d.BitBtn1->click();
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Devi impostare almeno un'estensione di file.")});
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(arch.config(), archive::firstRunConfig());
}

TEST_F(PatternsDialog, AConfigurationThatCannotBeWrittenIsReportedAndTheDialogStays)
{
    // A folder takes the configuration file's name, so opening it for writing fails. The file has
    // to go first, as the two cannot share a name.
    QFile::remove(arch.paths().configFile());
    arch.makeFolder(QStringLiteral("config.ini"));
    TfrmAvanzate &d = open();
    d.BitBtn1->click();
    ASSERT_EQ(dialogs.errors().size(), 1);
    EXPECT_TRUE(dialogs.errors()[0].endsWith(QStringLiteral("config.ini"))) << dialogs.errors()[0].toStdString();
    EXPECT_TRUE(d.isVisible());
}

// From the main window: after the dialog the patterns are read again and the
// status says so; the catalogue is not reloaded.
TEST_F(PatternsDialog, TheMainWindowReadsThePatternsAgainWithoutReloading)
{
    start();
    ASSERT_TRUE(window->Button7->isEnabled());
    // A single song the window has not loaded: it stays unloaded.
    arch.writeConfig(archive::firstRunConfig().replace("IsList=0", "IsList=1"));
    arch.writeData(QStringLiteral("filelist.dat"), "a.mp3\r\n");
    arch.writeData(QStringLiteral("filetitle.dat"), "A\r\n");
    dialogs.answerInput(QStringLiteral("*.flac"));
    QPoint centre;
    // The centre is taken while the dialog is on show, for comparison after the click has
    // returned.
    whenShown<TfrmAvanzate>([&](TfrmAvanzate &d) {
        centre = d.frameGeometry().center();
        d.Button2->click();
        d.BitBtn1->click();
    });
    window->Button7->click();
    EXPECT_LE((centre - window->frameGeometry().center()).manhattanLength(), 2); // centred on the window
    EXPECT_THAT(window->Extensions(), ElementsAre("*.mp3", "*.wma", "*.ogg", "*.flac"));
    EXPECT_EQ(window->lstat->text(), QStringLiteral("Opzioni aggiornate."));
    // A reload would have picked up the song written above and made the count 1.
    EXPECT_EQ(window->catalogue().allCount(), 0u);
}

TEST_F(PatternsDialog, CancelInTheMainWindowChangesNothing)
{
    start();
    // Read after `start()`, so the comparison covers only what the dialog does.
    const QByteArray before = arch.config();
    dialogs.answerInput(QStringLiteral("*.flac"));
    whenShown<TfrmAvanzate>([](TfrmAvanzate &d) {
        d.Button2->click();
        d.BitBtn2->click();
    });
    window->Button7->click();
    EXPECT_EQ(arch.config(), before);
    EXPECT_EQ(window->Extensions(), kFirstRunPatterns);
    // The status text is the same after cancelling as after applying, so it does not tell whether
    // anything changed.
    EXPECT_EQ(window->lstat->text(), QStringLiteral("Opzioni aggiornate."));
}

} // namespace
