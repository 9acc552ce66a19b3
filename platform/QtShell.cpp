/*
 * Hands targets and text files to detached desktop programs, which the caller neither waits for
 * nor hears from again.
 */
#include "platform/QtShell.h"

#include "platform/ShellTarget.h"
#include "platform/TextEditor.h"

#include <QDesktopServices>
#include <QDir>
#include <QProcess>

QtShell::QtShell(const PathMapping &paths, QString opener)
    : paths_(paths)
    , opener_(std::move(opener))
{
}

void QtShell::shellOpen(const QString &target)
{
    // Tried first to keep the address unescaped; any other target, or an opener that fails to
    // start, goes through QDesktopServices.
    const std::optional<ProgramCommand> web = webAddressCommand(target, opener_);
    if (web && QProcess::startDetached(web->program, web->arguments))
        return;
    const QUrl url = shellTargetUrl(paths_, target);
    if (!url.isEmpty())
        QDesktopServices::openUrl(url);
}

bool QtShell::openInTextEditor(const QString &hostPath)
{
    const std::optional<ProgramCommand> editor = texteditor::textEditorCommand(QDir::toNativeSeparators(hostPath));
    return editor && QProcess::startDetached(editor->program, editor->arguments);
}
