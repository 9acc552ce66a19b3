#include "ui/frmMainUnit.h"

#include "catalogue/CatalogueLoader.h"
#include "catalogue/SearchResultsModel.h"
#include "catalogue/SongCopy.h"
#include "platform/Dialogs.h"
#include "platform/FileSystem.h"
#include "platform/Shell.h"
#include "store/ArchiveSetup.h"
#include "store/FileError.h"
#include "store/IniFile.h"
#include "ui/Anchors.h"
#include "ui/DriveComboBox.h"
#include "ui/frmSplashUnit.h"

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

const QString kTitle = QStringLiteral("Verlindo 0.2");
// The controls stand inside an 8-pixel border; positions are relative to it.
constexpr int kBorder = 8;
const QSize kDesignArea(756, 547);
const QSize kMinimumArea(756, 537);

QFont boldFont(QFont font)
{
    font.setBold(true);
    return font;
}

} // namespace

TfrmMain::TfrmMain(Services services, QWidget *parent)
    : QWidget(parent)
    , services_(std::move(services))
    , anchors_(new Anchors(this))
    , catalogue_(std::make_shared<Catalogue>())
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(kTitle);
    QFont tahoma(QStringLiteral("Tahoma"), 8);
    tahoma.setStyleHint(QFont::SansSerif);
    setFont(tahoma);
    buildLayout();
    connectHandlers();
    runCommand([this] { FormCreate(); });
}

TfrmMain::~TfrmMain()
{
    delete splash_;
}

void TfrmMain::buildLayout()
{
    const QSize client = kDesignArea + QSize(2 * kBorder, 2 * kBorder);
    resize(client);
    setMinimumSize(kMinimumArea + QSize(2 * kBorder, 2 * kBorder));
    client_ = new QWidget(this);
    setDesignSize(this, client);
    anchors_->place(client_, QRect(QPoint(kBorder, kBorder), kDesignArea),
                    Anchors::Left | Anchors::Top | Anchors::Right | Anchors::Bottom);
    setDesignSize(client_, kDesignArea);

    auto group = [this](QWidget *parent, const char *name, const QString &caption, const QRect &r, int edges) {
        auto *box = new QGroupBox(caption, parent);
        box->setObjectName(QLatin1String(name));
        anchors_->place(box, r, edges);
        setDesignSize(box, r.size());
        return box;
    };
    auto button = [this](QWidget *parent, const char *name, const QString &caption, const QRect &r,
                         int edges = Anchors::TopLeft) {
        auto *b = new QPushButton(caption, parent);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        anchors_->place(b, r, edges);
        return b;
    };
    auto label = [this](QWidget *parent, const char *name, const QString &caption, QPoint at,
                        int edges = Anchors::TopLeft, int width = 0) {
        auto *l = new QLabel(caption, parent);
        l->setObjectName(QLatin1String(name));
        const QSize size = l->sizeHint();
        anchors_->place(l, QRect(at, QSize(width > 0 ? width : size.width(), size.height())), edges);
        return l;
    };
    auto check = [this](QWidget *parent, const char *name, const QString &caption, QPoint at,
                        int edges = Anchors::TopLeft) {
        auto *c = new QCheckBox(caption, parent);
        c->setObjectName(QLatin1String(name));
        anchors_->place(c, QRect(at, c->sizeHint()), edges);
        return c;
    };
    auto flat = [this](QWidget *parent, const char *name, const QRect &r) {
        auto *b = new QToolButton(parent);
        b->setObjectName(QLatin1String(name));
        b->setText(QStringLiteral("Applica"));
        b->setAutoRaise(true);
        anchors_->place(b, r);
        return b;
    };
    auto edit = [this](QWidget *parent, const char *name, const QRect &r, int edges) {
        auto *e = new QLineEdit(parent);
        e->setObjectName(QLatin1String(name));
        anchors_->place(e, r, edges);
        return e;
    };
    constexpr int BL = Anchors::Left | Anchors::Bottom;
    constexpr int BR = Anchors::Right | Anchors::Bottom;
    constexpr int BLR = Anchors::Left | Anchors::Right | Anchors::Bottom;

    GroupBox1 = group(client_, "GroupBox1", QStringLiteral("Gestione database:"), QRect(0, 0, 201, 201), Anchors::TopLeft);
    Button1 = button(GroupBox1, "Button1", QStringLiteral("Importa canzoni da CD dati ..."), QRect(16, 24, 169, 25));
    Button2 = button(GroupBox1, "Button2", QStringLiteral("Aggiungi canzoni da playlist ..."), QRect(16, 56, 169, 25));
    Button3 = button(GroupBox1, "Button3", QStringLiteral("Importa canzoni da cartella ..."), QRect(16, 88, 169, 25));
    Button10 = button(GroupBox1, "Button10", QStringLiteral("Aggiungi singole canzoni ..."), QRect(16, 120, 169, 25));
    Button4 = button(GroupBox1, "Button4", QStringLiteral("Elenco playlist importate ..."), QRect(16, 168, 169, 25));

    GroupBox3 = group(client_, "GroupBox3", QStringLiteral("Statistiche generali archivio:"), QRect(0, 208, 201, 92), Anchors::TopLeft);
    Label1 = label(GroupBox3, "Label1", QStringLiteral("N.totale canzoni:"), QPoint(16, 29));
    ncanz = label(GroupBox3, "ncanz", QStringLiteral("0"), QPoint(104, 29), Anchors::TopLeft, 90);
    ncanz->setFont(boldFont(ncanz->font()));
    Button11 = button(GroupBox3, "Button11", QStringLiteral("Statistiche avanzate ..."), QRect(16, 55, 169, 25));

    GroupBox4 = group(client_, "GroupBox4", QStringLiteral("Opzioni di copia da CD:"), QRect(0, 302, 201, 91), Anchors::TopLeft);
    Label4 = label(GroupBox4, "Label4", QStringLiteral("Seleziona drive:"), QPoint(16, 20));
    drivel = new TDriveComboBox(services_.drives, GroupBox4);
    drivel->setObjectName(QStringLiteral("drivel"));
    anchors_->place(drivel, QRect(16, 36, 171, 22));
    cfcd = check(GroupBox4, "cfcd", QStringLiteral("Drive predefinito"), QPoint(16, 64));
    SpeedButton1 = flat(GroupBox4, "SpeedButton1", QRect(129, 61, 57, 22));

    GroupBox2 = group(client_, "GroupBox2", QStringLiteral("Ricerca canzone:"), QRect(208, 0, 548, 393),
                      Anchors::Left | Anchors::Top | Anchors::Right | Anchors::Bottom);
    lista = new QTableView(GroupBox2);
    lista->setObjectName(QStringLiteral("lista"));
    results = new SearchResultsModel(this);
    lista->setModel(results);
    lista->setShowGrid(true);
    lista->setSelectionBehavior(QAbstractItemView::SelectRows);
    lista->setSelectionMode(QAbstractItemView::SingleSelection);
    lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lista->setWordWrap(false);
    lista->verticalHeader()->hide();
    lista->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    lista->verticalHeader()->setDefaultSectionSize(lista->fontMetrics().height() + 4);
    lista->horizontalHeader()->setStretchLastSection(true);
    lista->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lista->horizontalHeader()->setHighlightSections(false);
    lista->setColumnWidth(0, 70);
    lista->setColumnWidth(1, 100);
    anchors_->place(lista, QRect(16, 24, 524, 313), Anchors::Left | Anchors::Top | Anchors::Right | Anchors::Bottom);
    Label5 = label(GroupBox2, "Label5", QStringLiteral("Ricerca:"), QPoint(16, 344), BL, 78);
    Label5->setFont(boldFont(Label5->font()));
    // A long outcome runs on under the check box beside it, which stays on top.
    nris = label(GroupBox2, "nris", QStringLiteral("(risultati)"), QPoint(96, 344), BLR, 440);
    cbin = check(GroupBox2, "cbin", QStringLiteral("Includi canzoni fuori dalle statistiche"), QPoint(264, 342), BR);
    cbin->setAutoFillBackground(true);
    txtSearch = edit(GroupBox2, "txtSearch", QRect(16, 360, 444, 21), BLR);
    Button5 = button(GroupBox2, "Button5", QStringLiteral("Cerca"), QRect(464, 358, 75, 25), BR);
    Button5->setFont(boldFont(Button5->font()));
    Button5->setDefault(true);

    GroupBox5 = group(client_, "GroupBox5", QStringLiteral("Copia canzone:"), QRect(0, 394, 756, 121), BLR);
    Label6 = label(GroupBox5, "Label6", QStringLiteral("Copia questa canzone da:"), QPoint(16, 16));
    txtcopyfrom = edit(GroupBox5, "txtcopyfrom", QRect(16, 32, 732, 21), Anchors::TopLeft | Anchors::Right);
    Label7 = label(GroupBox5, "Label7", QStringLiteral("Cartella di destinazione:"), QPoint(16, 56));
    txtoutfold = edit(GroupBox5, "txtoutfold", QRect(16, 72, 572, 21), Anchors::TopLeft | Anchors::Right);
    txtoutfold->setText(mainsettings::kDefaultFolder);
    Button6 = button(GroupBox5, "Button6", QStringLiteral("Sfoglia ..."), QRect(592, 70, 75, 25), Anchors::Top | Anchors::Right);
    BitBtn1 = button(GroupBox5, "BitBtn1", QStringLiteral("Copia"), QRect(672, 70, 75, 25), Anchors::Top | Anchors::Right);
    BitBtn1->setFont(boldFont(BitBtn1->font()));
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    ctodef = check(GroupBox5, "ctodef", QStringLiteral("Cartella predefinita"), QPoint(16, 97));
    SpeedButton2 = flat(GroupBox5, "SpeedButton2", QRect(129, 94, 57, 22));
    cbplayafter = check(GroupBox5, "cbplayafter", QStringLiteral("Riproduci la canzone dopo la copia"), QPoint(392, 96));

    reload = button(client_, "reload", QStringLiteral("Aggiorna"), QRect(0, 522, 75, 25), BL);
    reload->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    Panel1 = new QFrame(client_);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::NoFrame);
    Panel1->setMouseTracking(true);
    Panel1->installEventFilter(this);
    anchors_->place(Panel1, QRect(80, 520, 257, 25), BL);
    lstat = new QLabel(kTitle, Panel1);
    lstat->setObjectName(QStringLiteral("lstat"));
    lstat->setAttribute(Qt::WA_TransparentForMouseEvents);
    lstat->setGeometry(19, 6, 236, 16);
    Button9 = button(client_, "Button9", QStringLiteral("Resetta ..."), QRect(347, 522, 75, 25), BR);
    Button7 = button(client_, "Button7", QStringLiteral("Avanzate ..."), QRect(429, 522, 75, 25), BR);
    Button8 = button(client_, "Button8", QStringLiteral("About ..."), QRect(511, 522, 75, 25), BR);
    BitBtn3 = button(client_, "BitBtn3", QStringLiteral("Aiuto"), QRect(592, 522, 75, 25), BR);
    BitBtn3->setIcon(style()->standardIcon(QStyle::SP_MessageBoxQuestion));
    BitBtn2 = button(client_, "BitBtn2", QStringLiteral("Esci"), QRect(673, 522, 75, 25), BR);
    BitBtn2->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));

    // The windows of these commands are not part of the program yet.
    for (QPushButton *b : {Button1, Button2, Button3, Button10, Button4, Button11, Button7, Button8})
        b->setEnabled(false);
}

void TfrmMain::connectHandlers()
{
    auto command = [this](void (TfrmMain::*handler)()) {
        return [this, handler] { runCommand([this, handler] { (this->*handler)(); }); };
    };
    connect(Button5, &QPushButton::clicked, this, command(&TfrmMain::Button5Click));
    connect(reload, &QPushButton::clicked, this, command(&TfrmMain::reloadClick));
    connect(Button9, &QPushButton::clicked, this, command(&TfrmMain::Button9Click));
    connect(BitBtn3, &QPushButton::clicked, this, command(&TfrmMain::BitBtn3Click));
    connect(BitBtn2, &QPushButton::clicked, this, &QWidget::close);
    connect(Button6, &QPushButton::clicked, this, command(&TfrmMain::Button6Click));
    connect(BitBtn1, &QPushButton::clicked, this, command(&TfrmMain::BitBtn1Click));
    connect(SpeedButton1, &QToolButton::clicked, this, command(&TfrmMain::SpeedButton1Click));
    connect(SpeedButton2, &QToolButton::clicked, this, command(&TfrmMain::SpeedButton2Click));
    connect(txtoutfold, &QLineEdit::textChanged, this, command(&TfrmMain::txtoutfoldChange));
    connect(drivel, &TDriveComboBox::driveChanged, this, command(&TfrmMain::drivelChange));
    connect(lista, &QTableView::doubleClicked, this, command(&TfrmMain::listaDblClick));
    connect(lista->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection &selected, const QItemSelection &deselected) {
                // The deselected row runs first, so the newly selected row's values stand.
                for (const QItemSelection *change : {&deselected, &selected}) {
                    for (const QModelIndex &index : change->indexes()) {
                        if (index.column() == 0)
                            listaSelectItem(index.row());
                    }
                }
            });
}

void TfrmMain::runCommand(const std::function<void()> &command)
{
    try {
        command();
    } catch (const FileError &error) {
        services_.dialogs.ShowError(error.message());
    }
}

void TfrmMain::setStatus(const QString &text)
{
    lstat->setText(text);
    lstat->repaint();
}

// --- Start-up and loading ---------------------------------------------------

void TfrmMain::FormCreate()
{
    splash_ = new TfrmSplash;
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        splash_->move(screen->availableGeometry().center() - splash_->rect().center());
    splash_->show();
    QApplication::processEvents();
    catalogue_ = std::make_shared<Catalogue>();
    settings_ = CollectionSettings();
    extensions_.clear();
    splash_->setStep(QStringLiteral("Controllo cartelle ..."));
    CheckFolder();
    splash_->setStep(QStringLiteral("Controllo configurazione programma ..."));
    if (!CheckConfig()) {
        services_.dialogs.ShowMessage(QStringLiteral(
            "Benvenuto in Verlindo 0.2! Ora il programma creerà il file di configurazione. Premi OK per continuare."));
    }
}

void TfrmMain::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    runCommand([this] { FormShow(); });
    // A start-up step that failed leaves no splash window behind.
    delete splash_;
    splash_ = nullptr;
}

void TfrmMain::FormShow()
{
    auto step = [this](const QString &text) {
        if (splash_)
            splash_->setStep(text);
    };
    step(QStringLiteral("Lettura impostazioni ..."));
    ReadOptions();
    step(QStringLiteral("Lettura estensioni riconosciute ..."));
    ReadExtension();
    step(QStringLiteral("Caricamento canzoni nel database ..."));
    LoadAll();
    step(QStringLiteral("Aggiornamento statistiche ..."));
    Statistiche();
    delete splash_;
    splash_ = nullptr;
    setStatus(QStringLiteral("Elenco canzoni caricato."));
}

void TfrmMain::CheckFolder()
{
    setStatus(QStringLiteral("Controllo cartella database ..."));
    archive::checkFolder(services_.paths);
}

bool TfrmMain::CheckConfig()
{
    return archive::checkConfig(services_.paths);
}

void TfrmMain::ReadOptions()
{
    const SnapshotIni ini(services_.paths.configFile());
    settings_ = CollectionSettings();
    setStatus(QStringLiteral("Lettura impostazioni ..."));
    const CopyOptions copy = mainsettings::readCopyOptions(ini, services_.fileSystem);
    ctodef->setChecked(copy.CopyToDefault);
    DefaultCopyFolder = copy.DefaultCopyFolder;
    DefaultCdDrive = copy.DefaultCdDrive;
    if (ctodef->isChecked())
        txtoutfold->setText(DefaultCopyFolder);
    cfcd->setChecked(copy.CopyFromCDdefault);
    if (cfcd->isChecked())
        drivel->selectLetter(DefaultCdDrive);
    mainsettings::readCollectionSettings(ini, services_.paths, [this](const QString &s) { setStatus(s); }, settings_);
}

void TfrmMain::ReadExtension()
{
    extensions_ = mainsettings::readExtension(services_.paths);
}

void TfrmMain::LoadAll()
{
    // A fresh catalogue: the rows on show keep the one they were found in.
    catalogue_ = std::make_shared<Catalogue>();
    const CatalogueLoader loader(services_.paths, services_.mapping, [this](const QString &s) { setStatus(s); });
    loader.LoadAll(settings_, extensions_, *catalogue_);
}

void TfrmMain::Statistiche()
{
    setStatus(QStringLiteral("Aggiornamento statistiche ..."));
    ncanz->setText(QString::number(catalogue_->statCount()));
}

bool TfrmMain::CheckEliminato(int number, const QString &kind) const
{
    return ::CheckEliminato(services_.paths, number, kind);
}

void TfrmMain::WriteOptions(const QString &what)
{
    CheckConfig();
    SnapshotIni ini(services_.paths.configFile());
    const QString section = QStringLiteral("OPZIONI");
    if (what == QLatin1String("drive")) {
        ini.writeBool(section, QStringLiteral("CopyFromCDdefault"), cfcd->isChecked());
        // With no CD drive there is no letter to store: the stored drive stays.
        const QString entry = drivel->selectedEntry();
        if (!entry.isEmpty())
            ini.writeString(section, QStringLiteral("CopyFromCdDrive"), entry.left(1));
    } else if (what == QLatin1String("cartella")) {
        if (ctodef->isChecked())
            DefaultCopyFolder = txtoutfold->text();
        ini.writeBool(section, QStringLiteral("CopyToDefault"), ctodef->isChecked());
        ini.writeString(section, QStringLiteral("CopyToFolder"), DefaultCopyFolder);
    }
    ini.commit();
}

// --- Commands ---------------------------------------------------------------

void TfrmMain::reloadClick()
{
    CheckFolder();
    CheckConfig();
    ReadOptions();
    LoadAll();
    Statistiche();
    if (!txtSearch->text().isEmpty())
        Button5Click();
    else
        results->clear();
    setStatus(QStringLiteral("Elenco canzoni aggiornato."));
}

void TfrmMain::Button5Click()
{
    const QString text = txtSearch->text();
    if (text.isEmpty()) {
        nris->setText(QStringLiteral("Seleziona un criterio di ricerca valido."));
        return;
    }
    const bool all = cbin->isChecked();
    std::vector<std::uint32_t> found = catalogue_->search(text, all);
    const std::size_t matches = found.size();
    results->setResults(catalogue_, std::move(found));
    nris->setText(searchSummary(matches, catalogue_->count(all)));
}

void TfrmMain::Button9Click()
{
    if (!services_.dialogs.AskQuestion(QStringLiteral("Reset impostazioni"),
                                       QStringLiteral("Sei sicuro di voler resettare tutte le opzioni del programma?")))
        return;
    mainsettings::deleteSettingsFiles(services_.paths);
    reloadClick();
    setStatus(QStringLiteral("Impostazioni resettate."));
}

void TfrmMain::BitBtn3Click()
{
    services_.shell.ShellOpen(QStringLiteral("aiuto.htm"));
}

void TfrmMain::Panel1MouseMove()
{
    lstat->setText(kTitle);
}

bool TfrmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Panel1 && event->type() == QEvent::MouseMove)
        Panel1MouseMove();
    return QWidget::eventFilter(watched, event);
}

void TfrmMain::keyPressEvent(QKeyEvent *event)
{
    // "Cerca" is the window's default button: Enter that no control took searches.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        runCommand([this] { Button5Click(); });
        return;
    }
    QWidget::keyPressEvent(event);
}

// --- Copy and playback ------------------------------------------------------

QString TfrmMain::sourcePath(const QString &storedPath) const
{
    return songcopy::sourcePath(storedPath, drivel->selectedEntry());
}

void TfrmMain::listaSelectItem(int row)
{
    SelectedSongPath = sourcePath(results->song(row).Path);
    txtcopyfrom->setText(SelectedSongPath);
}

void TfrmMain::listaDblClick()
{
    if (SelectedSongPath.isEmpty() || !services_.fileSystem.FileExists(SelectedSongPath))
        return;
    services_.shell.ShellOpen(SelectedSongPath);
    setStatus(QStringLiteral("Riproduzione file ..."));
}

void TfrmMain::drivelChange()
{
    cfcd->setChecked(drivel->driveLetter() == DefaultCdDrive);
    QStringList entries;
    for (int i = 0; i < drivel->count(); ++i)
        entries << drivel->itemText(i);
    txtcopyfrom->setText(songcopy::retargetToDrive(txtcopyfrom->text(), entries, drivel->selectedEntry()));
}

void TfrmMain::Button6Click()
{
    const std::optional<QString> folder =
        services_.dialogs.SelectFolder(QStringLiteral("Seleziona una cartella dove copiare le canzoni:"), DefaultCopyFolder);
    if (folder)
        txtoutfold->setText(*folder);
}

void TfrmMain::txtoutfoldChange()
{
    ctodef->setChecked(txtoutfold->text() == DefaultCopyFolder);
}

void TfrmMain::SpeedButton1Click()
{
    WriteOptions(QStringLiteral("drive"));
}

void TfrmMain::SpeedButton2Click()
{
    WriteOptions(QStringLiteral("cartella"));
}

void TfrmMain::BitBtn1Click()
{
    const QString source = txtcopyfrom->text();
    const QString folder = txtoutfold->text();
    if (source.isEmpty()) {
        services_.dialogs.ShowMessage(QStringLiteral("Devi selezionare una canzone da copiare."));
        return;
    }
    if (folder.isEmpty()) {
        services_.dialogs.ShowMessage(QStringLiteral("Devi selezionare una cartella dove copiare la canzone."));
        return;
    }
    setStatus(QStringLiteral("Copia in corso ..."));
    IFileSystem &fs = services_.fileSystem;
    if (!fs.DirectoryExists(folder))
        fs.CreateDir(folder);
    if (!fs.DirectoryExists(folder)) {
        services_.dialogs.ShowError(QStringLiteral("Non è stato possibile creare la cartella ") + folder
                                    + QStringLiteral(" . Copia interrotta."));
        setStatus(QStringLiteral("Errore nella creazione della cartella."));
        return;
    }
    const QString destination = songcopy::destinationPath(folder, source);
    fs.CopyFile(source, destination);
    if (fs.FileExists(destination)) {
        if (cbplayafter->isChecked()) {
            setStatus(QStringLiteral("Canzone copiata ora in riproduzione ..."));
            services_.shell.ShellOpen(destination);
        } else {
            setStatus(QStringLiteral("Canzone copiata con successo."));
        }
    } else {
        setStatus(QStringLiteral("Errore nella copia del file."));
        services_.dialogs.ShowError(QStringLiteral("Errore nella copia del file"));
    }
}
