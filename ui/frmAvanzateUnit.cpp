/*
 * Edits a list of file patterns on a private copy and stores it in the archive when the user
 * confirms. Each opening copies extensions_ into working_ and fills lista from it; the add and
 * remove handlers then change both in step, so row n of lista stands for entry n of working_.
 * BitBtn1Click checks the copy, writes it and accepts, while BitBtn2 rejects and drops the edits.
 */
#include "ui/frmAvanzateUnit.h"

#include "importers/Patterns.h"
#include "store/Archive.h"
#include "platform/Dialogs.h"
#include "ui/Commands.h"
#include "ui/FormLayout.h"

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>

TfrmAvanzate::TfrmAvanzate(Services services, QStringList extensions, QWidget *parent)
    : QDialog(parent)
    , services_(std::move(services))
    , extensions_(std::move(extensions))
{
    setObjectName(QStringLiteral("frmAvanzate"));
    setWindowTitle(QStringLiteral("Avanzate ..."));
    // The connections below take the button pointers by value, so the controls must exist before
    // them.
    buildLayout();
    IDialogs &dialogs = services_.dialogs;
    connectCommand(Button2, &QPushButton::clicked, this, dialogs, [this] { Button2Click(); });
    connectCommand(Button1, &QPushButton::clicked, this, dialogs, [this] { Button1Click(); });
    connectCommand(BitBtn1, &QPushButton::clicked, this, dialogs, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

// Defined here because the header only forward-declares FormLayout, and the unique_ptr to it needs
// the full type to be destroyed.
TfrmAvanzate::~TfrmAvanzate() = default;

void TfrmAvanzate::buildLayout()
{
    layout_ = std::make_unique<FormLayout>(this, QSize(267, 213));
    FormLayout &l = *layout_;
    GroupBox1 = l.group(l.client(), "GroupBox1", QStringLiteral("Estensioni riconosciute:"), {0, 0, 267, 213});
    Label1 = l.label(GroupBox1, "Label1", QStringLiteral("Lista:"), {16, 20});
    lista = l.place(new QListWidget(GroupBox1), "lista", {16, 36, 137, 129});
    // Button1Click looks at the first selected item alone, which is enough while one row at most
    // can be selected.
    lista->setSelectionMode(QAbstractItemView::SingleSelection);
    Button2 = l.button(GroupBox1, "Button2", QStringLiteral("Aggiungi ..."), {164, 36, 87, 25});
    Button1 = l.button(GroupBox1, "Button1", QStringLiteral("Elimina ..."), {164, 68, 87, 25});
    nest = l.label(GroupBox1, "nest", QString(), {164, 104}, FormLayout::TopLeft, 87);
    BitBtn2 = l.button(GroupBox1, "BitBtn2", QStringLiteral("Annulla"), {70, 176, 87, 25});
    BitBtn2->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    BitBtn1 = l.button(GroupBox1, "BitBtn1", QStringLiteral("Applica"), {164, 176, 87, 25});
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    BitBtn1->setDefault(true);
}

void TfrmAvanzate::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Reloading on those would throw away the edits made so far.
    if (!event->spontaneous())
        runCommand(services_.dialogs, [this] { FormShow(); });
}

void TfrmAvanzate::FormShow()
{
    LeggiEstensioni();
}

// "N est: " when the dialog opens, "N. est: " after every change.
void TfrmAvanzate::showCount(const QString &form)
{
    nest->setText(form + QString::number(working_.size()));
}

void TfrmAvanzate::LeggiEstensioni()
{
    // Every reload starts from the constructor's list, so edits from an earlier showing of the
    // same object are not carried over.
    working_ = extensions_;
    lista->clear();
    lista->addItems(working_);
    showCount(QStringLiteral("N est: "));
}

void TfrmAvanzate::Button2Click()
{
    const QString text = services_.dialogs.inputQuery(
        QStringLiteral("Inserisci estensione"),
        QStringLiteral("Inserisci un tipo di file da far riconoscere al programma:"), patterns::promptStart());
    switch (patterns::addPattern(working_, text)) {
    case patterns::Addition::Added:
        // The row shows the entry as stored, not the text as typed. This relies on addPattern
        // putting a new entry at the end of the list.
        lista->addItem(working_.last());
        showCount(QStringLiteral("N. est: "));
        break;
    case patterns::Addition::AlreadyPresent:
        services_.dialogs.showMessage(QStringLiteral("Estensione già presente."));
        break;
    case patterns::Addition::Refused:
        services_.dialogs.showError(
            QStringLiteral("Formato di file errato. Devi scrivere un' estensione del tipo *.xxx (ad esempio *.wav)."));
        break;
    }
}

void TfrmAvanzate::Button1Click()
{
    const QList<QListWidgetItem *> selected = lista->selectedItems();
    if (selected.isEmpty())
        return;
    const int row = lista->row(selected.first());
    // The working list goes first: if it refuses the row, lista is left alone and the two stay in
    // step.
    if (!patterns::removePattern(working_, row))
        return;
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete lista->takeItem(row);
    // As after any removal, no item is selected until the user picks one.
    lista->clearSelection();
    showCount(QStringLiteral("N. est: "));
}

void TfrmAvanzate::BitBtn1Click()
{
    // A list that fails the check keeps the dialog open with the edits intact, and nothing is
    // written.
    if (!patterns::canApply(working_)) {
        services_.dialogs.showMessage(QStringLiteral("Devi impostare almeno un'estensione di file."));
        return;
    }
    ScriviEstensioni();
    // Comes after the write, so an exception from the write skips it and the dialog is not
    // accepted.
    accept();
}

void TfrmAvanzate::ScriviEstensioni()
{
    patterns::writePatterns(services_.archive, working_);
}
