/*
 * Builds a dialog that takes a song's file name and a title and hands both to
 * singlesongs::addSong. The constructor lays out the controls, connects the buttons and then runs
 * FormCreate, which turns the recognised patterns into file filters. Button1Click uses those
 * filters to fill in the file name, and BitBtn1Click reads the song's tags, adds it and closes the
 * dialog.
 */
#include "ui/frmSingolecanzoniUnit.h"

#include "importers/SingleSongs.h"
#include "importers/SongTagsRead.h"
#include "store/Archive.h"
#include "ui/Commands.h"
#include "ui/FormLayout.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

TfrmSingolecanzoni::TfrmSingolecanzoni(Services services, QStringList extensions, QWidget *parent)
    : QDialog(parent)
    , services_(std::move(services))
    , extensions_(std::move(extensions))
{
    setObjectName(QStringLiteral("frmSingolecanzoni"));
    setWindowTitle(QStringLiteral("Aggiungi singole canzoni"));
    buildLayout();
    // Taken from the member, since the `services` parameter has already been moved from.
    IDialogs &dialogs = services_.dialogs;
    connectCommand(Button1, &QPushButton::clicked, this, dialogs, [this] { Button1Click(); });
    connectCommand(BitBtn1, &QPushButton::clicked, this, dialogs, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    runCommand(dialogs, [this] { FormCreate(); });
}

// Defined here, where FormLayout is a complete type, because the header only declares it and
// unique_ptr must be able to delete it.
TfrmSingolecanzoni::~TfrmSingolecanzoni() = default;

void TfrmSingolecanzoni::buildLayout()
{
    layout_ = std::make_unique<FormLayout>(this, QSize(417, 157));
    FormLayout &l = *layout_;
    GroupBox1 = l.group(l.client(), "GroupBox1", QStringLiteral("Aggiungi file:"), {0, 0, 417, 157});
    Label1 = l.label(GroupBox1, "Label1",
                     QStringLiteral("Seleziona la canzone da aggiungere o scrivi il nome del file:"), {16, 24});
    txtsong = l.edit(GroupBox1, "txtsong", {16, 40, 293, 21}, FormLayout::TopLeft, singlesongs::kMaxTextLength);
    Button1 = l.button(GroupBox1, "Button1", QStringLiteral("Sfoglia ..."), {316, 38, 87, 25});
    Label2 =
        l.label(GroupBox1, "Label2", QStringLiteral("Scrivi un titolo identificativo per questa canzone:"), {16, 72});
    txttitle = l.edit(GroupBox1, "txttitle", {16, 88, 387, 21}, FormLayout::TopLeft, singlesongs::kMaxTextLength);
    BitBtn2 = l.button(GroupBox1, "BitBtn2", QStringLiteral("Annul&la"), {222, 120, 87, 25});
    BitBtn2->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    BitBtn1 = l.button(GroupBox1, "BitBtn1", QStringLiteral("&Aggiungi ..."), {316, 120, 87, 25});
    l.bold(BitBtn1);
    BitBtn1->setDefault(true);
}

void TfrmSingolecanzoni::FormCreate()
{
    // Emptied first, so that a second call does not list each pattern twice.
    opens.clear();
    for (const QString &pattern : extensions_)
        opens.append({QStringLiteral("File ") + pattern, pattern});
}

void TfrmSingolecanzoni::Button1Click()
{
    // An empty result leaves the text already in the field as it was.
    if (const std::optional<QString> song = services_.dialogs.openFile(opens, QString()))
        txtsong->setText(*song);
}

void TfrmSingolecanzoni::BitBtn1Click()
{
    const QString song = txtsong->text();
    // Without a tag service the song is still added, with the tags of a default TagReading.
    const TagReading reading =
        services_.tags ? importers::songTagsAt(*services_.tags, services_.mapping, song) : TagReading();
    const singlesongs::Addition added =
        singlesongs::addSong(services_.archive, extensions_, song, txttitle->text(), reading.tags);
    // A refusal returns before accept(), so the dialog stays open with both texts in place to be
    // corrected.
    if (added.refusal) {
        services_.dialogs.showError(singlesongs::refusalMessage(*added.refusal));
        return;
    }
    // Comes after the refusal check, so a note about the tags is shown only for a song that was
    // added.
    if (const QString note = importers::tagReadingNote(reading); !note.isEmpty())
        services_.dialogs.showMessage(note);
    accept();
}
