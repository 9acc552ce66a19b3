/*
 * Edits the individually added songs in a table model and writes them to the archive on
 * confirmation. Selecting a row remembers its number, path and title, and the edit and delete
 * commands act on that number rather than on the table's selection. Signals of the model keep the
 * count label current. Removals pass through removeRows, which mutes the selection handler while
 * rows disappear.
 */
#include "ui/frmFileEditUnit.h"

#include "platform/Dialogs.h"
#include "store/Archive.h"
#include "ui/Commands.h"
#include "ui/FormLayout.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStyle>
#include <QTableView>

TfrmFileEdit::TfrmFileEdit(Services services, QStringList extensions, QWidget *parent)
    : QDialog(parent)
    , services_(std::move(services))
    , extensions_(std::move(extensions))
{
    setObjectName(QStringLiteral("frmFileEdit"));
    setWindowTitle(QStringLiteral("Modifica elenco singole canzoni aggiunte"));
    // Comes first because connectHandlers needs the buttons, the table and its model. Loading is
    // last, so that changes it makes to the model already reach the count.
    buildLayout();
    connectHandlers();
    runCommand(services_.dialogs, [this] { FormCreate(); });
}

TfrmFileEdit::~TfrmFileEdit() = default;

void TfrmFileEdit::buildLayout()
{
    // 594 by 364 with the window's frame; resizable, never smaller.
    layout_ = std::make_unique<FormLayout>(this, QSize(570, 321), 8, true);
    FormLayout &l = *layout_;
    using L = FormLayout;
    QWidget *client = l.client();

    GroupBox1 = l.group(client, "GroupBox1", QStringLiteral("Lista file:"), {0, 0, 570, 286}, L::AllEdges);
    Label1 = l.label(GroupBox1, "Label1", QStringLiteral("Elenco canzoni aggiunte singolarmente:"), {12, 18});
    lista = l.table(GroupBox1, "lista", {12, 36, 546, 238}, L::AllEdges);
    songs = new collections::SingleSongList(this);
    lista->setModel(songs);
    lista->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    lista->setColumnWidth(0, 50);
    lista->setColumnWidth(2, 200);

    Button1 = l.button(client, "Button1", QStringLiteral("Modifica ..."), {0, 296, 75, 25}, L::BottomLeft);
    Button2 = l.button(client, "Button2", QStringLiteral("Elimina ..."), {80, 296, 75, 25}, L::BottomLeft);
    Button3 = l.button(client, "Button3", QStringLiteral("Resetta ..."), {160, 296, 75, 25}, L::BottomLeft);
    Label2 = l.label(client, "Label2", QStringLiteral("N. files:"), {248, 301}, L::BottomLeft);
    lfile = l.label(client, "lfile", QStringLiteral("0"), {296, 301}, L::BottomLeft, 90);
    l.bold(lfile);
    BitBtn2 = l.button(client, "BitBtn2", QStringLiteral("A&nnulla"), {414, 296, 75, 25}, L::BottomRight);
    BitBtn2->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    BitBtn1 = l.button(client, "BitBtn1", QStringLiteral("&Applica"), {495, 296, 75, 25}, L::BottomRight);
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    l.bold(BitBtn1);
    BitBtn1->setDefault(true);

    // No row is remembered yet: RememberedNumber is 0, while real numbers start at 1. The first
    // valid selection enables both buttons.
    Button1->setEnabled(false);
    Button2->setEnabled(false);
}

void TfrmFileEdit::connectHandlers()
{
    IDialogs &dialogs = services_.dialogs;
    // Takes a member function pointer, so that each button is tied to its handler in one line and
    // all of them share the same dialogs service.
    auto on = [this, &dialogs](QPushButton *sender, void (TfrmFileEdit::*handler)()) {
        connectCommand(sender, &QPushButton::clicked, this, dialogs, [this, handler] { (this->*handler)(); });
    };
    on(Button1, &TfrmFileEdit::Button1Click);
    on(Button2, &TfrmFileEdit::Button2Click);
    on(Button3, &TfrmFileEdit::Button3Click);
    on(BitBtn1, &TfrmFileEdit::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connectRowSelection(lista, this, services_.dialogs, [this](int row) {
        if (!removing_)
            listaSelectItem(row);
    });
    // The count follows every change of the list.
    connect(songs, &QAbstractItemModel::modelReset, this, &TfrmFileEdit::Count);
    connect(songs, &QAbstractItemModel::rowsRemoved, this, &TfrmFileEdit::Count);
    connect(songs, &QAbstractItemModel::dataChanged, this, &TfrmFileEdit::Count);
}

void TfrmFileEdit::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centres the window by subtracting its own centre from that of the free screen area. With a
    // free area of 1920 by 1040 at the origin and a window of 600 by 400, (959, 519) minus (299,
    // 199) gives (660, 320). Without a screen the position is left alone.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfrmFileEdit::FormCreate()
{
    // Cleared first, so that Loaded() answers false if the load below throws.
    loaded_ = false;
    LoadList();
    Count();
}

void TfrmFileEdit::LoadList()
{
    const QStringList errors = songs->load(services_.archive);
    for (const QString &error : errors)
        services_.dialogs.showError(error);
    // One error is enough to mark the list as not loaded; each error has had its own box by then.
    loaded_ = errors.isEmpty();
}

void TfrmFileEdit::Count()
{
    lfile->setText(QString::number(songs->count()));
}

void TfrmFileEdit::listaSelectItem(int row)
{
    // An invalid row, such as -1 for no selection, leaves the remembered song as it was.
    if (row < 0 || row >= songs->count())
        return;
    // Rows count from 0 and song numbers from 1, so row 0 is remembered as number 1.
    RememberedNumber = row + 1;
    RememberedPath = songs->path(row);
    RememberedTitle = songs->title(row);
    Button1->setEnabled(true);
    Button2->setEnabled(true);
}

void TfrmFileEdit::Button1Click()
{
    songs->edit(RememberedNumber, services_.dialogs, extensions_);
}

void TfrmFileEdit::Button2Click()
{
    removeRows([this] { songs->remove(RememberedNumber, services_.dialogs); });
}

void TfrmFileEdit::Button3Click()
{
    removeRows([this] { songs->removeAll(services_.dialogs); });
}

// Removing the selected row leaves no row selected and the remembered row as
// it was; the table would otherwise select a neighbour and remember it.
void TfrmFileEdit::removeRows(const std::function<void()> &remove)
{
    removing_ = true;
    // The guard runs even when the removal throws. It clears the selection while removing_ is
    // still true; in the opposite order, that clearing could reach listaSelectItem as a change
    // made by the user.
    const auto done = qScopeGuard([this] {
        lista->selectionModel()->clear();
        removing_ = false;
    });
    remove();
}

void TfrmFileEdit::BitBtn1Click()
{
    // Only the conflict with a changed archive is handled here. Any other exception leaves this
    // method before accept, so the dialog is not closed as if the songs had been saved.
    try {
        songs->apply(services_.archive);
    } catch (const collections::SingleSongsChanged &changed) {
        // Nothing was written: the songs as they are now, to edit again.
        services_.dialogs.showError(changed.message());
        // The reload replaces the edits made in the window, since they were based on a list that
        // no longer holds.
        LoadList();
        Count();
        return;
    }
    accept();
}
