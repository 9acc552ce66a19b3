#pragma once

#include "ui/Services.h"

#include <QDialog>
#include <QStringList>

#include <memory>

class FormLayout;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TDriveComboBox;

// "Importa canzoni da CD": scans the disc in a CD drive (or a mounted disc
// image) for the recognised patterns and stores it as a new CD collection.
class TfrmImportfromCD : public QDialog {
    Q_OBJECT
public:
    // `extensions`: the main window's recognised patterns. The new CD takes
    // the number after the last of the archive as it stands at the import.
    TfrmImportfromCD(Services services, QStringList extensions, QWidget *parent = nullptr);
    ~TfrmImportfromCD() override;

    // Selects the first listed drive and shows the dialog modally. With no
    // CD drive and no disc image listed, the error box says so and the dialog
    // does not open: false.
    bool ShowModal();

    // Selects the first listed drive; false when none is listed.
    bool FormShow();
    void Button1Click();
    void CleanCD();
    void BitBtn1Click();

    QStringList FoundFiles;
    qsizetype FoundCount = 0;

    QGroupBox *GroupBox1;
    QLabel *Label1, *Label2, *Label3, *lnum, *Label4;
    TDriveComboBox *drive;
    QPushButton *Button1, *BitBtn2, *BitBtn1;
    QLineEdit *txtCDtitle;
    QCheckBox *cbstat;

private:
    void buildLayout();

    Services services_;
    QStringList extensions_;
    bool cut_ = false; // FoundFiles already cut to the disc's root
    std::unique_ptr<FormLayout> layout_;
};
