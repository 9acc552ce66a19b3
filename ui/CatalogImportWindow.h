#pragma once

#include "importers/CatalogImport.h"
#include "ui/Services.h"

#include <QDialog>
#include <QStringList>

#include <memory>
#include <optional>

class FormLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace importers {
class CatalogPlanModel;
}

// "Importa il catalogo di un altro programma": a catalog file and its
// format chosen, the volumes it holds shown (songs, and which the archive
// holds already, skipped unless asked again), and the import on "Importa".
class CatalogImportWindow : public QDialog {
    Q_OBJECT
public:
    CatalogImportWindow(Services services, const QStringList &patterns, QWidget *parent = nullptr);
    ~CatalogImportWindow() override;

    // The handlers, for the buttons and for the tests.
    void chooseFile();
    void showPlan();
    void importClick();

    // What the last import stored: how many CD collections.
    std::size_t imported() const { return imported_; }

    QComboBox *format;
    QLineEdit *file;
    QPushButton *browse, *preview, *importButton, *cancel;
    QCheckBox *again, *inStatistics;
    QLabel *summary;
    QTableView *volumes;
    importers::CatalogPlanModel *model;

private:
    void buildLayout();
    importers::CatalogFormat chosenFormat() const;
    // The plan of the file and format chosen now; none when it was refused
    // (said in an error box).
    std::optional<importers::CatalogPlan> readPlan();

    Services services_;
    QStringList patterns_;
    std::size_t imported_ = 0;
    std::unique_ptr<FormLayout> layout_;
};
