#pragma once

#include "catalogue/Catalogue.h"
#include "catalogue/MainSettings.h"
#include "ui/Services.h"

#include <QWidget>

#include <functional>
#include <memory>

class Anchors;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;
class SearchResultsModel;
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
    void ReadOptions();
    void ReadExtension();
    void LoadAll();
    void Statistiche();
    bool CheckEliminato(int number, const QString &kind) const;
    void WriteOptions(const QString &what);

    // Commands.
    void reloadClick();
    void Button5Click();
    void Button9Click();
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

    // The source path of a stored song path: unchanged when it holds ":\",
    // else on the disc in the selected CD drive.
    QString sourcePath(const QString &storedPath) const;

    // Runs a command; a file error stops it and is shown in an error box.
    void runCommand(const std::function<void()> &command);

    // What the window holds.
    const Catalogue &catalogue() const { return *catalogue_; }
    const CollectionSettings &settings() const { return settings_; }
    const QStringList &Extensions() const { return extensions_; }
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

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLayout();
    void connectHandlers();
    void setStatus(const QString &text);
    void CheckFolder();
    bool CheckConfig();

    Services services_;
    Anchors *anchors_;
    QWidget *client_;
    TfrmSplash *splash_ = nullptr;
    bool shown_ = false;

    CollectionSettings settings_;
    QStringList extensions_;
    std::shared_ptr<Catalogue> catalogue_;
};
