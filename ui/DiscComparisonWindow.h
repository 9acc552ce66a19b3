#pragma once

#include "importers/DiscCompare.h"
#include "ui/Services.h"

#include <QChar>
#include <QDialog>
#include <QStringList>

#include <memory>

class FormLayout;
class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableView;

// "Confronta il disco con l'archivio": the disc in a drive, scanned as the CD
// import scans it, against every CD collection: what the disc is, and each
// collection that shares songs with it, the most alike first.
class DiscComparisonWindow : public QDialog {
    Q_OBJECT
public:
    DiscComparisonWindow(Services services, QChar drive, const QStringList &patterns, QWidget *parent = nullptr);
    ~DiscComparisonWindow() override;

    const importers::DiscComparison &comparison() const { return comparison_; }

    QLabel *heading, *verdict;
    QTableView *table;
    QPushButton *closeButton;
    QStandardItemModel *model;

private:
    void buildLayout(QChar drive);
    void showComparison();

    Services services_;
    importers::DiscComparison comparison_;
    std::unique_ptr<FormLayout> layout_;
};
