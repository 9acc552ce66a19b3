#include "platform/QtShell.h"

#include "platform/ShellTarget.h"

#include <QDesktopServices>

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
