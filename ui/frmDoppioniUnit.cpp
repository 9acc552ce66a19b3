/*
 * Shows the songs found more than once in a catalogue and passes the chosen one to an action
 * supplied by the caller. The constructor builds the controls, searches the catalogue once and
 * fills the model. CercaClick and CopiaClick then read the current row, close the dialog and call
 * the matching action. With no current row or no such action they do nothing and the dialog stays
 * open.
 */
#include "ui/frmDoppioniUnit.h"

#include "catalogue/DuplicatesModel.h"
#include "ui/Commands.h"
#include "ui/FormLayout.h"
#include "ui/ListCommands.h"

#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>

namespace {

// Shades every other group, so that one group ends where the shade changes.
class GroupShade : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The shade is painted first, so that the text and the selection highlight of the base
    // delegate land on top of it. Odd group numbers are shaded: of groups 0, 1 and 2, only the
    // rows of group 1 get the colour.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (index.data(DuplicatesModel::kGroupRole).toInt() % 2 == 1)
            painter->fillRect(option.rect, QColor(0xe8, 0xee, 0xf6));
        QStyledItemDelegate::paint(painter, option, index);
    }
};

} // namespace

TfrmDoppioni::TfrmDoppioni(Services services, std::shared_ptr<const Catalogue> catalogue, bool all,
                           DuplicatesActions actions, QWidget *parent)
    : QDialog(parent)
    , services_(std::move(services))
    , actions_(std::move(actions))
{
    setObjectName(QStringLiteral("frmDoppioni"));
    setWindowTitle(QStringLiteral("Doppioni"));
    // Creates nris, model and lista, which the search below fills.
    buildLayout();
    runCommand(services_.dialogs, [&] {
        FoundDuplicates found = duplicatesOf(*catalogue, all);
        // The summary is taken before the move on the next line, which gives the groups away to
        // the model.
        nris->setText(duplicatesSummary(found.groups));
        model->setFound(std::move(found));
        // With a first row selected the buttons have something to act on at once; an empty result
        // has no row 0 to select.
        if (model->rowCount() > 0)
            lista->selectRow(0);
    });
}

TfrmDoppioni::~TfrmDoppioni() = default;

void TfrmDoppioni::buildLayout()
{
    layout_ = std::make_unique<FormLayout>(this, QSize(700, 420), 8, true);
    FormLayout &l = *layout_;
    using L = FormLayout;
    QWidget *client = l.client();
    Label1 = l.label(client, "Label1",
                     QStringLiteral("Canzoni con la stessa cartella e lo stesso nome di file in più punti "
                                    "dell'archivio:"),
                     {0, 0});
    lista = l.table(client, "lista", {0, 18, 700, 366}, L::AllEdges);
    // A Qt view takes ownership of neither its model nor its delegate, so each gets a parent that
    // deletes it: the dialog for the model, the table for the delegate.
    model = new DuplicatesModel(this);
    lista->setModel(model);
    lista->setItemDelegate(new GroupShade(lista));
    lista->setColumnWidth(0, 180);
    lista->setColumnWidth(1, 70);
    lista->setColumnWidth(2, 110);
    lista->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    // A million rows: the rows' height is the font's, never measured row by row.
    lista->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    nris = l.label(client, "nris", QString(), {0, 399}, L::BottomLeft, 400);
    l.bold(nris);
    Cerca = l.button(client, "Cerca", QStringLiteral("&Cerca"), {454, 395, 75, 25}, L::BottomRight);
    Copia = l.button(client, "Copia", QStringLiteral("C&opia"), {539, 395, 75, 25}, L::BottomRight);
    Chiudi = l.button(client, "Chiudi", QStringLiteral("C&hiudi"), {625, 395, 75, 25}, L::BottomRight);
    Cerca->setToolTip(QStringLiteral("Cerca nell'archivio la cartella e il nome di file della riga scelta"));
    Copia->setToolTip(QStringLiteral("Copia la canzone della riga scelta nella cartella di destinazione"));

    connectCommand(Cerca, &QPushButton::clicked, this, services_.dialogs, [this] { CercaClick(); });
    connectCommand(Copia, &QPushButton::clicked, this, services_.dialogs, [this] { CopiaClick(); });
    connect(Chiudi, &QPushButton::clicked, this, &QDialog::reject);
    // A double click does the same as the Copia button.
    connect(lista, &QTableView::doubleClicked, this,
            [this] { runCommand(services_.dialogs, [this] { CopiaClick(); }); });
    listcommands::addCommand(lista, QStringLiteral("&Cerca questo doppione"), services_.dialogs,
                             [this] { CercaClick(); });
    listcommands::addCommand(lista, QStringLiteral("C&opia questa canzone"), services_.dialogs,
                             [this] { CopiaClick(); });
}

// The row the commands act on, or -1 when the table has no current cell, as with an empty result.
int TfrmDoppioni::currentRow() const
{
    const QModelIndex current = lista->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TfrmDoppioni::CercaClick()
{
    const int row = currentRow();
    if (row < 0 || !actions_.search)
        return;
    // The key is read while the row is still current. The dialog is accepted before the action
    // starts, so the search runs with this window already hidden.
    const QString key = model->key(row);
    accept();
    actions_.search(key);
}

void TfrmDoppioni::CopiaClick()
{
    const int row = currentRow();
    if (row < 0 || !actions_.copy)
        return;
    // The song is held in a local of its own, so the action does not depend on the model or the
    // selection once the dialog has been accepted.
    const SongEntry song = model->song(row);
    accept();
    actions_.copy(song);
}
