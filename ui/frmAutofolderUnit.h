#pragma once

#include "ui/Services.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <memory>

class FormLayout;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

// What the folder dialog takes from the main window.
struct AutofolderOwner {
    // Makes the main window re-read its recognised patterns and gives them.
    std::function<QStringList()> ReadExtension;
    QString AutoFolderPath; // the stored auto-scan folder and its title
    QString AutoFolderTitle;
};

// "Importa canzoni da cartella": counts the recognised songs of a folder and
// either imports them once as a playlist collection or stores the folder as
// the auto-scan folder.
class TfrmAutofolder : public QDialog {
    Q_OBJECT
public:
    TfrmAutofolder(Services services, AutofolderOwner owner, QWidget *parent = nullptr);
    ~TfrmAutofolder() override;

    void FormCreate();
    void ReadOptions();
    void CheckNFile();
    void Button6Click();
    void cbrecurseClick();
    void cbavvioClick();
    void battClick();
    void WriteOptions();

    QStringList FoundFiles;
    qsizetype FoundCount = 0;

    QFrame *Panel1;
    QLabel *Label1, *Label2, *lnum, *Label3, *Label4, *Label5;
    QLineEdit *txtautfold, *txtitle;
    QPushButton *Button6, *BitBtn2, *batt;
    QCheckBox *cbrecurse, *cbavvio, *cbstat;

private:
    void buildLayout();
    // The folder's songs stored as a new playlist, with their tags.
    void importFolderOnce(const QString &title);

    Services services_;
    AutofolderOwner owner_;
    QStringList extensions_;
    QString startFolder_; // where the folder chooser opens
    std::unique_ptr<FormLayout> layout_;
};
