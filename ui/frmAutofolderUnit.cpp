/*
 * Lets the user pick a folder, counts its songs, and then either imports them once or stores the
 * folder for automatic scanning. The auto-scan box decides which: its handler adapts the form, and
 * the confirm button reads it again to choose the path. Counting fills FoundFiles, the list a
 * one-time import later takes as it stands, so the folder, the recursion choice and the extensions
 * must be set before a count. Stored settings are loaded last in construction, once controls and
 * handlers exist.
 */
#include "ui/frmAutofolderUnit.h"

#include "importers/FolderImport.h"
#include "store/Archive.h"
#include "platform/Dialogs.h"
#include "ui/Commands.h"
#include "ui/FormLayout.h"
#include "ui/ListCommands.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <optional>

TfrmAutofolder::TfrmAutofolder(Services services, AutofolderOwner owner, QWidget *parent)
    : QDialog(parent)
    , services_(std::move(services))
    , owner_(std::move(owner))
{
    setObjectName(QStringLiteral("frmAutofolder"));
    setWindowTitle(QStringLiteral("Importa canzoni da cartella"));
    buildLayout();
    IDialogs &dialogs = services_.dialogs;
    connectCommand(Button6, &QPushButton::clicked, this, dialogs, [this] { Button6Click(); });
    connectCommand(batt, &QPushButton::clicked, this, dialogs, [this] { battClick(); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    // Both boxes answer every change of state, also one made by code.
    connectCommand(cbrecurse, &QCheckBox::toggled, this, dialogs, [this] { cbrecurseClick(); });
    connectCommand(cbavvio, &QCheckBox::toggled, this, dialogs, [this] { cbavvioClick(); });
    // Runs after the connections so that ticking a box from the stored settings also runs its
    // handler. With auto-scan stored as true, cbavvioClick changes the button to "Applica"; with
    // false nothing toggles, and the "Importa" set by the layout already fits.
    FormCreate();
}

TfrmAutofolder::~TfrmAutofolder() = default;

void TfrmAutofolder::buildLayout()
{
    layout_ = std::make_unique<FormLayout>(this, QSize(457, 314));
    FormLayout &l = *layout_;
    Panel1 = l.panel(l.client(), "Panel1", {0, 0, 457, 314});
    Label1 = l.label(Panel1, "Label1",
                     QStringLiteral("Seleziona una cartella contenente le canzoni che vuoi aggiungere al database."),
                     {12, 10});
    txtautfold = l.edit(Panel1, "txtautfold", {12, 27, 351, 21});
    Button6 = l.button(Panel1, "Button6", QStringLiteral("Sfoglia ..."), {370, 25, 75, 25});
    cbrecurse =
        l.check(Panel1, "cbrecurse", QStringLiteral("Processa anche sottocartelle (ricerca ricorsiva)"), {12, 56});
    Label2 = l.label(Panel1, "Label2", QStringLiteral("N.canzoni trovate:"), {300, 58});
    lnum = l.label(Panel1, "lnum", QStringLiteral("0"), {395, 58}, FormLayout::TopLeft, 50);
    Label3 = l.label(Panel1, "Label3", QStringLiteral("Inserisci un titolo per questa cartella:"), {12, 82});
    txtitle = l.edit(Panel1, "txtitle", {12, 98, 433, 21});
    cbavvio = l.check(Panel1, "cbavvio", QStringLiteral("Processa sempre questa cartella all'avvio"), {12, 128});
    Label4 = l.label(Panel1, "Label4",
                     QStringLiteral("La cartella selezionata verrà controllata ogni volta all'avvio del programma\n"
                                    "( o alla pressione del pulsante \"Aggiorna\"  ) e le canzoni in essa presente\n"
                                    "verranno aggiunte nel database automaticamente. E' consigiabile attivare\n"
                                    "questa opzione se la cartella selezionata è soggetta ad un frequente traffico\n"
                                    "di file (ad esempio condivisa nelle reti p2p ) ."),
                     {30, 146});
    cbstat = l.check(Panel1, "cbstat", QStringLiteral("Includi cartella nelle statistiche"), {12, 222});
    cbstat->setChecked(true);
    Label5 = l.label(Panel1, "Label5",
                     QStringLiteral("Includi la cartella selezionata nelle statistiche dell'archivio \n"
                                    "(opzione automatica per le cartelle in auto-scan)"),
                     {30, 240});
    BitBtn2 = l.button(Panel1, "BitBtn2", QStringLiteral("Annulla"), {290, 279, 75, 25});
    batt = l.button(Panel1, "batt", QStringLiteral("Importa"), {370, 279, 75, 25});
    l.bold(batt);
    batt->setDefault(true);
}

void TfrmAutofolder::FormCreate()
{
    // Read before ReadOptions, because ticking cbrecurse there already starts a count that uses
    // these extensions. With no callback the list is empty.
    extensions_ = owner_.ReadExtension ? owner_.ReadExtension() : QStringList();
    FoundFiles.clear();
    ReadOptions();
    // Counts again in every case: a count started by cbrecurse inside ReadOptions ran before the
    // stored path reached the text field.
    CheckNFile();
}

void TfrmAutofolder::ReadOptions()
{
    const config::AutoFolder stored = importers::readAutoScan(services_.archive);
    cbrecurse->setChecked(stored.recurse);
    txtitle->setText(stored.title);
    cbavvio->setChecked(stored.scan);
    txtautfold->setText(stored.path);
    // A folder picked later does not change this, so the chooser opens at the stored folder each
    // time.
    startFolder_ = stored.path;
}

void TfrmAutofolder::CheckNFile()
{
    FoundCount = 0;
    // The list is kept along with its size because importFolderOnce imports exactly these files
    // and does not search the folder again.
    FoundFiles = importers::countFolder(services_.mapping, txtautfold->text(), extensions_, cbrecurse->isChecked());
    FoundCount = FoundFiles.size();
    lnum->setText(QString::number(FoundCount));
}

void TfrmAutofolder::Button6Click()
{
    const std::optional<QString> chosen =
        services_.dialogs.selectFolder(QStringLiteral("Seleziona una cartella contenente le canzoni:"), startFolder_);
    // Cancelling, or an empty choice, leaves the fields and the count as they were.
    if (!chosen || chosen->isEmpty())
        return;
    // The comparison is exact, including case: with "C:\Musica" stored, choosing "C:\musica"
    // counts as a different folder, which clears the title and unticks auto-scan.
    if (*chosen == owner_.AutoFolderPath) {
        cbavvio->setChecked(true);
        txtitle->setText(owner_.AutoFolderTitle);
    } else {
        cbavvio->setChecked(false);
        txtitle->clear();
    }
    // Must come before the count, which reads the folder from this field.
    txtautfold->setText(*chosen);
    CheckNFile();
}

void TfrmAutofolder::cbrecurseClick()
{
    CheckNFile();
}

// Auto-scan form: the folder is in the statistics by rule, and "Applica"
// stores the settings; one-time form: the choice is the user's, and
// "Importa" stores a playlist collection.
void TfrmAutofolder::cbavvioClick()
{
    const bool autoScan = cbavvio->isChecked();
    if (autoScan)
        cbstat->setChecked(true);
    // Leaving auto-scan only unlocks the box: it stays ticked, even if the user had unticked it
    // before auto-scan was turned on.
    cbstat->setEnabled(!autoScan);
    Label5->setEnabled(!autoScan);
    batt->setText(autoScan ? QStringLiteral("Applica") : QStringLiteral("Importa"));
}

void TfrmAutofolder::battClick()
{
    const QString title = txtitle->text();
    // An empty answer means the title is acceptable. Otherwise the message is shown, nothing is
    // stored and the dialog stays open for a correction.
    const QString problem = importers::folderImportProblem(title);
    if (!problem.isEmpty()) {
        services_.dialogs.showMessage(problem);
        return;
    }
    // Auto-scan stores only the settings and imports none of the songs counted here; the other
    // branch imports them and leaves those settings alone.
    if (cbavvio->isChecked())
        WriteOptions();
    else
        importFolderOnce(title);
    // Reached only when storing succeeded: an exception ends the command before this, so the
    // dialog stays open with the user's entries.
    accept();
}

void TfrmAutofolder::importFolderOnce(const QString &title)
{
    // Stays empty when there is no tag reader, and the import then gets a null pointer in place of
    // tags. Otherwise the pointer refers to this local, which lives until the import returns.
    std::optional<std::vector<SongTags>> tags;
    if (services_.tags)
        tags = listcommands::readTagsShowingProgress(this, services_,
                                                     importers::hostPathsOf(services_.mapping, FoundFiles));
    importers::importFolderOnce(services_.archive, FoundFiles, title, cbstat->isChecked(), tags ? &*tags : nullptr);
}

void TfrmAutofolder::WriteOptions()
{
    // The values go by position: scan, path, recursion, title. Path and title are both strings, so
    // swapping them would still compile. battClick comes here only with auto-scan ticked, so it
    // stores the first as true.
    importers::writeAutoScan(services_.archive,
                             {cbavvio->isChecked(), txtautfold->text(), cbrecurse->isChecked(), txtitle->text()});
}
