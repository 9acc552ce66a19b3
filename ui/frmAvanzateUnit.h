#pragma once

#include "ui/Services.h"

#include <QDialog>
#include <QStringList>

#include <memory>

class FormLayout;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

// "Avanzate ...": edits the recognised patterns in a working list and writes
// it back whole on "Applica".
class TfrmAvanzate : public QDialog {
    Q_OBJECT
public:
    // `extensions`: the main window's recognised patterns, the working list's start.
    TfrmAvanzate(Services services, QStringList extensions, QWidget *parent = nullptr);
    ~TfrmAvanzate() override;

    void FormShow();
    void LeggiEstensioni();
    void Button2Click();
    void Button1Click();
    void BitBtn1Click();
    void ScriviEstensioni();

    // The working list, as `lista` shows it.
    const QStringList &workingList() const { return working_; }

    QGroupBox *GroupBox1;
    QLabel *Label1, *nest;
    QListWidget *lista;
    QPushButton *Button2, *Button1, *BitBtn2, *BitBtn1;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildLayout();
    void showCount(const QString &form);

    Services services_;
    QStringList extensions_;
    QStringList working_;
    std::unique_ptr<FormLayout> layout_;
};
