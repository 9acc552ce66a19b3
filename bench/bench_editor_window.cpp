// bench_editor_window: the single song editor's window opening on an archive
// of many single songs (made, shown and painted on the offscreen platform),
// alternated in one process with reading both files line by line into
// strings, the reference. Prints the median of each, in milliseconds:
// "window MS reference MS".
//
//   bench_editor_window ARCHIVE [ROUNDS]

#include "platform/HostFiles.h"
#include "platform/PathMapping.h"
#include "platform/fake/FakeDialogs.h"
#include "platform/fake/FakeDriveTable.h"
#include "platform/fake/FakeFileSystem.h"
#include "platform/fake/FakeShell.h"
#include "store/Archive.h"
#include "ui/frmFileEditUnit.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::size_t readLines(const std::string &file)
{
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(std::move(line));
    return lines.size();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_editor_window ARCHIVE [ROUNDS]\n");
        return 2;
    }
    const QString root = QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + QLatin1Char('/');
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 11;
    FakeDialogs dialogs;
    FakeShell shell;
    FakeFileSystem fs;
    FakeDriveTable drives;
    const PathMapping mapping(drives);
    SystemHostFiles files;
    Archive archive(ArchivePaths(root), files);
    const Services services{dialogs, shell, fs, drives, mapping, archive};
    const std::string list = (root + QStringLiteral("data/filelist.dat")).toStdString();
    const std::string titles = (root + QStringLiteral("data/filetitle.dat")).toStdString();

    std::vector<double> window, reference;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        {
            TfrmFileEdit editor(services, {QStringLiteral("*.mp3")});
            editor.show();
            editor.lista->repaint();
            QApplication::processEvents();
            if (editor.songs->count() == 0) {
                std::fprintf(stderr, "bench_editor_window: no single songs in %s\n", argv[1]);
                return 1;
            }
        }
        // Both timings include freeing what they made.
        window.push_back(double(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        const std::size_t lines = readLines(list) + readLines(titles);
        reference.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (lines == 0)
            return 1;
    }
    std::printf("window %.2f reference %.2f\n", median(window), median(reference));
    return 0;
}
