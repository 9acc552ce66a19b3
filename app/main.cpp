#include "platform/PathMapping.h"
#include "platform/QtDialogs.h"
#include "platform/QtShell.h"
#include "platform/SystemDriveTable.h"
#include "platform/SystemFileSystem.h"
#include "store/ArchivePaths.h"
#include "store/FileError.h"
#include "ui/frmMainUnit.h"

#include <QApplication>
#include <QFontDatabase>
#include <QScreen>

namespace {

// The application's default error handler: a file error that escapes a
// command is shown in an error box, and the command it stopped stays stopped.
class VerlindoApplication : public QApplication {
public:
    using QApplication::QApplication;

    IDialogs *dialogs = nullptr;

    bool notify(QObject *receiver, QEvent *event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const FileError &error) {
            if (dialogs)
                dialogs->ShowError(error.message());
            return false;
        }
    }
};

// The windows are laid out for Tahoma 8. Where the system has no Tahoma, the
// free one of Debian's fonts-wine is loaded, so captions fit their places.
void loadTahoma()
{
    if (QFontDatabase::families().contains(QStringLiteral("Tahoma")))
        return;
    QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/wine/fonts/tahoma.ttf"));
}

} // namespace

int main(int argc, char **argv)
{
    VerlindoApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Verlindo"));
    loadTahoma();

    SystemDriveTable drives;
    const PathMapping mapping(drives);
    SystemFileSystem fileSystem(mapping);
    QtDialogs dialogs(mapping, nullptr);
    QtShell shell(mapping);
    app.dialogs = &dialogs;

    TfrmMain window(Services{dialogs, shell, fileSystem, drives, mapping, ArchivePaths::besideExecutable()});
    dialogs.setParent(&window);
    window.move(window.screen()->availableGeometry().center() - window.rect().center());
    window.show();
    return app.exec();
}
