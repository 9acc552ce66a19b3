#pragma once

#include "collections/CollectionEdit.h"
#include "collections/CollectionList.h"
#include "catalogue/Export.h"
#include "ui/ListCommands.h"
#include "ui/Services.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <memory>

class Catalogue;
class FormLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableView;

// What the collections window reads from the main window, and the one thing
// it changes there.
struct CollectionsContext {
    QStringList extensions;                // the recognised patterns, for the single song editor
    std::function<bool()> autoScan;        // the main window's AutoScan
    std::function<void(bool)> setAutoScan; // turned off when the auto-scan folder is deleted
    std::function<QChar()> cdDrive;        // the selected CD drive, for an exported playlist's CD songs
};

// "Lista playlist importate": every imported collection with its song count
// and whether it counts in the statistics, the archive's song totals, and the
// commands that delete and retitle collections and edit the single songs.
class TfrmListaplaylist : public QDialog {
    Q_OBJECT
public:
    TfrmListaplaylist(Services services, CollectionsContext context, QWidget *parent = nullptr);
    ~TfrmListaplaylist() override;

    void FormCreate();
    void CaricaElenco();
    void listaSelectItem(int row);
    void GroupBox1Click();
    void listaDblClick();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    // The commands of the list's menu, on the remembered row.
    void exportClick();
    void printPreviewClick();
    void readTagsClick();

    // The cells of the row last selected or unselected; the commands act on it.
    collections::RememberedRow Remembered;
    // The totals and row counts of the last complete listing.
    collections::CollectionListing Listing;

    // Controls, named as the window's design names them.
    QGroupBox *GroupBox1;
    QLabel *Label1, *Label2, *Label3, *Label5, *Label4, *Label6;
    QLabel *lcd, *lpl, *lfl, *laut, *ltot;
    QTableView *lista;
    QPushButton *Button1, *Button2, *Button3, *Button4, *Button5;
    collections::CollectionListModel *model;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildLayout();
    void connectHandlers();
    void showListing(const collections::CollectionListing &listing, bool complete);
    bool autoScan() const;
    collections::RememberedRow rememberedAsShown() const;
    // The remembered row's songs in `songs`, and what its list says of them;
    // false (and said why) when no row names a collection.
    bool loadRemembered(Catalogue &songs, exporting::Listing &listing);
    // Calls `use` with the remembered row's songs, when it names a collection.
    void
    withRememberedSongs(const std::function<void(const listcommands::SongRows &, const exporting::Listing &)> &use);

    Services services_;
    CollectionsContext context_;
    std::unique_ptr<FormLayout> layout_;
};
