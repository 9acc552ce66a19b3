#pragma once

#include "catalogue/ArchiveLoad.h"
#include "catalogue/SearchQuery.h"
#include "ui/Services.h"

#include <QWidget>

#include <functional>
#include <memory>

class ArchiveWatch;
class FolderTagRefresh;
class FormLayout;
class QAction;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;
class SearchResultsModel;
class TypingSearch;
class TDriveComboBox;
class TfrmSplash;

// The main window: the catalogue, the search, the copy controls, the song
// count and the status line, and the commands that open every other window.
class TfrmMain : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMain(Services services, QWidget *parent = nullptr);
    ~TfrmMain() override;

    // Start-up and loading.
    void FormCreate();
    void FormShow();
    // The settings alone (copy options, auto-scan folder, titles, patterns).
    void ReadOptions();
    void ReadExtension();
    // The whole archive: settings, patterns and catalogue, in one load.
    void LoadAll();
    void Statistiche();
    bool CheckEliminato(int number, CollectionKind kind) const;

    // Commands.
    void reloadClick();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button5Click();
    // A keystroke in the search text, or a search choice changed: with
    // "Cerca mentre scrivi" on, the search starts at once.
    void txtSearchChange();
    void searchChoiceChange();
    void Button4Click();
    void Button9Click();
    void Button8Click();
    void Button10Click();
    void Button7Click();
    void Button11Click();
    void BitBtn3Click();
    void Panel1MouseMove();

    // Copy and playback.
    void listaSelectItem(int row);
    void listaDblClick();
    void drivelChange();
    void Button6Click();
    void txtoutfoldChange();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void BitBtn1Click();

    // The commands of the results list's and the drive selector's menus.
    void exportResultsClick();
    void duplicatesClick();
    void compareDiscClick();
    // "Importa il catalogo di un altro programma ..." (Ctrl+Shift+I), in the
    // menu of the CD import's button.
    void importCatalogClick();
    // "Mostra i tag" (Ctrl+I): the current row's tags, as its tooltip shows
    // them, in a box at the row.
    void showTagsClick();

    // The source path of a stored song path: unchanged when it holds ":\",
    // else on the disc in the selected CD drive.
    QString sourcePath(const QString &storedPath) const;

    // What the window holds.
    const Catalogue &catalogue() const { return *archive_.catalogue; }
    const ArchiveSettings &settings() const { return archive_.settings; }
    const QStringList &Extensions() const { return archive_.settings.patterns; }
    int PlaylistCount() const { return archive_.settings.playlistCount(); }
    int CdCount() const { return archive_.settings.cdCount(); }
    bool AutoScan() const { return archive_.settings.autoFolder.scan; }
    void setAutoScan(bool on) { archive_.settings.autoFolder.scan = on; }
    // The auto-scan folder's tag check that follows every load.
    FolderTagRefresh &folderTags() { return *folderTags_; }
    // What tells the window that another program changed the archive.
    ArchiveWatch &archiveWatch() { return *watch_; }
    QString DefaultCopyFolder;
    QChar DefaultCdDrive;
    QString SelectedSongPath;

    // Controls, named as the window's design names them.
    QGroupBox *GroupBox1, *GroupBox2, *GroupBox3, *GroupBox4, *GroupBox5;
    QPushButton *Button1, *Button2, *Button3, *Button10, *Button4, *Button11;
    QLabel *Label1, *ncanz, *Label4, *Label5, *nris, *Label6, *Label7, *lstat;
    TDriveComboBox *drivel;
    QCheckBox *cfcd, *cbin, *ctodef, *cbplayafter;
    QToolButton *SpeedButton1, *SpeedButton2;
    QTableView *lista;
    QLineEdit *txtSearch, *txtcopyfrom, *txtoutfold;
    QPushButton *Button5, *Button6, *BitBtn1, *reload, *Button9, *Button7, *Button8, *BitBtn3, *BitBtn2;
    QFrame *Panel1;
    SearchResultsModel *results;
    // The results list's search choices: every word in any order; accented
    // letters as plain ones; the tags too; a search at every keystroke.
    QAction *searchWords, *searchWithoutAccents, *searchTags, *searchAsYouType;
    TypingSearch &typingSearch() { return *typing_; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLayout();
    void connectHandlers();
    void addListCommands();
    void copySong(const SongEntry &song);
    void command(const std::function<void()> &handler);
    void setStatus(const QString &text);
    QString folderListNote() const;
    void setLoadStatus(const QString &done);
    void showSearchOutcome(const QString &text);
    SearchQuery searchQuery() const;
    void searchAsTyped();
    void placeSearchOutcome();
    void showStep(LoadStep step);
    void applyCopyOptions();
    void CheckFolder();
    bool CheckConfig();

    Services services_;
    std::unique_ptr<FormLayout> layout_;
    TfrmSplash *splash_ = nullptr;
    bool shown_ = false;
    LoadedArchive archive_;
    FolderTagRefresh *folderTags_;
    ArchiveWatch *watch_;
    QString searchedText_; // the text of the rows on show
    TypingSearch *typing_;
};
