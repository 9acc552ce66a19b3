#pragma once

#include "platform/Dialogs.h"
#include "ui/Services.h"

#include <QDialog>
#include <QList>
#include <QStringList>

#include <memory>

class FormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Aggiungi singole canzoni": adds one song file with a title of its own to
// the single songs, and closes.
class TfrmSingolecanzoni : public QDialog {
    Q_OBJECT
public:
    // `extensions`: the main window's recognised patterns as it last read them.
    TfrmSingolecanzoni(Services services, QStringList extensions, QWidget *parent = nullptr);
    ~TfrmSingolecanzoni() override;

    void FormCreate();
    void Button1Click();
    void BitBtn1Click();

    // The filters of the open dialog: "File *.mp3" listing "*.mp3", one per pattern.
    QList<FileFilter> opens;

    QGroupBox *GroupBox1;
    QLabel *Label1, *Label2;
    QLineEdit *txtsong, *txttitle;
    QPushButton *Button1, *BitBtn2, *BitBtn1;

private:
    void buildLayout();

    Services services_;
    QStringList extensions_;
    std::unique_ptr<FormLayout> layout_;
};
