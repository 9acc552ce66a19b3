/*
 * Shows the archive's duplicate songs in groups and lets the user search for a group or copy one
 * song. The constructor builds the controls, then finds the duplicates and hands them to the
 * model. Buttons, double click and the table's own commands all end in searchGroup or copySong.
 * Both read the current row, close the dialog and then call the action that the creator of the
 * window supplied.
 */
#include "ui/DuplicatesWindow.h"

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
    // The shade goes down first and the standard painting over it, so that text and the
    // selection's highlight stay visible. With groups 0, 1 and 2, only the rows of group 1 are
    // shaded.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (index.data(DuplicatesModel::kGroupRole).toInt() % 2 == 1)
            painter->fillRect(option.rect, QColor(0xe8, 0xee, 0xf6));
        QStyledItemDelegate::paint(painter, option, index);
    }
};

} // namespace

DuplicatesWindow::DuplicatesWindow(Services services, std::shared_ptr<const Catalogue> catalogue, bool all,
                           DuplicatesActions actions, QWidget *parent)
    : QDialog(parent)
    , services_(std::move(services))
    , actions_(std::move(actions))
{
    setObjectName(QStringLiteral("duplicatesWindow"));
    setWindowTitle(QStringLiteral("Doppioni"));
    buildLayout();
    // Runs after buildLayout, since it writes to the summary, model and table made there.
    runCommand(services_.dialogs, [&] {
        FoundDuplicates found = duplicatesOf(*catalogue, all);
        // The summary must be taken before the next line moves the groups into the model.
        summary->setText(duplicatesSummary(found.groups));
        model->setFound(std::move(found));
        // Selecting a row also makes it the current one, so the buttons have a song to act on from
        // the start. With no duplicates there is no current row and they do nothing.
        if (model->rowCount() > 0)
            table->selectRow(0);
    });
}

// Defined where FormLayout is a complete type, as the unique_ptr member needs for its deletion.
DuplicatesWindow::~DuplicatesWindow() = default;

void DuplicatesWindow::buildLayout()
{
    layout_ = std::make_unique<FormLayout>(this, QSize(700, 420), 8, true);
    FormLayout &l = *layout_;
    using L = FormLayout;
    QWidget *client = l.client();
    heading = l.label(client, "heading",
                     QStringLiteral("Canzoni con la stessa cartella e lo stesso nome di file in più punti "
                                    "dell'archivio:"),
                     {0, 0});
    table = l.table(client, "table", {0, 18, 700, 366}, L::AllEdges);
    model = new DuplicatesModel(this);
    table->setModel(model);
    // The view does not take ownership of a delegate; the table as its parent is what deletes it.
    table->setItemDelegate(new GroupShade(table));
    table->setColumnWidth(0, 180);
    table->setColumnWidth(1, 70);
    table->setColumnWidth(2, 110);
    table->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    // A million rows: the rows' height is the font's, never measured row by row.
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    summary = l.label(client, "summary", QString(), {0, 399}, L::BottomLeft, 400);
    l.bold(summary);
    searchButton = l.button(client, "searchButton", QStringLiteral("&Cerca"), {454, 395, 75, 25}, L::BottomRight);
    copyButton = l.button(client, "copyButton", QStringLiteral("C&opia"), {539, 395, 75, 25}, L::BottomRight);
    closeButton = l.button(client, "closeButton", QStringLiteral("C&hiudi"), {625, 395, 75, 25}, L::BottomRight);
    searchButton->setToolTip(QStringLiteral("Cerca nell'archivio la cartella e il nome di file della riga scelta"));
    copyButton->setToolTip(QStringLiteral("Copia la canzone della riga scelta nella cartella di destinazione"));

    connectCommand(searchButton, &QPushButton::clicked, this, services_.dialogs, [this] { searchGroup(); });
    connectCommand(copyButton, &QPushButton::clicked, this, services_.dialogs, [this] { copySong(); });
    // Closing by this button gives the result Rejected, while a search or a copy ends the dialog
    // as Accepted.
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(table, &QTableView::doubleClicked, this,
            [this] { runCommand(services_.dialogs, [this] { copySong(); }); });
    listcommands::addCommand(table, QStringLiteral("&Cerca questo doppione"), services_.dialogs,
                             [this] { searchGroup(); });
    listcommands::addCommand(table, QStringLiteral("C&opia questa canzone"), services_.dialogs,
                             [this] { copySong(); });
}

// Goes by the current index, not the selection; -1 stands for no current row, and both callers
// check for it.
int DuplicatesWindow::currentRow() const
{
    const QModelIndex current = table->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void DuplicatesWindow::searchGroup()
{
    const int row = currentRow();
    // Calling an empty std::function would throw, so a window made without this action ignores the
    // command and stays open.
    if (row < 0 || !actions_.search)
        return;
    // The key is fetched while the window is still open; the search then runs with the dialog
    // already hidden.
    const QString key = model->key(row);
    accept();
    actions_.search(key);
}

void DuplicatesWindow::copySong()
{
    const int row = currentRow();
    if (row < 0 || !actions_.copy)
        return;
    // Taken as a copy, so the action does not depend on the model once the dialog is closed.
    const SongEntry song = model->song(row);
    accept();
    actions_.copy(song);
}
