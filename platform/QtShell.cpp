#include "platform/QtShell.h"

#include "platform/ShellTarget.h"
#include "platform/TextEditor.h"

#include <QDesktopServices>
#include <QDir>
#include <QProcess>

QtShell::QtShell(const PathMapping &paths)
    : paths_(paths)
{
}

void QtShell::shellOpen(const QString &target)
{
    const QUrl url = shellTargetUrl(paths_, target);
    if (!url.isEmpty())
        QDesktopServices::openUrl(url);
}

bool QtShell::openInTextEditor(const QString &hostPath)
{
    const std::optional<ProgramCommand> editor = texteditor::textEditorCommand(QDir::toNativeSeparators(hostPath));
    return editor && QProcess::startDetached(editor->program, editor->arguments);
}
