/*
 * Lists the archive's collections with their song totals and runs commands on the one last picked.
 * CaricaElenco reads a listing and showListing puts it into the table and the labels, at
 * construction and again after commands that may have changed the archive. Selecting a row copies
 * its cells into Remembered, which the commands use instead of the table's selection. Export and
 * print share withRememberedSongs, which loads that one collection into a temporary catalogue.
 */
#include "ui/frmListaplaylistUnit.h"

#include "catalogue/ArchiveLoad.h"
#include "platform/Dialogs.h"
#include "store/Archive.h"
#include "platform/Shell.h"
#include "store/FileError.h"
#include "ui/Commands.h"
#include "ui/FormLayout.h"
#include "ui/ListCommands.h"
#include "ui/frmFileEditUnit.h"
#include "ui/frmStatisticheUnit.h"

#include <QGroupBox>
#include <QProgressDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>

TfrmListaplaylist::TfrmListaplaylist(Services services, CollectionsContext context, QWidget *parent)
    : QDialog(parent)
    , services_(std::move(services))
    , context_(std::move(context))
{
    setObjectName(QStringLiteral("frmListaplaylist"));
    setWindowTitle(QStringLiteral("Lista playlist importate"));
    buildLayout();
    // Needs the controls from buildLayout, and comes before FormCreate so that the handlers are in
    // place when the first rows arrive.
    connectHandlers();
    runCommand(services_.dialogs, [this] { FormCreate(); });
}

TfrmListaplaylist::~TfrmListaplaylist() = default;

void TfrmListaplaylist::buildLayout()
{
    // 620 by 400 with the window's frame; resizable, never smaller.
    layout_ = std::make_unique<FormLayout>(this, QSize(596, 357), 8, true);
    FormLayout &l = *layout_;
    using L = FormLayout;
    QWidget *client = l.client();

    GroupBox1 = l.group(client, "GroupBox1", QStringLiteral("Lista files:"), {0, 0, 596, 322}, L::AllEdges);
    Label1 = l.label(GroupBox1, "Label1",
                     QStringLiteral("Questo è l'elenco delle playlist che vengono caricate nel programma "
                                    "( CD Musicali e file di playlist):"),
                     {12, 18});
    lista = l.table(GroupBox1, "lista", {12, 36, 428, 274}, L::AllEdges);
    model = new collections::CollectionListModel(this);
    lista->setModel(model);
    QHeaderView *header = lista->horizontalHeader();
    header->setSectionResizeMode(2, QHeaderView::Stretch);
    lista->setColumnWidth(0, 50);
    lista->setColumnWidth(1, 101);
    lista->setColumnWidth(3, 70);
    lista->setColumnWidth(4, 65);

    // Builds the bold figures of the right-hand column, all of one width and tied to the top right
    // corner, so they keep their place beside the table when the window grows.
    auto value = [&](const char *name, QPoint at) {
        QLabel *label = l.label(GroupBox1, name, QStringLiteral("0"), at, L::TopRight, 132);
        l.bold(label);
        return label;
    };
    Label2 = l.label(GroupBox1, "Label2", QStringLiteral("N. canzoni CD:"), {452, 36}, L::TopRight);
    lcd = value("lcd", {452, 52});
    Label3 = l.label(GroupBox1, "Label3", QStringLiteral("N. canzoni playlist:"), {452, 76}, L::TopRight);
    lpl = value("lpl", {452, 92});
    Label5 = l.label(GroupBox1, "Label5", QStringLiteral("N. canzoni file singolo:"), {452, 116}, L::TopRight);
    lfl = value("lfl", {452, 132});
    Button5 = l.button(GroupBox1, "Button5", QStringLiteral("Gestione files ..."), {452, 154, 132, 25}, L::TopRight);
    Label4 = l.label(GroupBox1, "Label4", QStringLiteral("N. canzoni cartella aut.:"), {452, 190}, L::TopRight);
    laut = value("laut", {452, 206});
    // A slash stands for no folder count; a number can replace it once a listing has gone to its
    // end.
    laut->setText(QStringLiteral("/"));

    // "N. totale: " and its value, bold and underlined, the value right after the caption.
    auto total = [&](const char *name, const QString &caption, QPoint at, int width) {
        QLabel *label = l.label(GroupBox1, name, caption, at, L::BottomRight, width);
        QFont font = label->font();
        font.setUnderline(true);
        label->setFont(font);
        l.bold(label);
        return label;
    };
    Label6 = total("Label6", QStringLiteral("N. totale: "), {452, 292}, 0);
    // Measured after total has set the final font, because bold text is wider. A caption of 60
    // pixels puts the value at 452 + 60 = 512 with a width of 584 - 452 - 60 = 72, so the value
    // ends at 584 whatever the caption measures.
    const int captionWidth = Label6->fontMetrics().horizontalAdvance(Label6->text());
    ltot = total("ltot", QStringLiteral("0"), {452 + captionWidth, 292}, 584 - 452 - captionWidth);

    Button4 = l.button(client, "Button4", QStringLiteral("Statistiche avanzate archivio ..."), {0, 332, 185, 25},
                       L::BottomLeft);
    Button1 = l.button(client, "Button1", QStringLiteral("Elimina ..."), {359, 332, 75, 25}, L::BottomRight);
    Button2 = l.button(client, "Button2", QStringLiteral("Modifca ..."), {440, 332, 75, 25}, L::BottomRight);
    Button3 = l.button(client, "Button3", QStringLiteral("Chiudi"), {521, 332, 75, 25}, L::BottomRight);

    // These wait for a listing: the button for one with single songs, the two labels for one that
    // includes the folder.
    for (QWidget *off : {static_cast<QWidget *>(Button5), static_cast<QWidget *>(Label4), static_cast<QWidget *>(laut)})
        off->setEnabled(false);
}

void TfrmListaplaylist::connectHandlers()
{
    IDialogs &dialogs = services_.dialogs;
    // Ties a button to a member function, with the same dialogs service for all of them.
    auto on = [this, &dialogs](QPushButton *sender, void (TfrmListaplaylist::*handler)()) {
        connectCommand(sender, &QPushButton::clicked, this, dialogs, [this, handler] { (this->*handler)(); });
    };
    listcommands::addCommand(lista, QStringLiteral("&Esporta ..."), dialogs, [this] { exportClick(); });
    listcommands::addCommand(lista, QStringLiteral("&Anteprima di stampa ..."), dialogs, [this] { printPreviewClick(); });
    listcommands::addCommand(lista, QStringLiteral("&Leggi i tag"), dialogs, [this] { readTagsClick(); });
    on(Button1, &TfrmListaplaylist::Button1Click);
    on(Button2, &TfrmListaplaylist::Button2Click);
    on(Button3, &TfrmListaplaylist::Button3Click);
    on(Button4, &TfrmListaplaylist::Button4Click);
    on(Button5, &TfrmListaplaylist::Button5Click);
    connectCommand(lista, &QTableView::doubleClicked, this, dialogs, [this] { listaDblClick(); });
    connectRowSelection(lista, this, services_.dialogs, [this](int row) { listaSelectItem(row); });
    // A group box that is not checkable emits no clicked signal, so its mouse releases are caught
    // by a filter.
    GroupBox1->installEventFilter(this);
}

// Only watches: the event goes on to the base class in every case, so the group box still handles
// it as usual.
bool TfrmListaplaylist::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == GroupBox1 && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
        GroupBox1Click();
    return QDialog::eventFilter(watched, event);
}

void TfrmListaplaylist::keyPressEvent(QKeyEvent *event)
{
    // No button is the default or the cancel button: Enter presses only the
    // button that has the focus (which takes the key itself), Esc nothing.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        // The event is accepted without calling QDialog, whose own handling would close the window
        // on Esc and look for a default button on Enter.
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

// Answers false when the caller supplied no such function. The setting is asked for anew each time
// and not stored here.
bool TfrmListaplaylist::autoScan() const
{
    return context_.autoScan && context_.autoScan();
}

void TfrmListaplaylist::FormCreate()
{
    CaricaElenco();
}

void TfrmListaplaylist::CaricaElenco()
{
    // Reset before reading, so that a listing that fails does not leave the previous folder count
    // on screen.
    laut->setText(QStringLiteral("/"));
    // Declared outside the try block, so that the rows gathered before a failure can still be
    // shown by the handler.
    collections::CollectionListing listing;
    try {
        readArchive(services_.archive, [&] { collections::listCollections(services_.archive, autoScan(), listing); });
    } catch (const FileError &) {
        showListing(listing, false);
        // Passed on after the partial rows are shown, so that the code that started the reload
        // still learns of the failure.
        throw;
    }
    showListing(listing, true);
}

// The rows listed, and, for a listing that went to its end, the totals. A
// listing stopped by a list file that cannot be opened keeps the rows listed
// until there and leaves the totals as they were.
void TfrmListaplaylist::showListing(const collections::CollectionListing &listing, bool complete)
{
    model->setRows(listing.rows);
    // A complete listing switches the folder labels on or off. A stopped one can only switch them
    // on, because a folder not yet listed may simply not have been reached: with folderListed and
    // complete both false, the labels keep their state.
    if (listing.folderListed || complete) {
        Label4->setEnabled(listing.folderListed);
        laut->setEnabled(listing.folderListed);
    }
    if (!complete)
        return;
    // Listing is replaced by complete listings only, and so agrees with the totals shown next to
    // it.
    Listing = listing;
    lcd->setText(QString::number(listing.cdSongs));
    lpl->setText(QString::number(listing.playlistSongs));
    lfl->setText(QString::number(listing.singleSongs));
    laut->setText(listing.folderSongsText());
    ltot->setText(QString::number(listing.total()));
    if (listing.singleSongs > 0)
        Button5->setEnabled(true);
}

void TfrmListaplaylist::listaSelectItem(int row)
{
    // The negative test comes before the conversion to an unsigned type. A row out of range leaves
    // the remembered collection unchanged.
    if (row < 0 || std::size_t(row) >= model->rows().size())
        return;
    const QStringList cells = model->rows()[std::size_t(row)].cells();
    // Keeps number, kind and two further cells as text; cell 3 is left out. The last member stays
    // empty until rememberedAsShown fills it just before a delete or a retitle.
    Remembered = {cells[0], cells[1], cells[2], cells[4], std::nullopt};
}

// Clicking the group box forgets the collection: an empty number makes the double click do nothing
// and the export, print and tag commands ask for a choice first. The table's own selection is not
// touched.
void TfrmListaplaylist::GroupBox1Click()
{
    Remembered.number.clear();
    Remembered.kind.clear();
}

void TfrmListaplaylist::listaDblClick()
{
    if (Remembered.number.isEmpty())
        return;
    const ArchivePaths &paths = services_.archive.paths();
    // Stays empty for a kind not handled below, and then nothing is opened. The folder has one
    // list file, so its branch ignores the number.
    QString file;
    if (Remembered.kind == kindWord(CollectionKind::Playlist))
        file = paths.playlistFile(Remembered.number.toInt());
    else if (Remembered.kind == kindWord(CollectionKind::Cd))
        file = paths.cdFile(Remembered.number.toInt());
    else if (Remembered.kind == kindWord(CollectionKind::Folder))
        file = paths.autoFolderList();
    if (file.isEmpty())
        return;
    if (!services_.shell.openInTextEditor(file))
        services_.dialogs.showError(QStringLiteral("Nessun editor di testo trovato per aprire il file ") + file
                                    + QLatin1Char('.'));
}

// The remembered row, with what the list shows now under its number: the
// delete and the retitle act on that collection only while another program
// has not changed it.
collections::RememberedRow TfrmListaplaylist::rememberedAsShown() const
{
    // Works on a copy and leaves Remembered itself alone. If the row is no longer listed, shown
    // stays empty.
    collections::RememberedRow row = Remembered;
    for (const collections::CollectionRow &shown : model->rows()) {
        const QStringList cells = shown.cells();
        // Number and kind must both match, since CDs and playlists are numbered separately: CD 3
        // and playlist 3 are different collections.
        if (cells[0] == row.number && cells[1] == row.kind)
            row.shown = collections::RememberedRow::Shown{shown.title, shown.list};
    }
    return row;
}

void TfrmListaplaylist::Button1Click()
{
    const collections::DeleteOutcome outcome =
        collections::deleteCollection(services_.archive, services_.dialogs, rememberedAsShown(), autoScan());
    // Switched off before the reload, because CaricaElenco asks for the setting again and would
    // otherwise still list with automatic scanning on.
    if (outcome == collections::DeleteOutcome::FolderDeleted && context_.setAutoScan)
        context_.setAutoScan(false);
    // Runs after every outcome, so the table is read again even when nothing was deleted.
    CaricaElenco();
}

void TfrmListaplaylist::Button2Click()
{
    const collections::RetitleOutcome outcome =
        collections::retitleCollection(services_.archive, services_.dialogs, rememberedAsShown(), autoScan());
    // An unchanged title needs no reload, and the table then keeps its rows and its selection.
    if (outcome != collections::RetitleOutcome::Unchanged)
        CaricaElenco();
}

void TfrmListaplaylist::Button3Click()
{
    close();
}

void TfrmListaplaylist::Button4Click()
{
    {
        // The inner block destroys the statistics window before the list is read again.
        TfrmStatistiche statistics(services_, this);
        statistics.exec();
    }
    CaricaElenco();
}

void TfrmListaplaylist::Button5Click()
{
    {
        TfrmFileEdit editor(services_, context_.extensions, this);
        // The editor loads its songs in its constructor and has already shown any errors by now.
        // If that failed it is not opened, but the list below is read again all the same.
        if (editor.Loaded())
            editor.exec();
    }
    CaricaElenco();
}

// --- Export and print -------------------------------------------------------

bool TfrmListaplaylist::loadRemembered(Catalogue &songs, exporting::Listing &listing)
{
    // Empty when the remembered word names no known kind, which is treated like having picked
    // nothing.
    const std::optional<CollectionKind> kind = kindFromWord(Remembered.kind);
    if (Remembered.number.isEmpty() || !kind) {
        services_.dialogs.showMessage(QStringLiteral("Seleziona prima una collezione dell'elenco."));
        return false;
    }
    // The folder is a single collection without a number of its own, so 0 is passed for it.
    const int number = *kind == CollectionKind::Folder ? 0 : Remembered.number.toInt();
    ArchiveSettings settings;
    bool found = false;
    // Settings and songs are read within one readArchive call, so that the title in the heading
    // belongs to the same reading as the songs. The settings come first because loading the
    // collection needs them.
    readArchive(services_.archive, [&] {
        // The catalogue is emptied inside the callback, so that each run of it starts from
        // nothing.
        songs.clear();
        readArchiveSettings(services_.archive, settings);
        found = loadCollectionAlone(services_.archive, settings, *kind, number, songs);
    });
    // The collection was in the list when it was picked but may have been removed since. The
    // caller gets false and does nothing more.
    if (!found) {
        services_.dialogs.showError(QStringLiteral("Questa collezione non è più nell'archivio."));
        return false;
    }
    listing.heading = exporting::collectionHeading(*kind, number, collectionTitle(settings, *kind, number));
    return true;
}

// Loads the remembered collection and lends its rows to the callback. The row function refers to
// locals of this method, so the callback must finish with the rows before it returns and must not
// keep them.
void TfrmListaplaylist::withRememberedSongs(
    const std::function<void(const listcommands::SongRows &, const exporting::Listing &)> &use)
{
    Catalogue songs;
    exporting::Listing listing;
    if (!loadRemembered(songs, listing))
        return;
    const std::vector<std::uint32_t> songLines = exporting::songsOf(songs);
    listing.summary = exporting::songCount(songLines.size());
    const exporting::CatalogueRows rows(songs);
    use({songLines.size(), [&](std::size_t i) { return rows.row(songLines[i]); }}, listing);
}

void TfrmListaplaylist::exportClick()
{
    // Suggested name for the export: the kind in lower case, an underscore and the number, so that
    // a kind word "CD" with number 3 gives cd_3. The folder has no number and gets a fixed word.
    // With nothing picked the name goes unused, as loadRemembered stops first.
    const QString name = Remembered.kind == kindWord(CollectionKind::Folder)
        ? QStringLiteral("cartella")
        : Remembered.kind.toLower() + QLatin1Char('_') + Remembered.number;
    withRememberedSongs([&](const listcommands::SongRows &rows, const exporting::Listing &listing) {
        // A null character stands for no drive when the caller supplied no function to ask for it.
        listcommands::exportSongs(services_, rows, listing, context_.cdDrive ? context_.cdDrive() : QChar(), name);
    });
}

void TfrmListaplaylist::printPreviewClick()
{
    withRememberedSongs([this](const listcommands::SongRows &rows, const exporting::Listing &listing) {
        listcommands::printPreview(this, services_.dialogs, rows, listing);
    });
}

// The tags of the remembered collection read again from where its songs are:
// a CD's from the disc in the main window's selected drive.
void TfrmListaplaylist::readTagsClick()
{
    const std::optional<CollectionKind> kind = kindFromWord(Remembered.kind);
    // Unlike export, this leaves out the folder. The test for a tag reader also protects the call
    // below, which dereferences services_.tags.
    if (Remembered.number.isEmpty() || !kind || *kind == CollectionKind::Folder || !services_.tags) {
        services_.dialogs.showMessage(QStringLiteral("Seleziona prima un CD o una playlist dell'elenco."));
        return;
    }
    const QChar drive = context_.cdDrive ? context_.cdDrive() : QChar();
    listcommands::TagReadProgress progress(this);
    const importers::TagReadOutcome outcome =
        importers::rereadTags(services_.archive, services_.mapping, *services_.tags, *kind, Remembered.number.toInt(),
                              drive, progress.callback());
    // Closed before any message box opens, and also when the reading was stopped, which ends
    // without a message.
    progress.dialog().close();
    if (outcome.stopped)
        return;
    // A missing reader is reported ahead of a changed collection, and each of the two returns, so
    // the summary at the end appears only when neither applies.
    if (!outcome.report.noReader.isEmpty()) {
        services_.dialogs.showError(QStringLiteral("Tag non letti: ") + outcome.report.noReader
                                    + QStringLiteral(". I tag salvati restano come erano."));
        return;
    }
    if (outcome.changed) {
        services_.dialogs.showError(
            QStringLiteral("La collezione è cambiata mentre se ne leggevano i tag: nulla è cambiato."));
        return;
    }
    services_.dialogs.showMessage(importers::tagReadSummary(outcome) + QLatin1Char('.'));
}
