#pragma once

#include "catalogue/Catalogue.h"
#include "ui/Services.h"

#include <QDialog>

#include <functional>
#include <memory>

class DuplicatesModel;
class FormLayout;
class QLabel;
class QPushButton;
class QTableView;

// What the duplicates window asks of the main window for a chosen song.
struct DuplicatesActions {
    std::function<void(const QString &text)> search; // search the archive for this text
    std::function<void(const SongEntry &song)> copy; // copy this song as the copy controls do
};

// "Doppioni": the groups of songs with the same folder and file name, every
// song of each group with its collection as the results list shows it; a
// row's group can be searched for, and a row's song copied.
class DuplicatesWindow : public QDialog {
    Q_OBJECT
public:
    DuplicatesWindow(Services services, std::shared_ptr<const Catalogue> catalogue, bool all, DuplicatesActions actions,
                 QWidget *parent = nullptr);
    ~DuplicatesWindow() override;

    void searchGroup();
    void copySong();

    QLabel *heading, *summary;
    QTableView *table;
    QPushButton *searchButton, *copyButton, *closeButton;
    DuplicatesModel *model;

private:
    void buildLayout();
    int currentRow() const;

    Services services_;
    DuplicatesActions actions_;
    std::unique_ptr<FormLayout> layout_;
};
