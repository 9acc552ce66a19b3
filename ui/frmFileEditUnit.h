#pragma once

#include "collections/SingleSongList.h"
#include "ui/Services.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <memory>

class FormLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableView;

// "Modifica elenco singole canzoni aggiunte": the single songs' paths and
// titles, edited in the window and written only by "&Applica".
class TfrmFileEdit : public QDialog {
    Q_OBJECT
public:
    // `extensions`: the recognised patterns a new path must end in.
    TfrmFileEdit(Services services, QStringList extensions, QWidget *parent = nullptr);
    ~TfrmFileEdit() override;

    void FormCreate();
    void LoadList();
    void Count();
    void listaSelectItem(int row);
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void BitBtn1Click();

    // False when a file was missing or unreadable: the editor then closes at
    // once, without showing its table.
    bool Loaded() const { return loaded_; }

    // The cells of the row last selected or unselected; the commands act on
    // its number.
    int RememberedNumber = 0;
    QString RememberedPath;
    QString RememberedTitle;

    // Controls, named as the window's design names them.
    QGroupBox *GroupBox1;
    QLabel *Label1, *Label2, *lfile;
    QTableView *lista;
    QPushButton *Button1, *Button2, *Button3, *BitBtn1, *BitBtn2;
    collections::SingleSongList *songs;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildLayout();
    void connectHandlers();
    void removeRows(const std::function<void()> &remove);

    Services services_;
    QStringList extensions_;
    std::unique_ptr<FormLayout> layout_;
    bool loaded_ = false;
    bool removing_ = false;
};
