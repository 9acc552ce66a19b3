/*
 * Builds the program's main window and runs its commands: loading the archive, searching it,
 * importing songs, and copying or playing the selected one. Start-up has two halves: the
 * constructor lays out and connects the controls and checks the archive, and the first show loads
 * the catalogue behind a splash window. Loads fill `archive_`, whose settings and catalogue feed
 * the copy controls, the song count and the search. Most commands that open another window end in
 * reloadClick, so that this one shows what was changed there. Progress goes to the status line
 * through setStatus, which also clears its tooltip, so longer text for the tooltip has to be set
 * after it.
 */
#include "ui/frmMainUnit.h"

#include "about/Version.h"
#include "catalogue/SearchQuery.h"
#include "catalogue/SearchResultsModel.h"
#include "catalogue/SongCopy.h"
#include "importers/DiscImport.h"
#include "importers/NewCollection.h"
#include "importers/PlaylistImport.h"
#include "platform/Dialogs.h"
#include "platform/FileSystem.h"
#include "platform/PathMapping.h"
#include "platform/Shell.h"
#include "store/Archive.h"
#include "store/ArchiveSetup.h"
#include "store/IniFile.h"
#include "ui/Commands.h"
#include "ui/DriveComboBox.h"
#include "ui/FormLayout.h"
#include "ui/frmAboutUnit.h"
#include "importers/SongTagsRead.h"
#include "ui/ArchiveWatch.h"
#include "ui/FolderTagRefresh.h"
#include "ui/ListCommands.h"
#include "ui/TypingSearch.h"
#include "ui/frmAutofolderUnit.h"
#include "ui/frmImportfromCDUnit.h"
#include "ui/frmAvanzateUnit.h"
#include "ui/frmSingolecanzoniUnit.h"
#include "ui/frmListaplaylistUnit.h"
#include "ui/frmSplashUnit.h"
#include "ui/frmStatisticheUnit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QToolButton>

namespace {

QString programTitle()
{
    return QStringLiteral("Verlindo ") + Version::program().text();
}

} // namespace

// The two helpers made in the initialiser list write to the status line, whose controls exist only
// after buildLayout, so their callbacks must not run before that. Handlers are connected after the
// layout so that the texts set while building, such as the first destination folder, start no
// command.
TfrmMain::TfrmMain(Services services, QWidget *parent)
    : QWidget(parent)
    , services_(std::move(services))
    , folderTags_(new FolderTagRefresh(
          services_.archive, services_.mapping, services_.tags, [this](const QString &text) { setStatus(text); }, this))
    , watch_(new ArchiveWatch(
          services_.archive,
          [this] {
              // Short enough for the status line; said whole in its tooltip.
              const QString notice = QStringLiteral("Archivio modificato da altri: premi Aggiorna.");
              // A notice already on the line is left alone. If another status has replaced it
              // since, the next report writes it again.
              if (lstat->text() == notice)
                  return;
              // setStatus empties the tooltip, so the full text has to follow it.
              setStatus(notice);
              Panel1->setToolTip(QStringLiteral("L'archivio è stato modificato da un altro programma dopo che questa "
                                               "finestra l'ha caricato: premi \"Aggiorna\" per ricaricarlo."));
          },
          this))
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(programTitle());
    buildLayout();
    connectHandlers();
    command([this] { FormCreate(); });
}

TfrmMain::~TfrmMain()
{
    // The check stops before the window's parts it reports to go.
    delete folderTags_;
    // The splash window has no parent to delete it. The pointer is still set here when the window
    // is destroyed without ever having been shown; after a show it is null and this does nothing.
    delete splash_;
}

void TfrmMain::buildLayout()
{
    layout_ = std::make_unique<FormLayout>(this, QSize(756, 547), 8, true, QSize(756, 537));
    FormLayout &l = *layout_;
    using L = FormLayout;
    QWidget *client = l.client();

    GroupBox1 = l.group(client, "GroupBox1", QStringLiteral("Gestione database:"), {0, 0, 201, 201});
    Button1 = l.button(GroupBox1, "Button1", QStringLiteral("Importa canzoni da CD dati ..."), {16, 24, 169, 25});
    Button2 = l.button(GroupBox1, "Button2", QStringLiteral("Aggiungi canzoni da playlist ..."), {16, 56, 169, 25});
    Button3 = l.button(GroupBox1, "Button3", QStringLiteral("Importa canzoni da cartella ..."), {16, 88, 169, 25});
    Button10 = l.button(GroupBox1, "Button10", QStringLiteral("Aggiungi singole canzoni ..."), {16, 120, 169, 25});
    Button4 = l.button(GroupBox1, "Button4", QStringLiteral("Elenco playlist importate ..."), {16, 168, 169, 25});

    GroupBox3 = l.group(client, "GroupBox3", QStringLiteral("Statistiche generali archivio:"), {0, 208, 201, 92});
    Label1 = l.label(GroupBox3, "Label1", QStringLiteral("N.totale canzoni:"), {16, 29});
    ncanz = l.label(GroupBox3, "ncanz", QStringLiteral("0"), {104, 29}, L::TopLeft, 90);
    l.bold(ncanz);
    Button11 = l.button(GroupBox3, "Button11", QStringLiteral("Statistiche avanzate ..."), {16, 55, 169, 25});

    GroupBox4 = l.group(client, "GroupBox4", QStringLiteral("Opzioni di copia da CD:"), {0, 302, 201, 91});
    Label4 = l.label(GroupBox4, "Label4", QStringLiteral("Seleziona drive:"), {16, 20});
    drivel = l.place(new TDriveComboBox(services_.drives, GroupBox4), "drivel", {16, 36, 171, 22});
    cfcd = l.check(GroupBox4, "cfcd", QStringLiteral("Drive predefinito"), {16, 64});
    SpeedButton1 = l.flat(GroupBox4, "SpeedButton1", QStringLiteral("Applica"), {129, 61, 57, 22});

    GroupBox2 = l.group(client, "GroupBox2", QStringLiteral("Ricerca canzone:"), {208, 0, 548, 393}, L::AllEdges);
    lista = l.table(GroupBox2, "lista", {16, 24, 524, 313}, L::AllEdges);
    // The model comes first because the typing search keeps working on it by reference.
    results = new SearchResultsModel(this);
    typing_ = new TypingSearch(
        *results,
        [this](const QString &outcome) {
            // Notes which text the rows on show belong to, as Button5Click does for a search
            // started by the button.
            searchedText_ = txtSearch->text();
            showSearchOutcome(outcome);
        },
        this);
    lista->setModel(results);
    lista->horizontalHeader()->setStretchLastSection(true);
    lista->setColumnWidth(0, 70);
    lista->setColumnWidth(1, 100);
    Label5 = l.label(GroupBox2, "Label5", QStringLiteral("Ricerca:"), {16, 344}, L::BottomLeft, 78);
    l.bold(Label5);
    // Made without the layout helper, because placeSearchOutcome computes its position from the
    // text and the group's size.
    nris = new QLabel(QStringLiteral("(risultati)"), GroupBox2);
    nris->setObjectName(QStringLiteral("nris"));
    // Brings the group's resizes to eventFilter, which places `nris` again.
    GroupBox2->installEventFilter(this);
    cbin = l.check(GroupBox2, "cbin", QStringLiteral("Includi canzoni fuori dalle statistiche"), {264, 342},
                   L::BottomRight);
    txtSearch = l.edit(GroupBox2, "txtSearch", {16, 360, 444, 21}, L::BottomWide);
    Button5 = l.button(GroupBox2, "Button5", QStringLiteral("Cerca"), {464, 358, 75, 25}, L::BottomRight);
    l.bold(Button5);

    GroupBox5 = l.group(client, "GroupBox5", QStringLiteral("Copia canzone:"), {0, 394, 756, 121}, L::BottomWide);
    Label6 = l.label(GroupBox5, "Label6", QStringLiteral("Copia questa canzone da:"), {16, 16});
    txtcopyfrom = l.edit(GroupBox5, "txtcopyfrom", {16, 32, 732, 21}, L::TopWide);
    Label7 = l.label(GroupBox5, "Label7", QStringLiteral("Cartella di destinazione:"), {16, 56});
    txtoutfold = l.edit(GroupBox5, "txtoutfold", {16, 72, 572, 21}, L::TopWide);
    // Only a starting value: applyCopyOptions replaces it when the stored options have the default
    // folder turned on.
    txtoutfold->setText(QStringLiteral("C:\\"));
    Button6 = l.button(GroupBox5, "Button6", QStringLiteral("Sfoglia ..."), {592, 70, 75, 25}, L::TopRight);
    BitBtn1 = l.button(GroupBox5, "BitBtn1", QStringLiteral("Copia"), {672, 70, 75, 25}, L::TopRight);
    l.bold(BitBtn1);
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    ctodef = l.check(GroupBox5, "ctodef", QStringLiteral("Cartella predefinita"), {16, 97});
    SpeedButton2 = l.flat(GroupBox5, "SpeedButton2", QStringLiteral("Applica"), {129, 94, 57, 22});
    cbplayafter = l.check(GroupBox5, "cbplayafter", QStringLiteral("Riproduci la canzone dopo la copia"), {392, 96});

    reload = l.button(client, "reload", QStringLiteral("Aggiorna"), {0, 522, 75, 25}, L::BottomLeft);
    reload->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    Panel1 = l.place(new QFrame(client), "Panel1", {80, 520, 257, 25}, L::BottomLeft);
    Panel1->setFrameShape(QFrame::NoFrame);
    // Without tracking, Qt sends mouse moves only while a button is held down, and Panel1MouseMove
    // would not run on a plain hover.
    Panel1->setMouseTracking(true);
    Panel1->installEventFilter(this);
    lstat = new QLabel(programTitle(), Panel1);
    lstat->setObjectName(QStringLiteral("lstat"));
    // The label covers most of the panel. Letting the mouse through means that moves over the text
    // reach the panel's event filter and its tooltip.
    lstat->setAttribute(Qt::WA_TransparentForMouseEvents);
    lstat->setGeometry(19, 6, 236, lstat->fontMetrics().height() + 2);
    Button9 = l.button(client, "Button9", QStringLiteral("Resetta ..."), {347, 522, 75, 25}, L::BottomRight);
    Button7 = l.button(client, "Button7", QStringLiteral("Avanzate ..."), {429, 522, 75, 25}, L::BottomRight);
    Button8 = l.button(client, "Button8", QStringLiteral("About ..."), {511, 522, 75, 25}, L::BottomRight);
    BitBtn3 = l.button(client, "BitBtn3", QStringLiteral("Aiuto"), {592, 522, 75, 25}, L::BottomRight);
    BitBtn3->setIcon(style()->standardIcon(QStyle::SP_MessageBoxQuestion));
    BitBtn2 = l.button(client, "BitBtn2", QStringLiteral("Esci"), {673, 522, 75, 25}, L::BottomRight);
    BitBtn2->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));

    // Needs `Label5` and `nris`, so it comes once the group is complete.
    placeSearchOutcome();
}

// Runs a step that no control's signal starts, FormCreate and FormShow, through the same dialogs
// as the connected commands use.
void TfrmMain::command(const std::function<void()> &handler)
{
    runCommand(services_.dialogs, handler);
}

void TfrmMain::connectHandlers()
{
    IDialogs &dialogs = services_.dialogs;
    // Connects a signal to a handler without parameters. What the signal carries is not passed on,
    // so a handler reads the new text or state from the control itself.
    auto on = [this, &dialogs](auto *sender, auto signal, void (TfrmMain::*handler)()) {
        connectCommand(sender, signal, this, dialogs, [this, handler] { (this->*handler)(); });
    };
    on(Button5, &QPushButton::clicked, &TfrmMain::Button5Click);
    on(Button4, &QPushButton::clicked, &TfrmMain::Button4Click);
    on(reload, &QPushButton::clicked, &TfrmMain::reloadClick);
    on(Button1, &QPushButton::clicked, &TfrmMain::Button1Click);
    on(Button2, &QPushButton::clicked, &TfrmMain::Button2Click);
    on(Button3, &QPushButton::clicked, &TfrmMain::Button3Click);
    on(Button9, &QPushButton::clicked, &TfrmMain::Button9Click);
    on(Button8, &QPushButton::clicked, &TfrmMain::Button8Click);
    on(Button10, &QPushButton::clicked, &TfrmMain::Button10Click);
    on(Button7, &QPushButton::clicked, &TfrmMain::Button7Click);
    on(Button11, &QPushButton::clicked, &TfrmMain::Button11Click);
    on(BitBtn3, &QPushButton::clicked, &TfrmMain::BitBtn3Click);
    // Closing is a plain Qt slot and does not pass through the command wrapper.
    connect(BitBtn2, &QPushButton::clicked, this, &QWidget::close);
    on(Button6, &QPushButton::clicked, &TfrmMain::Button6Click);
    on(BitBtn1, &QPushButton::clicked, &TfrmMain::BitBtn1Click);
    on(SpeedButton1, &QToolButton::clicked, &TfrmMain::SpeedButton1Click);
    on(SpeedButton2, &QToolButton::clicked, &TfrmMain::SpeedButton2Click);
    on(txtoutfold, &QLineEdit::textChanged, &TfrmMain::txtoutfoldChange);
    on(drivel, &TDriveComboBox::driveChanged, &TfrmMain::drivelChange);
    on(lista, &QTableView::doubleClicked, &TfrmMain::listaDblClick);
    on(txtSearch, &QLineEdit::textChanged, &TfrmMain::txtSearchChange);
    on(cbin, &QCheckBox::toggled, &TfrmMain::searchChoiceChange);
    // Selection is the one handler here that needs a value, the row, so it has its own connection.
    connectRowSelection(lista, this, services_.dialogs, [this](int row) { listaSelectItem(row); });
    addListCommands();
}

// Shows a step at once. The commands work on the window's own thread, so a normal update would be
// painted only after the work it announces; repaint draws it now. The old tooltip goes because it
// described the previous status.
void TfrmMain::setStatus(const QString &text)
{
    lstat->setText(text);
    Panel1->setToolTip(QString());
    lstat->repaint();
}

// --- Start-up and loading ---------------------------------------------------

void TfrmMain::FormCreate()
{
    splash_ = new TfrmSplash;
    // Centres the splash: the screen's centre less the splash's own centre gives its top left
    // corner. On a free area of 1920 by 1040 at 0,0 the centre is 959,519; a splash of 400 by 200
    // has its centre at 199,99 and so goes to 760,420. Without a screen it stays where the system
    // puts it.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        splash_->move(screen->availableGeometry().center() - splash_->rect().center());
    splash_->show();
    // The event loop may not be running yet, so pending events are handled here to let the splash
    // appear before the checks begin.
    QApplication::processEvents();
    archive_ = LoadedArchive();
    splash_->setStep(QStringLiteral("Controllo cartelle ..."));
    CheckFolder();
    splash_->setStep(QStringLiteral("Controllo configurazione programma ..."));
    // A false result leads to the welcome message. The other callers of CheckConfig ignore the
    // result, so the message belongs to start-up alone.
    if (!CheckConfig()) {
        services_.dialogs.showMessage(QStringLiteral("Benvenuto in ") + programTitle()
                                      + QStringLiteral("! Ora il programma creerà il file di configurazione. "
                                                       "Premi OK per continuare."));
    }
}

// Show events also come when the window is shown again later; `shown_` limits the load to the
// first one. It is set before FormShow runs, so a show event arriving during the load does not
// start a second load.
void TfrmMain::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    command([this] { FormShow(); });
    // A start-up step that failed leaves no splash window behind.
    delete splash_;
    // showStep and FormShow test this pointer before using it, so it must be null once the splash
    // is deleted.
    splash_ = nullptr;
}

void TfrmMain::FormShow()
{
    // The order matters: the count is taken from the catalogue just loaded, and the load status
    // comes last because Statistiche writes its own text on the line.
    LoadAll();
    if (splash_)
        splash_->setStep(QStringLiteral("Aggiornamento statistiche ..."));
    Statistiche();
    delete splash_;
    splash_ = nullptr;
    setLoadStatus(QStringLiteral("Elenco canzoni caricato."));
}

// The steps of a load in the status line and, at start-up, in the splash window.
void TfrmMain::showStep(LoadStep step)
{
    // Reloads use the same steps when there is no splash window, and then only the status line
    // changes.
    auto splash = [this](const QString &text) {
        if (splash_)
            splash_->setStep(text);
    };
    switch (step) {
    case LoadStep::ReadingOptions:
        splash(QStringLiteral("Lettura impostazioni ..."));
        setStatus(QStringLiteral("Lettura impostazioni ..."));
        break;
    case LoadStep::ReadingTitles:
        // The options have been read by this step, so the copy controls are filled here, before
        // the songs. Each load that reports this step resets them to the stored values, and
        // choices not stored with "Applica" can be lost.
        applyCopyOptions();
        setStatus(QStringLiteral("Caricamento titoli ..."));
        break;
    case LoadStep::ReadingPatterns:
        splash(QStringLiteral("Lettura estensioni riconosciute ..."));
        break;
    case LoadStep::LoadingSongs:
        splash(QStringLiteral("Caricamento canzoni nel database ..."));
        setStatus(QStringLiteral("Caricamento elenco canzoni ..."));
        break;
    }
}

// The stored copy options, just read, into the copy controls.
void TfrmMain::applyCopyOptions()
{
    const config::CopyOptions &copy = archive_.settings.copy;
    ctodef->setChecked(copy.copyToDefault);
    DefaultCopyFolder = songcopy::defaultCopyFolder(copy.copyToFolder, services_.fileSystem);
    DefaultCdDrive = songcopy::defaultCdDrive(copy.cdDrive);
    // The folder text is replaced only when the stored option asks for it; otherwise what the user
    // typed stays. Setting it runs txtoutfoldChange, which compares the text with
    // `DefaultCopyFolder`, so that member must already hold the new value or the box would be
    // cleared.
    if (ctodef->isChecked())
        txtoutfold->setText(DefaultCopyFolder);
    cfcd->setChecked(copy.cdDriveDefault);
    // With the option off, the drive chosen in the box is kept.
    if (cfcd->isChecked())
        drivel->selectLetter(DefaultCdDrive);
}

void TfrmMain::CheckFolder()
{
    setStatus(QStringLiteral("Controllo cartella database ..."));
    archive::checkFolder(services_.archive);
}

bool TfrmMain::CheckConfig()
{
    return archive::checkConfig(services_.archive);
}

// Reads the settings again without the songs. Its steps go to showStep, so the status line and the
// copy controls can change with it.
void TfrmMain::ReadOptions()
{
    readArchiveSettings(services_.archive, archive_.settings, [this](LoadStep step) { showStep(step); });
}

// Refreshes the recognised patterns alone; the other settings and the copy controls stay as they
// are.
void TfrmMain::ReadExtension()
{
    archive_.settings.patterns = readPatterns(services_.archive);
}

void TfrmMain::LoadAll()
{
    // The rows on show keep the catalogue they were found in.
    folderTags_->stop();
    // The running tag refresh has been stopped before `archive_` is filled again. The steps after
    // it depend on the result: the watch takes the stamp of this load, and the refresh starts on
    // the new catalogue.
    loadArchive(services_.archive, services_.mapping, archive_, [this](LoadStep step) { showStep(step); });
    watch_->loaded(archive_.stamp);
    // The tag refresh runs only while the auto-scan folder is in use; otherwise it stays stopped.
    if (AutoScan())
        folderTags_->start(archive_.catalogue);
}

// What the status line adds after a load with the auto-scan folder: how many
// of its folders the scan read again (the others stood as it had found them
// last time), and whether the load could not keep the folder's new list: the
// archive may not be written here, or another program held it. The window
// shows the folder as scanned all the same.
QString TfrmMain::folderListNote() const
{
    // No folder scan in this load means nothing to add, and setLoadStatus then sets no tooltip.
    if (!archive_.folderScan)
        return QString();
    const FolderScan &scan = *archive_.folderScan;
    // An unreachable folder ends the note here, without the counts or the remark on storing.
    if (scan.away)
        return QStringLiteral(" La cartella ad analisi automatica non è raggiungibile: si mostrano le canzoni e i tag "
                              "della sua ultima analisi.");
    // The note starts with a space because it is appended to the load's status. With 3 folders
    // read out of 120 it adds " Cartelle rilette: 3 su 120."
    QString note = QStringLiteral(" Cartelle rilette: %1 su %2.").arg(scan.foldersRead).arg(scan.folders);
    if (!scan.stored)
        note += QStringLiteral(" L'elenco della cartella ad analisi automatica non è stato salvato (archivio di sola "
                               "lettura o occupato).");
    return note;
}

// The load's status with what the auto-scan folder adds to it; the line is
// narrow, so the whole of it is in its tooltip too.
void TfrmMain::setLoadStatus(const QString &done)
{
    const QString note = folderListNote();
    setStatus(done + note);
    // Comes after setStatus, which has just emptied the tooltip.
    if (!note.isEmpty())
        Panel1->setToolTip(done + note);
}

// Counts from the catalogue in memory, so it has to follow a LoadAll to show the archive's present
// state.
void TfrmMain::Statistiche()
{
    setStatus(QStringLiteral("Aggiornamento statistiche ..."));
    ncanz->setText(QString::number(catalogue().statCount()));
}

// Asks the archive itself rather than the loaded catalogue, so the answer does not depend on when
// the last load took place.
bool TfrmMain::CheckEliminato(int number, CollectionKind kind) const
{
    return isExcluded(services_.archive, kind, number);
}

// --- Commands ---------------------------------------------------------------

void TfrmMain::reloadClick()
{
    CheckFolder();
    CheckConfig();
    // The drive list is renewed before LoadAll, because the load may select the default drive in
    // it.
    drivel->refresh();
    LoadAll();
    Statistiche();
    // The rows on show belong to the previous catalogue. A search text is searched again in the
    // new one; with no text the rows are cleared here, since Button5Click would only ask for a
    // text and leave them.
    if (!txtSearch->text().isEmpty())
        Button5Click();
    else
        results->clear();
    setLoadStatus(QStringLiteral("Elenco canzoni aggiornato."));
}

// --- Imports ----------------------------------------------------------------

void TfrmMain::Button1Click()
{
    // Takes the patterns from the archive now, so that the import window gets the current ones.
    ReadExtension();
    TfrmImportfromCD form(services_, Extensions(), this);
    // A window left without an import skips the reload.
    if (!form.ShowModal())
        return;
    reloadClick();
}

// The playlist import has no window of its own: a file, a title, the import,
// and the catalogue read again without running the search again.
void TfrmMain::Button2Click()
{
    const std::optional<QString> file =
        services_.dialogs.openFile({{QStringLiteral("Playlist Winamp 2.xx (*.m3u)"), QStringLiteral("*.m3u")},
                                    {QStringLiteral("Playlist Winamp 3.xx (*.b4s)"), QStringLiteral("*.b4s")}},
                                   QStringLiteral("*.m3u"));
    if (!file)
        return;
    const QString title =
        services_.dialogs.inputQuery(QStringLiteral("Denomina playlist"),
                                     QStringLiteral("Inserisci un titolo per identificare questa playlist:"), *file);
    try {
        // The songs it names that are on this machine get their tags.
        importers::ReadTagsOf readTags;
        // Without a tag reader the function stays empty, and the import is called without a way to
        // read tags.
        if (services_.tags) {
            readTags = [this](const QByteArray &listBytes) {
                return listcommands::readTagsShowingProgress(
                    this, services_,
                    importers::hostPathsOf(services_.mapping, listBytes, CollectionKind::Playlist, QChar()));
            };
        }
        // The playlist's path is given twice: mapped to this machine, and as it was chosen.
        importers::importPlaylist(services_.archive, services_.mapping.toHost(*file), *file, title, readTags);
    } catch (const importers::ImportRefused &refused) {
        // A refusal is explained to the user and ends the command before anything is loaded again.
        // Other exceptions are not caught here and go on to the command wrapper.
        services_.dialogs.showError(refused.message());
        return;
    }
    ReadOptions();
    LoadAll();
    Statistiche();
}

void TfrmMain::Button3Click()
{
    // The settings are read first because the window opens with the stored folder and title.
    ReadOptions();
    const config::AutoFolder &folder = settings().autoFolder;
    // The patterns are passed as a function, so each call reads them from the archive again
    // instead of using a list taken when the window opened.
    TfrmAutofolder form(services_,
                        {[this] {
        ReadExtension();
        return Extensions();
                         },
                         folder.path, folder.title},
                        this);
    form.exec();
    // Runs however the window was closed, as its result is not looked at.
    reloadClick();
}

// The values are given by position, so their order must match the members of SearchQuery; four of
// them are switches that the compiler would accept in any order.
SearchQuery TfrmMain::searchQuery() const
{
    return SearchQuery{txtSearch->text(), cbin->isChecked(), searchWords->isChecked(), searchWithoutAccents->isChecked(),
                       searchTags->isChecked()};
}

void TfrmMain::Button5Click()
{
    // A search started by typing would otherwise replace these rows.
    typing_->cancel();
    const QString text = txtSearch->text();
    // An empty text is not searched: the message appears and the rows of the last search stay.
    if (text.isEmpty()) {
        showSearchOutcome(QStringLiteral("Seleziona un criterio di ricerca valido."));
        return;
    }
    const SearchQuery query = searchQuery();
    std::vector<std::uint32_t> found = searchSongs(catalogue(), query);
    searchedText_ = text;
    // The number of matches is taken before `found` is moved into the model, after which its size
    // can no longer be relied on.
    const std::size_t matches = found.size();
    // The model gets the catalogue together with the rows, because the rows are indexes that mean
    // nothing without the catalogue they were found in.
    results->setResults(archive_.catalogue, std::move(found));
    // The total is counted with the same `all` choice as the search, so both numbers of the
    // summary speak of the same set of songs.
    showSearchOutcome(searchSummary(matches, catalogue().count(query.all)));
}

void TfrmMain::Button4Click()
{
    // Loads before opening, so that the window starts from the current patterns, and again
    // afterwards to take in what was deleted or edited there.
    reloadClick();
    {
        // The patterns are copied when the window opens, while the auto-scan state and the CD
        // drive are asked for at the moment of use. The functions hold `this`, which outlives the
        // modal window. The block destroys the window before the reload.
        TfrmListaplaylist window(services_,
                                 CollectionsContext{Extensions(), [this] { return AutoScan(); },
                                                    [this](bool on) { setAutoScan(on); },
                                                    [this] { return drivel->driveLetter(); }},
                                 this);
        window.exec();
    }
    reloadClick();
}

void TfrmMain::Button9Click()
{
    if (!services_.dialogs.askQuestion(QStringLiteral("Reset impostazioni"),
                                       QStringLiteral("Sei sicuro di voler resettare tutte le opzioni del programma?")))
        return;
    archive::resetArchive(services_.archive);
    reloadClick();
    // Set after the reload, which ends with its own status text.
    setStatus(QStringLiteral("Impostazioni resettate."));
}

void TfrmMain::Button8Click()
{
    TfrmAbout about(services_, this);
    about.exec();
}

void TfrmMain::Button10Click()
{
    {
        // The inner block destroys the dialog before the archive is loaded again.
        TfrmSingolecanzoni dialog(services_, Extensions(), this);
        dialog.exec();
    }
    reloadClick();
}

void TfrmMain::Button11Click()
{
    {
        TfrmStatistiche form(services_, this);
        form.exec();
    }
    reloadClick();
}

void TfrmMain::Button7Click()
{
    {
        TfrmAvanzate dialog(services_, Extensions(), this);
        dialog.exec();
    }
    // This dialog is followed by a reading of the patterns alone; the catalogue and the search
    // results stay as they were.
    ReadExtension();
    setStatus(QStringLiteral("Opzioni aggiornate."));
}

void TfrmMain::BitBtn3Click()
{
    services_.shell.shellOpen(QStringLiteral("aiuto.htm"));
}

void TfrmMain::Panel1MouseMove()
{
    // Puts the program's title back on hover. It writes to the label directly because setStatus
    // would clear the panel's tooltip just as the mouse arrives to read it.
    lstat->setText(programTitle());
}

bool TfrmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Panel1 && event->type() == QEvent::MouseMove)
        Panel1MouseMove();
    if (watched == GroupBox2 && event->type() == QEvent::Resize)
        placeSearchOutcome();
    // The events are only observed: the base result lets them go on to the panel and the group.
    return QWidget::eventFilter(watched, event);
}

// `nris` stands at 96,344 at the bottom of its group; an outcome wider than
// the room before "Includi canzoni fuori dalle statistiche" (a million songs,
// or "Seleziona un criterio di ricerca valido.") takes the room on its left,
// up to "Ricerca:", so that the whole text is always readable.
void TfrmMain::placeSearchOutcome()
{
    // These sizes, and the 264 and 344 below, repeat the places given in buildLayout for the
    // group, `cbin` and `Label5`; a change there has to be made here too. `dx` and `dy` are how
    // far the group has grown from its design.
    const QSize design(548, 393);
    const int dx = GroupBox2->width() - design.width();
    const int dy = GroupBox2->height() - design.height();
    const int right = 264 + dx - 4; // the check box's left edge, less a gap
    const int leftmost = Label5->x() + Label5->fontMetrics().horizontalAdvance(Label5->text()) + 8;
    // Without the font the window is laid out for, a text may still be too
    // wide: it is then set smaller rather than cut.
    QFont font = this->font();
    // Starts from the window's font each time, so a short text regains full size after a long one.
    // It shrinks by half a point until the text fits or reaches 6 points. A font set in pixels
    // reports a size of -1 and is left as it is.
    while (QFontMetrics(font).horizontalAdvance(nris->text()) > right - leftmost && font.pointSizeF() > 6)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    nris->setFont(font);
    const int width = nris->sizeHint().width();
    // At the design size `right` is 260. A text 100 wide stays at 96, since 260 - 100 is more; one
    // 180 wide moves left to 80, provided `leftmost` allows it. When both limits conflict,
    // `leftmost` wins, so the text never covers "Ricerca:".
    const int x = std::max(leftmost, std::min(96, right - width));
    nris->setGeometry(x, 344 + dy, std::max(width, right - x), nris->fontMetrics().height() + 2);
}

void TfrmMain::showSearchOutcome(const QString &text)
{
    // The position depends on the text's width, so each new text is placed again.
    nris->setText(text);
    placeSearchOutcome();
}

void TfrmMain::keyPressEvent(QKeyEvent *event)
{
    // "Cerca" is the window's default button: it answers Enter that no other
    // control took (a button with the focus presses itself).
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Covers both the main Enter key and the one on the number pad. The event is not passed on
        // to the base class.
        Button5->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

// --- Copy and playback ------------------------------------------------------

QString TfrmMain::sourcePath(const QString &storedPath) const
{
    // Joins the stored path with the entry now selected in the drive box, so the result depends on
    // the drive at the moment of the call.
    return songcopy::sourcePath(storedPath, drivel->selectedEntry());
}

void TfrmMain::listaSelectItem(int row)
{
    // The path is worked out once, on selection, and kept for the double click; the text box gets
    // a copy that the user may edit.
    SelectedSongPath = sourcePath(results->song(row).path);
    txtcopyfrom->setText(SelectedSongPath);
}

void TfrmMain::listaDblClick()
{
    // With nothing selected, or a file that is not there, as when its disc is not in the drive,
    // the double click does nothing and shows no message.
    if (SelectedSongPath.isEmpty() || !services_.fileSystem.fileExists(SelectedSongPath))
        return;
    services_.shell.shellOpen(SelectedSongPath);
    setStatus(QStringLiteral("Riproduzione file ..."));
}

void TfrmMain::drivelChange()
{
    // The box tells whether the drive on show is the default one. Nothing is stored until
    // SpeedButton1Click.
    cfcd->setChecked(drivel->driveLetter() == DefaultCdDrive);
    QStringList entries;
    for (int i = 0; i < drivel->count(); ++i)
        entries << drivel->itemText(i);
    txtcopyfrom->setText(songcopy::retargetToDrive(txtcopyfrom->text(), entries, drivel->selectedEntry()));
}

void TfrmMain::Button6Click()
{
    const std::optional<QString> folder = services_.dialogs.selectFolder(
        QStringLiteral("Seleziona una cartella dove copiare le canzoni:"), DefaultCopyFolder);
    // Cancelling leaves the folder as it was. A chosen folder runs txtoutfoldChange, which updates
    // the default box.
    if (folder)
        txtoutfold->setText(*folder);
}

void TfrmMain::txtoutfoldChange()
{
    // The comparison is of exact text: with "D:\Musica" as the default, typing "D:\Musica\" clears
    // the box.
    ctodef->setChecked(txtoutfold->text() == DefaultCopyFolder);
}

void TfrmMain::SpeedButton1Click()
{
    // The stored options of the drive: whether it is the default, and its letter.
    CheckConfig();
    // Only the first character of the drive's entry is stored, so an entry starting with "E:" is
    // kept as "E".
    editConfig(services_.archive, [this](SnapshotIni &ini) {
        config::writeDriveOptions(ini, cfcd->isChecked(), drivel->selectedEntry().left(1));
    });
}

void TfrmMain::SpeedButton2Click()
{
    // The stored options of the folder; with the box cleared the stored folder stays.
    CheckConfig();
    // Typing another folder clears the box, so the user ticks it again to make that folder the
    // default; only then does the text replace `DefaultCopyFolder`.
    if (ctodef->isChecked())
        DefaultCopyFolder = txtoutfold->text();
    editConfig(services_.archive,
               [this](SnapshotIni &ini) { config::writeFolderOptions(ini, ctodef->isChecked(), DefaultCopyFolder); });
}

void TfrmMain::BitBtn1Click()
{
    const QString source = txtcopyfrom->text();
    const QString folder = txtoutfold->text();
    if (source.isEmpty()) {
        services_.dialogs.showMessage(QStringLiteral("Devi selezionare una canzone da copiare."));
        return;
    }
    if (folder.isEmpty()) {
        services_.dialogs.showMessage(QStringLiteral("Devi selezionare una cartella dove copiare la canzone."));
        return;
    }
    // setStatus repaints at once, so this is readable while the copy holds up the window.
    setStatus(QStringLiteral("Copia in corso ..."));
    IFileSystem &fs = services_.fileSystem;
    if (!fs.directoryExists(folder))
        fs.createDir(folder);
    // Whether the folder could be created is judged by looking for it again, not by what createDir
    // returns. If it is missing the command ends before any copy.
    if (!fs.directoryExists(folder)) {
        services_.dialogs.showError(QStringLiteral("Non è stato possibile creare la cartella ") + folder
                                    + QStringLiteral(" . Copia interrotta."));
        setStatus(QStringLiteral("Errore nella creazione della cartella."));
        return;
    }
    const QString destination = songcopy::destinationPath(folder, source);
    fs.copyFile(source, destination);
    if (fs.fileExists(destination)) {
        if (cbplayafter->isChecked()) {
            setStatus(QStringLiteral("Canzone copiata ora in riproduzione ..."));
            services_.shell.shellOpen(destination);
        } else {
            setStatus(QStringLiteral("Canzone copiata con successo."));
        }
    } else {
        setStatus(QStringLiteral("Errore nella copia del file."));
        services_.dialogs.showError(QStringLiteral("Errore nella copia del file"));
    }
}
