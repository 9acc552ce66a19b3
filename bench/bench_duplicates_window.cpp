// The duplicates window as a whole process, for bench/duplicates.sh: the
// archive loaded as the main window loads it, then the window's command
// timed, from "Doppioni ..." (every song) to the rows of its list painted.
//
//   bench_duplicates_window ARCHIVE_DIR
//
// Prints the milliseconds from the command to the painted rows, and the rows.

#include "bench/QuitAfterPaint.h"
#include "catalogue/ArchiveLoad.h"
#include "platform/HostFiles.h"
#include "platform/PathMapping.h"
#include "platform/fake/FakeDialogs.h"
#include "platform/fake/FakeDriveTable.h"
#include "platform/fake/FakeFileSystem.h"
#include "platform/fake/FakeShell.h"
#include "store/Archive.h"
#include "ui/DuplicatesWindow.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fputs("Uso: bench_duplicates_window CARTELLA_ARCHIVIO\n", stderr);
        return 2;
    }
    QApplication app(argc, argv);
    FakeDialogs dialogs;
    FakeShell shell;
    FakeFileSystem fs;
    FakeDriveTable drives;
    const PathMapping mapping(drives);
    SystemHostFiles files;
    Archive archive(ArchivePaths(QString::fromLocal8Bit(argv[1])), files);
    const Services services{dialogs, shell, fs, drives, mapping, archive, nullptr};
    const LoadedArchive loaded = loadArchive(archive, mapping);

    QElapsedTimer command;
    command.start();
    DuplicatesWindow window(services, loaded.catalogue, true, {});
    QuitAfterPaint quit;
    window.table->viewport()->installEventFilter(&quit);
    window.show();
    app.exec();
    const qint64 ms = command.elapsed();
    const int rows = window.table->model()->rowCount();
    std::printf("%lld ms, %d rows\n", static_cast<long long>(ms), rows);
    return rows > 0 ? 0 : 1;
}
