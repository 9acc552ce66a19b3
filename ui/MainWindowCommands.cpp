// The main window's commands beyond its design: the menus of the results
// list, of the drive selector and of the CD import's button, and the search
// as the user types. The designed handlers are in frmMainUnit.cpp.

#include "ui/frmMainUnit.h"

#include "catalogue/Export.h"
#include "catalogue/SearchQuery.h"
#include "catalogue/SearchResultsModel.h"
#include "importers/DiscImport.h"
#include "platform/Dialogs.h"
#include "ui/CatalogImportWindow.h"
#include "ui/Commands.h"
#include "ui/DiscComparisonWindow.h"
#include "ui/DriveComboBox.h"
#include "ui/DuplicatesWindow.h"
#include "ui/ListCommands.h"
#include "ui/TypingSearch.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

// Fills the three menus and sets the four choice actions. It must run before txtSearchChange() or
// searchChoiceChange() can be called, since both read searchAsYouType without a null test. The
// letters after & differ within the list's menu; a new entry needs a free one.
void TfrmMain::addListCommands()
{
    IDialogs &dialogs = services_.dialogs;
    searchWords = listcommands::addChoice(lista, QStringLiteral("Cerca ogni &parola, in qualsiasi ordine"));
    searchWithoutAccents = listcommands::addChoice(lista, QStringLiteral("Lettere &accentate come quelle senza accento"));
    searchTags = listcommands::addChoice(lista, QStringLiteral("Cerca anche in artista, &titolo, album e genere"));
    searchAsYouType = listcommands::addChoice(lista, QStringLiteral("Cerca mentre &scrivi"));
    // Connected only once all four exist, because the handler reads searchAsYouType whichever
    // choice was toggled.
    for (QAction *choice : {searchWords, searchWithoutAccents, searchTags, searchAsYouType})
        connectCommand(choice, &QAction::toggled, this, dialogs, [this] { searchChoiceChange(); });
    listcommands::addSeparator(lista);
    listcommands::addCommand(lista, QStringLiteral("&Esporta ..."), dialogs, [this] { exportResultsClick(); });
    listcommands::addCommand(lista, QStringLiteral("&Doppioni ..."), dialogs, [this] { duplicatesClick(); });
    QAction *tags =
        listcommands::addCommand(lista, QStringLiteral("&Mostra i tag"), dialogs, [this] { showTagsClick(); });
    tags->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    tags->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    listcommands::addCommand(drivel, QStringLiteral("&Confronta il disco con l'archivio ..."), dialogs,
                             [this] { compareDiscClick(); });
    QAction *catalog = listcommands::addCommand(Button1, QStringLiteral("Importa il &catalogo di un altro programma ..."),
                                                dialogs, [this] { importCatalogClick(); });
    catalog->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I));
    // Works across the whole window, as the button that owns this action need not have the focus.
    catalog->setShortcutContext(Qt::WindowShortcut);
}

void TfrmMain::importCatalogClick()
{
    ReadExtension();
    CatalogImportWindow window(services_, Extensions(), this);
    // The archive is reloaded only after an accepted import; closing the window otherwise leaves
    // the list as it was.
    if (window.exec() != QDialog::Accepted)
        return;
    reloadClick();
}

void TfrmMain::txtSearchChange()
{
    if (searchAsYouType->isChecked())
        searchAsTyped();
}

// Turning on searchAsYouType itself also lands here, so a text already typed is searched at once.
// An empty text is skipped, where searchAsTyped() would run Button5Click() for it.
void TfrmMain::searchChoiceChange()
{
    if (searchAsYouType->isChecked() && !txtSearch->text().isEmpty())
        searchAsTyped();
}

// The search runs on a thread of its own; an empty text is answered as
// "Cerca" answers it.
void TfrmMain::searchAsTyped()
{
    if (txtSearch->text().isEmpty()) {
        Button5Click();
        return;
    }
    typing_->start(archive_.catalogue, searchQuery());
}

void TfrmMain::exportResultsClick()
{
    // The catalogue comes from the results, not from archive_: the song numbers are indexes into
    // the one that was searched. It is null when the model has none.
    const std::shared_ptr<const Catalogue> &searched = results->catalogue();
    if (!searched || results->songs().empty()) {
        services_.dialogs.showMessage(
            QStringLiteral("Non ci sono risultati da esportare: cerca prima qualche canzone."));
        return;
    }
    const exporting::CatalogueRows rows(*searched);
    const std::vector<std::uint32_t> &songs = results->songs();
    exporting::Listing listing;
    // Takes the text that was searched, which may differ from what the search box holds by now.
    listing.heading = QStringLiteral("Ricerca: ") + searchedText_;
    listing.summary = searchSummary(songs.size(), searched->count(cbin->isChecked()));
    // Maps a place in the results to a song number: with songs {7, 2}, place 0 gives row 7, so the
    // file keeps the order of the list. The lambda refers to locals, which is sound because
    // exportSongs() is done with it on return. The result is ignored, as failures are already
    // shown there.
    listcommands::exportSongs(services_, {songs.size(), [&](std::size_t i) { return rows.row(songs[i]); }}, listing,
                              drivel->driveLetter(), QStringLiteral("ricerca"));
}

void TfrmMain::showTagsClick()
{
    const QModelIndex current = lista->currentIndex();
    if (!current.isValid()) {
        services_.dialogs.showMessage(QStringLiteral("Seleziona prima una canzone dell'elenco."));
        return;
    }
    // Whichever column is current, the tags come from the tooltip of column 1, and the note opens
    // at that cell.
    const QModelIndex title = current.siblingAtColumn(1);
    const QString tags = title.data(Qt::ToolTipRole).toString();
    listcommands::showNote(lista, title, tags.isEmpty() ? QStringLiteral("Nessun tag per questa canzone.") : tags);
}

void TfrmMain::duplicatesClick()
{
    // Both callbacks capture this window and run while exec() is going on. The first puts the
    // given text in the search box and searches as the button does; the second copies one song.
    DuplicatesWindow window(services_, archive_.catalogue, cbin->isChecked(),
                        DuplicatesActions{[this](const QString &text) {
        txtSearch->setText(text);
        Button5Click();
                                          },
                                          [this](const SongEntry &song) { copySong(song); }},
                        this);
    window.exec();
}

void TfrmMain::copySong(const SongEntry &song)
{
    // The path goes into both the member and the text field before BitBtn1Click(), so the copy
    // starts with the two in agreement.
    SelectedSongPath = sourcePath(song.path);
    txtcopyfrom->setText(SelectedSongPath);
    BitBtn1Click();
}

void TfrmMain::compareDiscClick()
{
    // Checked first, so that driveLetter() is asked only when the selector has at least one drive.
    if (drivel->count() == 0) {
        services_.dialogs.showError(importers::noCdDriveMessage());
        return;
    }
    ReadExtension();
    DiscComparisonWindow window(services_, drivel->driveLetter(), Extensions(), this);
    window.exec();
}
