/*
 * Shows the archive's figures, its excluded titles and a pie chart, all fed from one load held in
 * `load_`. The constructor builds the controls, connects them and runs LoadSGen, which fills
 * `load_` and then refreshes the list, the figures and the chart in turn. Later choices of pattern
 * or chart work on that loaded data, while a change of the list's filter reads the excluded titles
 * again. Restoring a title changes the archive and so repeats the whole load.
 */
#include "ui/frmStatisticheUnit.h"

#include "collections/CollectionEdit.h"

#include "platform/Dialogs.h"
#include "store/Archive.h"
#include "stats/ChartData.h"
#include "ui/Commands.h"
#include "ui/FormLayout.h"
#include "ui/PieChartView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTableView>
#include <QToolButton>

TfrmStatistiche::TfrmStatistiche(Services services, QWidget *parent)
    : QDialog(parent)
    , services_(std::move(services))
{
    setObjectName(QStringLiteral("frmStatistiche"));
    setWindowTitle(QStringLiteral("Statistiche archivio"));
    setModal(true);
    buildLayout();
    // Connected before the first load, because the preferred chart's radio button must reach
    // kindChosen when the load selects it.
    connectHandlers();
    // A load that fails shows its error; the window opens all the same with what it has.
    command([this] { FormCreate(); });
    // Centres the window by subtracting its own centre from the screen's: on a free area of 1920
    // by 1040 at the origin, a 756 by 547 window goes from (959, 519) less (377, 273) to (582,
    // 246).
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// Defaulted here because deleting `layout_` needs the complete FormLayout, which the header only
// declares.
TfrmStatistiche::~TfrmStatistiche() = default;

void TfrmStatistiche::buildLayout()
{
    layout_ = std::make_unique<FormLayout>(this, QSize(756, 547), 8, true);
    FormLayout &l = *layout_;
    using L = FormLayout;
    QWidget *client = l.client();
    const QString zero = QStringLiteral("0");

    GroupBox1 =
        l.group(client, "GroupBox1", QStringLiteral("Statistiche generali archivio:"), {0, 0, 345, 161}, L::TopWide);
    Label1 = l.label(GroupBox1, "Label1", QStringLiteral("N.totale canzoni:"), {16, 24});
    ncanz = l.label(GroupBox1, "ncanz", zero, {120, 24}, L::TopLeft, 200);
    l.bold(ncanz);
    Label2 = l.label(GroupBox1, "Label2", QStringLiteral("N. di CD canzoni:"), {16, 40});
    ncdcanz = l.label(GroupBox1, "ncdcanz", zero, {120, 40}, L::TopLeft, 200);
    Label3 = l.label(GroupBox1, "Label3", QStringLiteral("N. di playlist:"), {16, 56});
    nplay = l.label(GroupBox1, "nplay", zero, {120, 56}, L::TopLeft, 200);
    Label4 = l.label(GroupBox1, "Label4", QStringLiteral("N. di file:"), {16, 72});
    nfile = l.label(GroupBox1, "nfile", zero, {120, 72}, L::TopLeft, 200);
    Label5 = l.label(GroupBox1, "Label5", QStringLiteral("N. di canzoni nella cartella autoscan:"), {16, 88});
    laut = l.label(GroupBox1, "laut", zero, {200, 88}, L::TopLeft, 130);
    Label6 = l.label(GroupBox1, "Label6", QStringLiteral("Media canzoni per:"), {16, 112});
    Label7 = l.label(GroupBox1, "Label7", QStringLiteral("CD:"), {16, 128});
    mcd = l.label(GroupBox1, "mcd", zero, {120, 128}, L::TopLeft, 200);
    Label8 = l.label(GroupBox1, "Label8", QStringLiteral("Playlist:"), {16, 144});
    mplay = l.label(GroupBox1, "mplay", zero, {120, 144}, L::TopLeft, 200);
    // The playing time the songs' tags tell, in the room beside the averages' heading.
    playingTimeCaption = l.label(GroupBox1, "playingTimeCaption", QStringLiteral("Durata:"), {128, 112});
    // Ends at 166 + 171 = 337, inside the group's width of 345.
    playingTime = l.label(GroupBox1, "playingTime", stats::playingTimeText(0), {166, 112}, L::TopLeft, 171);

    GroupBox2 =
        l.group(client, "GroupBox2", QStringLiteral("Esclusioni"), {0, 168, 345, 273}, L::Left | L::Top | L::Bottom);
    // Its room ends short of the filter box beside it.
    Label9 = l.label(GroupBox2, "Label9", QStringLiteral("Titoli esclusi dalle statistiche (seleziona):"), {16, 24},
                     L::TopLeft, 190);
    // The text of the chosen entry is itself the filter that LoadElim passes on, so these words
    // must stay the ones stats::readExcludedTitles understands.
    cbt =
        l.choice(GroupBox2, "cbt", {stats::kAllKinds, kindWord(CollectionKind::Cd), kindWord(CollectionKind::Playlist)},
                 {209, 22, 122, 21});
    Label10 = l.label(GroupBox2, "Label10", QStringLiteral("Elenco:"), {16, 48});
    lista = l.table(GroupBox2, "lista", {16, 64, 313, 169}, L::Left | L::Top | L::Bottom);
    excluded_ = new stats::ExcludedTitlesModel(this);
    // The model is set before the header is configured, since the columns sized below exist only
    // once there is a model. It also gives the table the selection model that LoadElim uses.
    lista->setModel(excluded_);
    QHeaderView *header = lista->horizontalHeader();
    // Fixes every column first; the next line then frees column 2 to take up the remaining width.
    // In the other order the general call would undo the exception.
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setSectionResizeMode(2, QHeaderView::Stretch);
    lista->setColumnWidth(0, 30);
    lista->setColumnWidth(1, 70);
    lista->setColumnWidth(3, 70);
    Button1 = l.button(GroupBox2, "Button1", QStringLiteral("Elimina ..."), {16, 240, 75, 25}, L::BottomLeft);
    Label11 = l.label(GroupBox2, "Label11", QStringLiteral("N. titoli:"), {96, 246}, L::BottomLeft);
    // Ends at 144 + 44 = 188, just short of the next caption at 192.
    letit = l.label(GroupBox2, "letit", zero, {144, 246}, L::BottomLeft, 44);
    Label12 = l.label(GroupBox2, "Label12", QStringLiteral("Totale canzoni:"), {192, 246}, L::BottomLeft);
    lesc = l.label(GroupBox2, "lesc", zero, {272, 246}, L::BottomLeft, 66);

    GroupBox3 =
        l.group(client, "GroupBox3", QStringLiteral("Statistiche per estensione:"), {0, 448, 345, 66}, L::BottomLeft);
    Label13 = l.label(GroupBox3, "Label13", QStringLiteral("Seleziona estensione:"), {16, 24});
    // Starts empty; ReadExtension fills it with the patterns of each load.
    cbest = l.choice(GroupBox3, "cbest", {}, {127, 22, 122, 21});
    lblest = l.label(GroupBox3, "lblest", stats::patternCountText(0), {258, 24}, L::TopLeft, 80);
    // Its room ends short of the frame's right edge.
    lest = l.label(GroupBox3, "lest",
                   QStringLiteral("[Seleziona un'estensione per calcolare il n. di canzoni per tipo di file]"),
                   {16, 48}, L::TopLeft, 325);

    GroupBox4 = l.group(client, "GroupBox4", QStringLiteral("Opzioni grafico:"), {352, 0, 404, 161}, L::TopRight);
    Label14 = l.label(GroupBox4, "Label14", QStringLiteral("Visualizza:"), {16, 24});
    c1 = l.radio(GroupBox4, "c1", QStringLiteral("Numero titoli per tipo di file"), {24, 40}, L::TopLeft, 241);
    // The widest of the four: it ends at 24 + 257 = 281, before the tag charts' column at 296.
    c2 = l.radio(GroupBox4, "c2", QStringLiteral("Distribuzione dei titoli ( CD, file, cartelle, playlist)"), {24, 56},
                 L::TopLeft, 257);
    c3 = l.radio(GroupBox4, "c3", QStringLiteral("Rapporto canzoni presenti / escluse"), {24, 72}, L::TopLeft, 233);
    c4 = l.radio(GroupBox4, "c4", QStringLiteral("Distribuzione titoli per supporto (seleziona):"), {24, 88},
                 L::TopLeft, 233);
    // The charts of the tags, in the room beside the four.
    tagChartsCaption = l.label(GroupBox4, "tagChartsCaption", QStringLiteral("Titoli per tag:"), {296, 24});
    genreChart = l.radio(GroupBox4, "genreChart", QStringLiteral("Genere"), {296, 40}, L::TopLeft, 100);
    artistChart = l.radio(GroupBox4, "artistChart", QStringLiteral("Artista"), {296, 56}, L::TopLeft, 100);
    decadeChart = l.radio(GroupBox4, "decadeChart", QStringLiteral("Decennio"), {296, 72}, L::TopLeft, 100);
    // Gives selectedKind an answer even when no preference is stored. The handlers are not
    // connected yet, so this does not run kindChosen.
    c1->setChecked(true);
    // The order matters: support() and applyPreferredChart take index 0 as CD and index 1 as
    // playlist.
    cbtt = l.choice(GroupBox4, "cbtt", {kindWord(CollectionKind::Cd), kindWord(CollectionKind::Playlist)},
                    {41, 105, 122, 21});
    cbpref =
        l.check(GroupBox4, "cbpref", QStringLiteral("Grafico predefinito da visualizzare"), {40, 128}, L::TopLeft, 185);
    sbutt = l.flat(GroupBox4, "sbutt", QStringLiteral("Applica ..."), {230, 126, 73, 22});
    sb = l.button(GroupBox4, "sb", QStringLiteral("Visualizza ..."), {305, 126, 89, 22});

    GroupBox5 = l.group(client, "GroupBox5", QStringLiteral("Grafico"), {352, 168, 404, 346}, L::AllEdges);
    chart = l.place(new PieChartView(GroupBox5), "chart", {8, 16, 388, 322}, L::AllEdges);
    chart->setTitle(QStringLiteral("[seleziona opzione]"));

    Button2 = l.button(client, "Button2", QStringLiteral("&Chiudi"), {675, 521, 75, 25}, L::BottomRight);
}

void TfrmStatistiche::command(const std::function<void()> &handler)
{
    runCommand(services_.dialogs, handler);
}

void TfrmStatistiche::connectHandlers()
{
    IDialogs &dialogs = services_.dialogs;
    // Ties a control's signal to a handler without arguments; the handler pointer is captured by
    // value because it must outlive this call.
    auto on = [this, &dialogs](auto *sender, auto signal, void (TfrmStatistiche::*handler)()) {
        connectCommand(sender, signal, this, dialogs, [this, handler] { (this->*handler)(); });
    };
    on(Button1, &QPushButton::clicked, &TfrmStatistiche::Button1Click);
    on(Button2, &QPushButton::clicked, &TfrmStatistiche::Button2Click);
    on(sbutt, &QToolButton::clicked, &TfrmStatistiche::sbuttClick);
    on(sb, &QPushButton::clicked, &TfrmStatistiche::sbClick);
    on(cbt, &QComboBox::currentIndexChanged, &TfrmStatistiche::cbtChange);
    // Index -1 means that no pattern is selected, so there is nothing to count.
    connect(cbest, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            command([this] { cbestChange(); });
    });
    // The kind-change rule runs when the selection moves to a button, by a
    // click or by the preferred chart; not for the button already selected.
    for (int kind = stats::kFileTypes; kind <= stats::kDecades; ++kind) {
        // One change of selection toggles two buttons, the old one off and the new one on; only
        // the latter counts, so the rule runs once.
        connect(kindButton(kind), &QRadioButton::toggled, this, [this, kind](bool on) {
            if (on)
                command([this, kind] { kindChosen(kind); });
        });
    }
    connectRowSelection(lista, this, services_.dialogs, [this](int row) { listaSelectItem(row); });
}

// Maps a chart kind to its radio button, or to null outside 1 to 7. The loops over the kinds and
// applyPreferredChart use the result unchecked, so a kind added to the stats range needs a case
// here too.
QRadioButton *TfrmStatistiche::kindButton(int kind) const
{
    switch (kind) {
    case 1:
        return c1;
    case 2:
        return c2;
    case 3:
        return c3;
    case 4:
        return c4;
    case 5:
        return genreChart;
    case 6:
        return artistChart;
    case 7:
        return decadeChart;
    }
    return nullptr;
}

int TfrmStatistiche::selectedKind() const
{
    for (int kind = stats::kFileTypes; kind <= stats::kDecades; ++kind) {
        if (kindButton(kind)->isChecked())
            return kind;
    }
    return 0;
}

// Any index but 1, including -1 for no selection, counts as CD.
CollectionKind TfrmStatistiche::support() const
{
    return cbtt->currentIndex() == 1 ? CollectionKind::Playlist : CollectionKind::Cd;
}

// --- The load ---------------------------------------------------------------

void TfrmStatistiche::FormCreate()
{
    LoadSGen();
}

// Loads everything afresh and shows it. The callback runs during the load: once the inputs are
// read it selects the preferred chart, and at the other step it fills the patterns. An exception
// from the load skips the calls after it and leaves the earlier list, figures and chart on show.
// As the preference is applied on each load, a reload can also move the selection back to the
// preferred chart.
void TfrmStatistiche::LoadSGen()
{
    stats::loadStatistics(services_.archive, services_.mapping, load_, [this](stats::StatisticsStep step) {
        if (step == stats::StatisticsStep::InputsRead)
            applyPreferredChart();
        else
            ReadExtension();
    });
    // Must follow the load, since it uses the excluded file lines found there. Passing the current
    // text keeps the chosen filter across a reload.
    LoadElim(cbt->currentText());
    LoadGenerali();
    // Drawn last, with the chart kind and support that the callback may have just changed.
    sbClick();
}

void TfrmStatistiche::ReadExtension()
{
    lblest->setText(load_.lblest);
    // Refilling moves the combo's index, and each move would otherwise run cbestChange as if the
    // user had picked a pattern.
    const QSignalBlocker quiet(cbest);
    cbest->clear();
    cbest->addItems(load_.statistics.extensionPatterns);
    // Adding items to an empty combo selects the first one; this takes that selection back, so the
    // user's first choice registers as a change.
    cbest->setCurrentIndex(-1);
}

void TfrmStatistiche::LoadGenerali()
{
    const stats::GeneralTexts &texts = load_.texts;
    ncdcanz->setText(texts.ncdcanz);
    nplay->setText(texts.nplay);
    mcd->setText(texts.mcd);
    mplay->setText(texts.mplay);
    nfile->setText(texts.nfile);
    laut->setText(texts.laut);
    ncanz->setText(texts.ncanz);
    playingTime->setText(texts.playingTime);
}

int TfrmStatistiche::CountSongsWithExtension(const QString &pattern) const
{
    return load_.statistics.countSongsWithExtension(pattern);
}

// --- The exclusions list ----------------------------------------------------

void TfrmStatistiche::LoadElim(const QString &filter)
{
    // The remembered row is kept; the table's own selection goes with its rows.
    {
        // Keeps the clearing from reaching listaSelectItem. The block ends with this scope, so
        // later selections are reported again.
        const QSignalBlocker quiet(lista->selectionModel());
        lista->clearSelection();
    }
    QList<stats::ExcludedTitleRow> rows;
    try {
        readArchive(services_.archive, [&] {
            // Each run of this body starts from an empty list, so rows from an earlier, broken-off
            // attempt cannot appear twice.
            rows.clear();
            stats::readExcludedTitles(services_.archive, filter, rows, load_.statistics.excludedFileLines);
        });
    } catch (...) {
        // A failed read still shows the rows gathered so far, then passes the error on to the
        // caller. The two totals below keep their earlier values.
        excluded_->setRows(rows);
        throw;
    }
    // Both totals are taken before the rows are moved into the model, which leaves `rows` without
    // dependable contents.
    letit->setText(QString::number(rows.size()));
    lesc->setText(QString::number(stats::excludedSongCount(rows)));
    excluded_->setRows(std::move(rows));
}

void TfrmStatistiche::cbtChange()
{
    LoadElim(cbt->currentText());
}

// Remembers a copy of the row, so the choice outlives the table's rows when the list is read
// again. A row out of range, such as -1, leaves the earlier choice in place.
void TfrmStatistiche::listaSelectItem(int row)
{
    if (row < 0 || row >= excluded_->rowCount())
        return;
    remembered_ = excluded_->row(row);
    SelectedExcludedNumber = remembered_->number;
    SelectedExcludedKind = kindWord(remembered_->kind);
}

// Brings the remembered title back into the statistics after a confirmation. It works from
// `remembered_`, not from the table's selection, which LoadElim clears.
void TfrmStatistiche::Button1Click()
{
    if (!remembered_)
        return;
    if (!services_.dialogs.askQuestion(QStringLiteral("Ripristina"),
                                       QStringLiteral("Sei sicuro di voler ripristinare il titolo nelle statistiche?")))
        return;
    // What the list shows now under the remembered key, when it shows it:
    // the restore acts on it only while another program has not changed it.
    const stats::ExcludedTitleRow *shown = nullptr;
    // Key and kind must both match. With no match, for instance because the filter leaves the
    // title out, `shown` stays null. The pointer refers to a row inside the model, so it must not
    // be used after the reload below.
    for (int row = 0; row < excluded_->rowCount(); ++row) {
        if (excluded_->row(row).key == remembered_->key && excluded_->row(row).kind == remembered_->kind)
            shown = &excluded_->row(row);
    }
    if (!stats::restoreExcludedTitle(services_.archive, *remembered_, shown))
        services_.dialogs.showError(collections::changedElsewhereMessage());
    // Runs after a refused restore as well, so the window then shows what the archive holds now.
    LoadSGen();
}

void TfrmStatistiche::Button2Click()
{
    close();
}

// Counts from the statistics of the last load, so choosing a pattern does not start another one.
void TfrmStatistiche::cbestChange()
{
    const QString pattern = cbest->currentText();
    lest->setText(stats::extensionCountText(CountSongsWithExtension(pattern), pattern));
}

// --- The charts -------------------------------------------------------------

void TfrmStatistiche::sbClick()
{
    // Choosing a radio button does not redraw by itself; the chart changes here, on the button's
    // click or at the end of a load.
    chart->draw(stats::chartData(selectedKind(), load_.statistics, support()));
}

void TfrmStatistiche::kindChosen(int kind)
{
    // The tick tells whether the selected chart is the stored one: with SavedChartKind 3,
    // selecting c3 sets it and selecting c2 clears it.
    cbpref->setChecked(SavedChartKind == kind);
}

void TfrmStatistiche::sbuttClick()
{
    Save();
}

void TfrmStatistiche::Save()
{
    // The state of the tick goes along with the kind and support, so this is called for a cleared
    // box as well as a ticked one.
    stats::savePreferredChart(services_.archive, cbpref->isChecked(), selectedKind(), support());
}

void TfrmStatistiche::applyPreferredChart()
{
    // With no stored preference, the selected chart, the support and SavedChartKind all stay as
    // they are.
    if (!load_.inputs.chartPreference)
        return;
    const stats::PreferredChart preferred = stats::preferredChart(*load_.inputs.chartPreference);
    // Set before the button is checked, because checking it runs kindChosen at once and that
    // compares against this value.
    SavedChartKind = preferred.savedKind;
    if (preferred.kind)
        kindButton(*preferred.kind)->setChecked(true);
    // The support is applied even when the preference names no chart to select.
    cbtt->setCurrentIndex(preferred.support == CollectionKind::Cd ? 0 : 1);
}
