#pragma once

#include <QObject>

#include <functional>

class IDialogs;
class QCoreApplication;
class QTableView;

// Runs one command of a window. A file that cannot be opened or created
// (FileError) stops it, and its message shows in the error box; the window
// stays as the command left it. Every handler of every window runs through
// here: it is the program's one net for those errors.
void runCommand(IDialogs &dialogs, const std::function<void()> &command);

// Connects a signal to a handler that runs as a command.
template <typename Sender, typename Signal, typename Handler>
void connectCommand(Sender *sender, Signal signal, QObject *context, IDialogs &dialogs, Handler handler)
{
    QObject::connect(sender, signal, context, [&dialogs, handler] { runCommand(dialogs, handler); });
}

// Calls `handler(row)` each time a row of `table` becomes selected or stops
// being selected: first for the row that lost the selection, then for the one
// that gained it, so that the latter's cells stand. Each call runs as a command.
void connectRowSelection(QTableView *table, QObject *context, IDialogs &dialogs, std::function<void(int)> handler);

// Loads Qt's own Italian translations (Debian's qt6-translations-l10n), so
// the standard buttons and dialogs speak Italian like the rest of the
// program. False when they are not installed.
bool installItalianTranslations(QCoreApplication &app);

// The windows are laid out for Tahoma 8. Where the system has no Tahoma, the
// free one of Debian's fonts-wine is loaded, so captions fit their places.
void loadDesignFont();
