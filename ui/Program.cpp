#include "ui/Program.h"

#include "platform/PathMapping.h"
#include "platform/QtDialogs.h"
#include "platform/LazyHttp.h"
#include "platform/ProcessTagReader.h"
#include "platform/QtShell.h"
#include "platform/SystemDriveTable.h"
#include "platform/SystemFileSystem.h"
#include "platform/HostFiles.h"
#include "store/Archive.h"
#include "ui/Commands.h"
#include "ui/ProgramArt.h"
#include "ui/frmMainUnit.h"

#include <QApplication>
#include <QScreen>

int runProgram(QApplication &app, const ArchivePaths &paths, const std::function<void(TfrmMain &)> &shown)
{
    QApplication::setApplicationName(QStringLiteral("Verlindo"));
    // The desktop matches the windows with the menu entry's icon and name.
    QApplication::setDesktopFileName(QStringLiteral("verlindo"));
    QApplication::setWindowIcon(programIcon());
    installItalianTranslations(app);
    loadDesignFont();

    SystemHostFiles hostFiles;
    Archive archive(paths, hostFiles);
    SystemDriveTable drives;
    const PathMapping mapping(drives);
    SystemFileSystem fileSystem(mapping);
    QtDialogs dialogs(mapping, nullptr);
    QtShell shell(mapping);
    LazyHttp http;
    ProcessTagReader tagReader(ProcessTagReader::besideProgram());

    // Every command of every window runs through runCommand (ui/Commands.h),
    // which shows a file error in the error box and stops the command there.
    TfrmMain window(Services{dialogs, shell, fileSystem, drives, mapping, archive, &http, &tagReader});
    dialogs.setParent(&window);
    window.move(window.screen()->availableGeometry().center() - window.rect().center());
    window.show();
    if (shown)
        shown(window);
    return app.exec();
}
