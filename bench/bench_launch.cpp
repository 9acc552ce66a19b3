// Start-up to a painted window, as a whole process, for compare.sh:
//
//   bench_launch verlindo ARCHIVE_DIR   the program on that archive, until its
//                                       main window has painted the song count
//   bench_launch bare                   a bare Qt Widgets window, until painted
//
// Each exits right after that first paint.

#include "bench/QuitAfterPaint.h"
#include "ui/Program.h"
#include "ui/frmMainUnit.h"
#include "store/ArchivePaths.h"

#include <QApplication>
#include <QLabel>

#include <cstdio>
#include <cstring>

namespace {

int usage()
{
    std::fputs("Uso: bench_launch verlindo CARTELLA_ARCHIVIO | bench_launch bare\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return usage();
    QApplication app(argc, argv);
    QuitAfterPaint quit;
    if (std::strcmp(argv[1], "bare") == 0 && argc == 2) {
        QLabel window(QStringLiteral("0"));
        window.resize(772, 563);
        window.installEventFilter(&quit);
        window.show();
        return app.exec();
    }
    if (std::strcmp(argv[1], "verlindo") == 0 && argc == 3) {
        return runProgram(app, ArchivePaths(QString::fromLocal8Bit(argv[2])), [&quit](TfrmMain &window) {
            // The count is set while the window is first shown: its first paint shows it.
            std::printf("%s\n", window.ncanz->text().toUtf8().constData());
            window.ncanz->installEventFilter(&quit);
        });
    }
    return usage();
}
