/*
 * Scans a disc for files that match the given patterns and adds them to the archive as a CD with
 * the typed title. Button1Click fills FoundFiles and FoundCount; BitBtn1Click checks them, cuts
 * the paths, asks about a disc already catalogued, reads tags where it can and stores the result.
 * FoundFiles is rewritten in place, and cut_ tells which form its paths have, so a new scan has to
 * reset it.
 */
#include "ui/frmImportfromCDUnit.h"

#include "importers/DiscCompare.h"
#include "importers/DiscImport.h"
#include "store/Archive.h"
#include "store/FileError.h"
#include "platform/Dialogs.h"
#include "ui/Commands.h"
#include "ui/DriveComboBox.h"
#include "ui/FormLayout.h"
#include "ui/ListCommands.h"
#include "ui/DiscComparisonWindow.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <optional>

TfrmImportfromCD::TfrmImportfromCD(Services services, QStringList extensions, QWidget *parent)
    : QDialog(parent)
    , services_(std::move(services))
    , extensions_(std::move(extensions))
{
    setObjectName(QStringLiteral("frmImportfromCD"));
    setWindowTitle(QStringLiteral("Importa canzoni da CD"));
    buildLayout();
    IDialogs &dialogs = services_.dialogs;
    connectCommand(Button1, &QPushButton::clicked, this, dialogs, [this] { Button1Click(); });
    connectCommand(BitBtn1, &QPushButton::clicked, this, dialogs, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    // The drive letter is read when the command runs, so the comparison follows the drive selected
    // at that moment. It scans for itself and leaves FoundFiles alone.
    listcommands::addCommand(drive, QStringLiteral("&Confronta il disco con l'archivio ..."), dialogs, [this] {
        DiscComparisonWindow window(services_, drive->driveLetter(), extensions_, this);
        window.exec();
    });
}

TfrmImportfromCD::~TfrmImportfromCD() = default;

void TfrmImportfromCD::buildLayout()
{
    layout_ = std::make_unique<FormLayout>(this, QSize(441, 185));
    FormLayout &l = *layout_;
    GroupBox1 = l.group(l.client(), "GroupBox1", QStringLiteral("Importa da CD:"), {0, 0, 441, 185});
    Label1 = l.label(GroupBox1, "Label1",
                     QStringLiteral("Inserisci il CD nel lettore (NON CD AUDIO) , seleziona il drive, clicca sul"),
                     {12, 20});
    Label2 = l.label(GroupBox1, "Label2",
                     QStringLiteral("pulsante \"Aggiorna\",  imposta il titolo e clicca su \"Importa\"."), {12, 34});
    drive = l.place(new TDriveComboBox(services_.drives, GroupBox1), "drive", {12, 60, 150, 22});
    Button1 = l.button(GroupBox1, "Button1", QStringLiteral("Aggiorna ..."), {170, 58, 75, 25});
    Label3 = l.label(GroupBox1, "Label3", QStringLiteral("N. di canzoni:"), {262, 64});
    lnum = l.label(GroupBox1, "lnum", QStringLiteral("0"), {348, 64}, FormLayout::TopLeft, 80);
    Label4 = l.label(GroupBox1, "Label4", QStringLiteral("Imposta un titolo per questo CD:"), {12, 96});
    txtCDtitle = l.edit(GroupBox1, "txtCDtitle", {12, 112, 417, 21}, FormLayout::TopLeft, 255);
    cbstat = l.check(GroupBox1, "cbstat", QStringLiteral("Includi nelle statistiche"), {12, 150});
    cbstat->setChecked(true);
    BitBtn2 = l.button(GroupBox1, "BitBtn2", QStringLiteral("&Annulla"), {270, 146, 75, 25});
    BitBtn1 = l.button(GroupBox1, "BitBtn1", QStringLiteral("&Importa"), {354, 146, 75, 25});
    l.bold(BitBtn1);
    BitBtn1->setDefault(true);
}

// The result tells whether the dialog was opened, not whether anything was imported: a cancelled
// dialog also returns true.
bool TfrmImportfromCD::ShowModal()
{
    if (!FormShow()) {
        services_.dialogs.showError(importers::noCdDriveMessage());
        return false;
    }
    exec();
    return true;
}

bool TfrmImportfromCD::FormShow()
{
    // Must precede the next step, which takes the first item's text. The first character of that
    // text serves as the letter, so an item beginning "D:" selects D.
    if (drive->count() == 0)
        return false;
    drive->selectLetter(drive->itemText(0).front());
    return true;
}

void TfrmImportfromCD::Button1Click()
{
    // Emptied before the drive is checked: with no drive letter the list stays empty and the count
    // shown is 0, not that of the previous disc.
    FoundFiles.clear();
    // repaint draws the box immediately instead of waiting for the event loop, so it is up to date
    // before the scan starts.
    drive->repaint();
    if (!drive->driveLetter().isNull())
        FoundFiles = importers::scanDisc(services_.mapping, drive->driveLetter(), extensions_);
    FoundCount = FoundFiles.size();
    // A fresh scan brings uncut paths again, so the next CleanCD has work to do.
    cut_ = false;
    lnum->setText(QString::number(FoundCount));
}

// Once per scan: a second try after a failed write keeps the paths as they
// are, even one whose first folder on the disc is named like a drive ("x:").
void TfrmImportfromCD::CleanCD()
{
    if (!cut_)
        importers::cleanCd(FoundFiles);
    cut_ = true;
}

void TfrmImportfromCD::BitBtn1Click()
{
    const QString title = txtCDtitle->text();
    // Checked before any path is changed, so a refused import leaves the scan result as it was.
    const QString problem = importers::cdImportProblem(FoundCount, title);
    if (!problem.isEmpty()) {
        services_.dialogs.showError(problem);
        return;
    }
    // Where the songs are on this machine, for their tags, before the paths
    // are cut to the disc's root.
    const QList<QByteArray> hostPaths =
        services_.tags && !cut_ ? importers::hostPathsOf(services_.mapping, FoundFiles) : QList<QByteArray>();
    CleanCD();
    // A disc catalogued already is imported again only when the user says so.
    // A CD list that cannot be read leaves the question out: the comparison
    // is a help, and never stops an import.
    std::optional<importers::DiscComparison> comparison;
    try {
        comparison = importers::compareDisc(services_.archive, FoundFiles);
    } catch (const FileError &) {
    }
    // The pointer is null both when the comparison could not be made and when no catalogued disc
    // matches; either way the import goes on without asking. Answering no returns to the open
    // dialog with nothing written.
    if (const importers::DiscMatch *same = comparison ? comparison->sameAs() : nullptr) {
        if (!services_.dialogs.askQuestion(windowTitle(), importers::alreadyImportedQuestion(*same)))
            return;
    }
    // Stays empty when there are no host paths to read, and importCd then receives a null pointer
    // in place of the tags.
    std::optional<std::vector<SongTags>> tags;
    if (!hostPaths.isEmpty())
        tags = listcommands::readTagsShowingProgress(this, services_, hostPaths);
    importers::importCd(services_.archive, FoundFiles, title, cbstat->isChecked(), tags ? &*tags : nullptr);
    // Reached only after the import returns. If it throws, the scan result is still there for
    // another try, with its paths already cut.
    accept();
}
