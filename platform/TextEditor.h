#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// A program and its arguments, started as they stand, never through a shell.
struct ProgramCommand {
    QString program;
    QStringList arguments;
};

// Finding the system's plain text editor for a file.
namespace texteditor {

// The arguments of a desktop entry's Exec value, with the quoting rules of
// freedesktop.org's desktop entry files, and `file` as one whole argument
// in place of the first file field code (%f, %F, %u, %U), or appended when
// there is none. The other field codes are dropped, "%%" is "%". Nothing for
// an empty value or an unclosed quote.
std::optional<QStringList> execArguments(const QString &exec, const QString &file);

// The command of the application that the desktop entry file `entryPath`
// describes, opening `file`. Nothing when the entry is hidden, is not an
// application, needs a terminal or has no usable Exec.
std::optional<ProgramCommand> desktopEntryCommand(const QString &entryPath, const QString &file);

// The command that opens `file` in the plain text editor: on Windows
// "notepad"; elsewhere the desktop's application for text/plain (the entry
// `xdg-mime query default text/plain` names), else the first well-known
// graphical editor on the PATH. Nothing when there is none.
std::optional<ProgramCommand> textEditorCommand(const QString &file);

} // namespace texteditor
