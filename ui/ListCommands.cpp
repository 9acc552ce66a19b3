/*
 * Builds context menus out of the actions attached to a widget, shows notes as popups, and carries
 * songs from a row source through an exporter into a file or a preview. The menu has no object of
 * its own: the add functions append actions to the widget, so the order of the calls is the order
 * of the entries. An export asks for the file first, then renders everything in memory and writes
 * it in one call. Tag reading hands the importer a progress callback and shows its notes once the
 * progress window is gone.
 */
#include "ui/ListCommands.h"

#include "platform/FileSystem.h"
#include "ui/Commands.h"
#include "ui/PrintPreview.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QToolTip>
#include <QProgressDialog>
#include <QKeySequence>
#include <QMenu>
#include <QShortcut>
#include <QWidget>

namespace listcommands {

namespace {

// Shift+F10 opens the menu as the Menu key does, where the widget stands.
void enableKeyboardMenu(QWidget *widget)
{
    // The policy doubles as the mark that the widget is already set up. The add functions call
    // this for each entry, and a second QShortcut on the same keys would make Shift+F10 ambiguous,
    // so that activated would no longer be emitted.
    if (widget->contextMenuPolicy() == Qt::ActionsContextMenu)
        return;
    widget->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *shortcut = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), widget);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(shortcut, &QShortcut::activated, widget, [widget] {
        // The actions are read when the menu opens, so entries added later appear too. A widget of
        // 400 by 200 pixels opens it at (100, 50).
        QMenu::exec(widget->actions(), widget->mapToGlobal(QPoint(widget->width() / 4, widget->height() / 4)), nullptr,
                    widget);
    });
}

// The box of showNote: a popup, so that it has the keys until it closes.
class NoteBox : public QLabel {
public:
    NoteBox(const QString &text, QWidget *parent)
        : QLabel(text, parent, Qt::Popup)
    {
        setObjectName(QStringLiteral("note"));
        // Closing destroys the box, so a pointer to it must not be used after that.
        setAttribute(Qt::WA_DeleteOnClose);
        setPalette(QToolTip::palette());
        setFont(QToolTip::font());
        setAutoFillBackground(true);
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setMargin(4);
        // QLabel would otherwise guess the format, and a text that looks like markup would lose
        // its tags.
        setTextFormat(Qt::PlainText);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // Returns before the closing test below, so the note stays open after a copy.
        if (event->matches(QKeySequence::Copy)) {
            QApplication::clipboard()->setText(text());
            return;
        }
        // A modifier arrives as a key press of its own: closing on Ctrl would make Ctrl+C
        // impossible to reach.
        const int key = event->key();
        if (key != Qt::Key_Shift && key != Qt::Key_Control && key != Qt::Key_Alt && key != Qt::Key_Meta)
            close();
    }
};

// Collects the writer's parts in one array, rows in index order. `leftOut` may be null when the
// caller has no use for the count, which is read only after finish().
QByteArray pageBytes(exporting::Format format, const SongRows &rows, exporting::Listing listing,
                     std::size_t *leftOut = nullptr)
{
    QByteArray bytes;
    exporting::Writer writer(format, std::move(listing),
                             [&bytes](std::string &part) { bytes.append(part.data(), qsizetype(part.size())); });
    for (std::size_t i = 0; i < rows.count; ++i)
        writer.add(rows.row(i));
    writer.finish();
    if (leftOut)
        *leftOut = writer.leftOut();
    return bytes;
}

} // namespace

QAction *addCommand(QWidget *widget, const QString &caption, IDialogs &dialogs, std::function<void()> handler)
{
    enableKeyboardMenu(widget);
    auto *action = new QAction(caption, widget);
    // The widget is the context object, so the connection ends with it. `dialogs` is held by
    // reference and must outlive the action.
    QObject::connect(action, &QAction::triggered, widget,
                     [&dialogs, handler = std::move(handler)] { runCommand(dialogs, handler); });
    widget->addAction(action);
    return action;
}

QAction *addChoice(QWidget *widget, const QString &caption)
{
    // Nothing is connected here: the caller connects the returned action's toggled signal and
    // reads its state.
    enableKeyboardMenu(widget);
    auto *action = new QAction(caption, widget);
    action->setCheckable(true);
    widget->addAction(action);
    return action;
}

void addSeparator(QWidget *widget)
{
    // Leaves the menu policy alone, so a command or choice must also be added for the menu to
    // open.
    auto *separator = new QAction(widget);
    separator->setSeparator(true);
    widget->addAction(separator);
}

QLabel *showNote(QAbstractItemView *view, const QModelIndex &row, const QString &text)
{
    // Scrolling comes first because visualRect() gives the place at the current scroll position.
    view->scrollTo(row);
    const QRect cell = view->visualRect(row);
    auto *box = new NoteBox(text, view);
    box->adjustSize();
    // A cell at (0, 40) that is 20 high has its bottom left at (0, 59), so the note goes to (16,
    // 61) of the viewport.
    box->move(view->viewport()->mapToGlobal(cell.bottomLeft() + QPoint(16, 2)));
    // Shown once the event that asked for it is over: the context menu it
    // may come from would close it as that menu goes.
    QTimer::singleShot(0, box, [box] { box->show(); });
    return box;
}

bool exportSongs(const Services &services, const SongRows &rows, exporting::Listing listing, QChar drive,
                 const QString &suggestedName)
{
    const QList<FileFilter> filters = exporting::fileFilters();
    const std::optional<SavedFile> chosen = services.dialogs.saveFile(filters, suggestedName);
    if (!chosen)
        return false;
    // The file's extension decides; the chosen filter counts only when the extension names no
    // format. Filter positions are cast to Format, so fileFilters() must keep the order of that
    // enum and not be empty. With four filters, -1 becomes 0 and 7 becomes 3.
    const exporting::Format format =
        exporting::formatOfFile(chosen->path)
            .value_or(exporting::Format(qBound(0, chosen->filter, int(filters.size()) - 1)));
    // Replaces any hostPath the caller had set, and must come before the listing is moved into
    // pageBytes().
    listing.hostPath = exporting::hostPathsOn(services.mapping, drive);
    std::size_t leftOut = 0;
    const QByteArray bytes = pageBytes(format, rows, std::move(listing), &leftOut);
    if (!services.fileSystem.writeFile(chosen->path, bytes)) {
        services.dialogs.showError(
            QStringLiteral("Impossibile salvare il file \"%1\": nulla è stato scritto.").arg(chosen->path));
        return false;
    }
    // Songs left out do not make the export fail: the file is written and the result is still
    // true.
    if (leftOut > 0)
        services.dialogs.showMessage(
            QStringLiteral("%1 canzoni non hanno un percorso su questa macchina e sono rimaste fuori dalla "
                           "playlist (a quelle dei CD lo dà il drive selezionato).")
                .arg(leftOut));
    return true;
}

TagReadProgress::TagReadProgress(QWidget *parent)
    : dialog_(std::make_unique<QProgressDialog>(parent))
{
    dialog_->setWindowTitle(QStringLiteral("Lettura dei tag"));
    dialog_->setCancelButtonText(QStringLiteral("Annulla"));
    dialog_->setWindowModality(Qt::WindowModal);
    dialog_->setMinimumDuration(500);
    // With these two on, the dialog would reset and hide itself on reaching its maximum.
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
}

// Defined here, where QProgressDialog is complete; the header only declares it, and unique_ptr
// needs the whole type to delete it.
TagReadProgress::~TagReadProgress() = default;

importers::TagProgress TagReadProgress::callback()
{
    // Captures `this`, so the object must outlive the reading that uses the callback.
    return [this](std::size_t done, std::size_t total) {
        dialog_->setMaximum(int(total));
        dialog_->setLabelText(QStringLiteral("Lettura dei tag: %1 di %2").arg(done).arg(total));
        dialog_->setValue(int(done));
        // Lets the click on the cancel button arrive while the reading keeps this thread busy; the
        // false returned next asks the reader to stop.
        QApplication::processEvents();
        return !dialog_->wasCanceled();
    };
}

std::vector<SongTags> readTagsShowingProgress(QWidget *parent, const Services &services,
                                              const QList<QByteArray> &hostPaths)
{
    std::vector<SongTags> tags;
    importers::TagReadReport report;
    {
        // The inner scope destroys the progress window before the message below can open.
        TagReadProgress progress(parent);
        report = importers::readSongTagsFor(services.archive, *services.tags, hostPaths, tags, progress.callback());
    }
    const QString notes = importers::tagReadNotes(report, QStringLiteral("le canzoni sono importate senza tag"));
    if (!notes.isEmpty())
        services.dialogs.showMessage(notes);
    return tags;
}

void printPreview(QWidget *parent, IDialogs &dialogs, const SongRows &rows, const exporting::Listing &listing)
{
    // exec() blocks until the preview closes, so `rows` and `listing` need to last only for this
    // call.
    printing::PrintPreviewDialog preview(dialogs, rows, listing, parent);
    preview.exec();
}

} // namespace listcommands
