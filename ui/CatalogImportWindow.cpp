/*
 * Runs a catalogue import in two steps: readPlan turns the chosen file, format and options into a
 * plan, which is either shown as a preview or confirmed and stored. The preview is optional, since
 * importing reads a plan of its own. A refusal at either step is told in an error box and leaves
 * the dialog open for another choice.
 */
#include "ui/CatalogImportWindow.h"

#include "importers/CatalogPlanModel.h"
#include "importers/NewCollection.h"
#include "platform/Dialogs.h"
#include "platform/PathMapping.h"
#include "ui/Commands.h"
#include "ui/FormLayout.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>

CatalogImportWindow::CatalogImportWindow(Services services, const QStringList &patterns, QWidget *parent)
    : QDialog(parent)
    , services_(std::move(services))
    , patterns_(patterns)
{
    setObjectName(QStringLiteral("CatalogImportWindow"));
    setWindowTitle(QStringLiteral("Importa il catalogo di un altro programma"));
    buildLayout();
}

// Defined here because the header only declares FormLayout, and destroying the unique_ptr needs
// the complete type.
CatalogImportWindow::~CatalogImportWindow() = default;

void CatalogImportWindow::buildLayout()
{
    // The rectangles below are coordinates in this 560 by 360 area: the buttons at 485 are 75 wide
    // and end at 560, and the bottom row at 335 is 25 high and ends at 360.
    layout_ = std::make_unique<FormLayout>(this, QSize(560, 360), 8, true);
    FormLayout &l = *layout_;
    using L = FormLayout;
    QWidget *client = l.client();
    QStringList labels;
    // The labels keep the order of catalogFormats(), because chosenFormat uses the combo box's
    // index to look up the format.
    for (const importers::CatalogFormatName &name : importers::catalogFormats())
        labels.append(name.label);
    l.label(client, "Label1", QStringLiteral("Formato:"), {0, 4});
    format = l.choice(client, "format", labels, {70, 0, 300, 23});
    l.label(client, "Label2", QStringLiteral("File:"), {0, 34});
    file = l.edit(client, "file", {70, 30, 405, 23}, L::TopLeft | L::Right);
    browse = l.button(client, "browse", QStringLiteral("&Sfoglia ..."), {485, 29, 75, 25}, L::TopRight);
    again = l.check(client, "again", QStringLiteral("Importa di &nuovo i volumi già nell'archivio"), {70, 60});
    preview = l.button(client, "preview", QStringLiteral("&Anteprima"), {485, 57, 75, 25}, L::TopRight);
    summary = l.label(client, "summary", QString(), {0, 90}, L::TopLeft, 560);
    l.bold(summary);
    volumes = l.table(client, "volumes", {0, 110, 560, 214}, L::AllEdges);
    // The dialog owns the model as its parent; a view does not take ownership of the model it is
    // given.
    model = new importers::CatalogPlanModel(this);
    volumes->setModel(model);
    volumes->setColumnWidth(0, 200);
    volumes->setColumnWidth(1, 70);
    volumes->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    inStatistics = l.check(client, "inStatistics", QStringLiteral("Includi nelle statistiche"), {0, 338}, L::BottomLeft);
    inStatistics->setChecked(true);
    cancel = l.button(client, "cancel", QStringLiteral("&Annulla"), {400, 335, 75, 25}, L::BottomRight);
    importButton = l.button(client, "importButton", QStringLiteral("&Importa"), {485, 335, 75, 25}, L::BottomRight);
    l.bold(importButton);
    importButton->setDefault(true);
    connect(browse, &QPushButton::clicked, this, [this] { runCommand(services_.dialogs, [this] { chooseFile(); }); });
    connect(preview, &QPushButton::clicked, this, [this] { runCommand(services_.dialogs, [this] { showPlan(); }); });
    connect(importButton, &QPushButton::clicked, this,
            [this] { runCommand(services_.dialogs, [this] { importClick(); }); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

importers::CatalogFormat CatalogImportWindow::chosenFormat() const
{
    // A combo box with no selection has index -1, which becomes 0, the first format. The list must
    // therefore hold at least one.
    return importers::catalogFormats()[std::size_t(std::max(0, format->currentIndex()))].format;
}

void CatalogImportWindow::chooseFile()
{
    const std::optional<QString> chosen = services_.dialogs.openFile(
        {{QStringLiteral("Cataloghi (*.csv *.tsv *.txt *.xml *.hcf)"), QStringLiteral("*.csv;*.tsv;*.txt;*.xml;*.hcf")},
         {QStringLiteral("Tutti i file (*.*)"), QStringLiteral("*.*")}},
        QString());
    // Cancelling the file dialog leaves the earlier path and preview as they were.
    if (!chosen)
        return;
    file->setText(*chosen);
    showPlan();
}

std::optional<importers::CatalogPlan> CatalogImportWindow::readPlan()
{
    if (file->text().isEmpty()) {
        services_.dialogs.showError(QStringLiteral("Scegli il file del catalogo."));
        return std::nullopt;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Gives the cursor back on a normal return and also when an exception not caught below leaves
    // the function.
    auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    const QString host = services_.mapping.toHost(file->text());
    try {
        // When the mapping yields an empty path, the text is used as it was typed.
        return importers::planCatalogImport(services_.archive, host.isEmpty() ? file->text() : host, chosenFormat(),
                                            patterns_, again->isChecked());
    } catch (const importers::ImportRefused &refused) {
        // The wait cursor has to go before the error box opens, so it is restored by hand. Without
        // the dismiss the guard would restore a second time and could take off an override cursor
        // set elsewhere.
        restore.dismiss();
        QApplication::restoreOverrideCursor();
        services_.dialogs.showError(refused.message());
        return std::nullopt;
    }
}

void CatalogImportWindow::showPlan()
{
    // Cleared before reading, so that a refused file does not leave the previous file's volumes
    // and summary on show.
    model->clear();
    summary->clear();
    std::optional<importers::CatalogPlan> plan = readPlan();
    if (!plan)
        return;
    summary->setText(plan->summary());
    model->setPlan(*std::move(plan));
}

void CatalogImportWindow::importClick()
{
    // Read again instead of taken from the preview: the path, format or check box may have changed
    // since, or no preview was made. The question then shows the summary of the very plan that is
    // imported.
    std::optional<importers::CatalogPlan> plan = readPlan();
    if (!plan)
        return;
    if (!services_.dialogs.askQuestion(windowTitle(), plan->summary() + QStringLiteral(" Vuoi importarli?")))
        return;
    try {
        importers::importCatalog(services_.archive, *plan, inStatistics->isChecked());
    } catch (const importers::ImportRefused &refused) {
        // The dialog stays open and imported_ keeps its value, so the user can change the choice
        // and try again.
        services_.dialogs.showError(refused.message());
        return;
    }
    // Set before accept() closes the dialog, so the count is ready for whoever waits on the
    // result; after a cancel with no import it is still 0.
    imported_ = plan->importedVolumes();
    accept();
}
