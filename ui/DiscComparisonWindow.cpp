/*
 * Scans the disc in one drive, compares its songs with the archive's collections and lists the
 * matches in a table. All the work happens in the constructor: the controls are built first, then
 * the comparison runs as a command and fills the verdict and the rows. The result stays in
 * comparison_, where the window's owner can read it.
 */
#include "ui/DiscComparisonWindow.h"

#include "importers/DiscImport.h"
#include "ui/Commands.h"
#include "ui/FormLayout.h"

#include <QApplication>
#include <QCursor>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>

DiscComparisonWindow::DiscComparisonWindow(Services services, QChar drive, const QStringList &patterns, QWidget *parent)
    : QDialog(parent)
    , services_(std::move(services))
{
    setObjectName(QStringLiteral("discComparisonWindow"));
    setWindowTitle(QStringLiteral("Confronta il disco con l'archivio"));
    buildLayout(drive);
    // A FileError here ends the scan but not the constructor: the window still exists, with its
    // verdict and table empty and comparison_ as it was by default.
    runCommand(services_.dialogs, [&] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The guard puts the cursor back on an error too. Unwinding runs it before runCommand's
        // handler, so the error box opens with the normal cursor.
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        QStringList found = importers::scanDisc(services_.mapping, drive, patterns);
        // Works on the list in place, so it has to come between the scan and the comparison.
        importers::cleanCd(found);
        comparison_ = importers::compareDisc(services_.archive, found);
        showComparison();
    });
}

// Defined here because the header only declares FormLayout, and unique_ptr needs the whole type to
// delete it.
DiscComparisonWindow::~DiscComparisonWindow() = default;

void DiscComparisonWindow::buildLayout(QChar drive)
{
    layout_ = std::make_unique<FormLayout>(this, QSize(560, 320), 8, true);
    FormLayout &l = *layout_;
    using L = FormLayout;
    QWidget *client = l.client();
    heading = l.label(client, "heading",
                     QStringLiteral("Il disco nel drive %1: confrontato con i CD dell'archivio:").arg(drive.toUpper()),
                     {0, 0});
    // Empty until showComparison sets it; the room of 560 is the client's full width, so a long
    // verdict is squeezed and not cut.
    verdict = l.label(client, "verdict", QString(), {0, 18}, L::TopLeft, 560);
    l.bold(verdict);
    table = l.table(client, "table", {0, 40, 560, 244}, L::AllEdges);
    model = new QStandardItemModel(0, 5, this);
    model->setHorizontalHeaderLabels({QStringLiteral("CD"), QStringLiteral("Titolo"), QStringLiteral("In comune"),
                                      QStringLiteral("Solo nel disco"), QStringLiteral("Solo nel CD")});
    table->setModel(model);
    table->setColumnWidth(0, 45);
    table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    for (int column = 2; column < 5; ++column)
        table->setColumnWidth(column, 90);
    closeButton = l.button(client, "closeButton", QStringLiteral("C&hiudi"), {485, 295, 75, 25}, L::BottomRight);
    closeButton->setDefault(true);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
}

void DiscComparisonWindow::showComparison()
{
    verdict->setText(comparison_.verdict());
    for (const importers::DiscMatch &match : comparison_.matches) {
        QList<QStandardItem *> row;
        for (const QString &cell : {QString::number(match.number), match.title, QString::number(match.both),
                                    QString::number(match.onlyDisc), QString::number(match.onlyCollection)}) {
            auto *item = new QStandardItem(cell);
            item->setEditable(false);
            row.append(item);
        }
        // Column 1, the title, is left out and keeps its left alignment; the others hold numbers.
        for (int column : {0, 2, 3, 4})
            row[column]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        model->appendRow(row);
    }
}
