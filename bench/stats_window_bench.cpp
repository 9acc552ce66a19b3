// Opens the statistics window on an archive, as "Statistiche avanzate ..."
// does, on the offscreen platform, and exits as soon as its chart has been
// painted: timed as a whole process beside `verlindo-cli stats`.
//
//   stats_window_bench ARCHIVE_DIR
//
// It prints to standard error the milliseconds from the window's creation to
// its painted chart (the click to the chart shown), and the chart's slices.

#include "bench/QuitAfterPaint.h"
#include "platform/HostFiles.h"
#include "platform/PathMapping.h"
#include "platform/SystemDriveTable.h"
#include "platform/SystemFileSystem.h"
#include "platform/fake/FakeDialogs.h"
#include "platform/fake/FakeShell.h"
#include "store/Archive.h"
#include "ui/Commands.h"
#include "ui/PieChartView.h"
#include "ui/frmStatisticheUnit.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "Uso: %s CARTELLA_ARCHIVIO\n", argv[0]);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    loadDesignFont(); // as the program starts

    SystemDriveTable drives;
    const PathMapping mapping(drives);
    SystemFileSystem fileSystem(mapping);
    FakeDialogs dialogs;
    FakeShell shell;
    SystemHostFiles files;
    Archive archive(ArchivePaths(QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + QLatin1Char('/')), files);

    QElapsedTimer clock;
    clock.start();
    TfrmStatistiche window(Services{dialogs, shell, fileSystem, drives, mapping, archive});
    QuitAfterPaint watch;
    window.chart->installEventFilter(&watch);
    window.show();
    app.exec();
    std::fprintf(stderr, "shown in %lld ms, %lld slices, %d errors\n", static_cast<long long>(clock.elapsed()),
                 static_cast<long long>(window.chart->slices().size()), int(dialogs.errors().size()));
    return dialogs.errors().isEmpty() ? 0 : 1;
}
