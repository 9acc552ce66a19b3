#pragma once

#include "catalogue/Export.h"
#include "importers/SongTagsRead.h"
#include "ui/Services.h"

#include <QChar>
#include <QString>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

class QAbstractItemView;
class QAction;
class QLabel;
class QModelIndex;
class QProgressDialog;
class QWidget;

// The commands a list offers beyond its window's buttons: its context menu,
// opened by the right mouse button, the Menu key or Shift+F10.
namespace listcommands {

// Adds a command to `widget`'s context menu; it runs as a command of the
// window (a file error shows in the error box).
QAction *addCommand(QWidget *widget, const QString &caption, IDialogs &dialogs, std::function<void()> handler);
// Adds a choice that is on or off.
QAction *addChoice(QWidget *widget, const QString &caption);
void addSeparator(QWidget *widget);

// A note in a small box at a row of `view`, as its tooltip shows, for the
// keyboard: it stays until a key is pressed or the box is clicked away
// (Ctrl+C copies its text). Returns the box, shown at the next turn of the
// event loop, which deletes itself when closed.
QLabel *showNote(QAbstractItemView *view, const QModelIndex &row, const QString &text);

// Songs to export: how many, and each one's row.
struct SongRows {
    std::size_t count = 0;
    std::function<exporting::Row(std::size_t)> row;
};

// "Esporta ...": asks for a file (its format by the filter chosen), writes it
// whole, and says so when it cannot; CD songs get the disc in `drive` in a
// playlist. False when nothing was written.
bool exportSongs(const Services &services, const SongRows &rows, exporting::Listing listing, QChar drive,
                 const QString &suggestedName);

// The progress of a tag reading in a window of its own, which "Annulla"
// stops: "Lettura dei tag: N di M". Shown after a moment, so that a quick
// reading never flashes it.
class TagReadProgress {
public:
    explicit TagReadProgress(QWidget *parent);
    ~TagReadProgress();
    importers::TagProgress callback();
    QProgressDialog &dialog() { return *dialog_; }

private:
    std::unique_ptr<QProgressDialog> dialog_;
};

// The tags of the songs at `hostPaths`, going into the archive, with the
// progress shown, and what the reading met said in a message (files given
// up or failed, a reader that cannot run); the songs not read when the user
// stopped it keep empty tags.
std::vector<SongTags> readTagsShowingProgress(QWidget *parent, const Services &services,
                                              const QList<QByteArray> &hostPaths);

// The pages of `rows` as they print, in the print preview
// (printing::PrintPreviewDialog), from where they go to a printer.
void printPreview(QWidget *parent, IDialogs &dialogs, const SongRows &rows, const exporting::Listing &listing);

} // namespace listcommands
