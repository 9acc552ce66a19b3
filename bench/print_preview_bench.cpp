// "Anteprima di stampa ..." of the collections window on a CD of SONGS songs
// (every tenth path long enough to wrap), on the offscreen platform: from
// the command to the preview's first page painted, and to the last page laid
// out while the preview is open. The archive is written to a temporary
// folder first (not timed).
//
//   print_preview_bench SONGS [ROUNDS]
//   print_preview_bench --before SONGS [ROUNDS]
//
// Prints one line: "songs N first-page MEDIAN MIN MAX all-pages MEDIAN
// pages P rows-at-first-page R", times in milliseconds. With --before, the
// preview of the build before this one, on the same songs: their HTML page
// (as "Esporta ..." writes it) in Qt's print preview, timed from the page's
// making to the preview's first paint: "songs N first-page MEDIAN MIN MAX".

#include "catalogue/Export.h"
#include "platform/HostFiles.h"
#include "platform/PathMapping.h"
#include "platform/SystemDriveTable.h"
#include "platform/SystemFileSystem.h"
#include "platform/fake/FakeDialogs.h"
#include "platform/fake/FakeShell.h"
#include "store/Archive.h"
#include "ui/PrintPreview.h"
#include "ui/frmListaplaylistUnit.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray songPath(int i)
{
    QByteArray path = "Artista " + QByteArray::number(i % 311) + "\\Album " + QByteArray::number(i / 12) + "\\"
        + QByteArray::number(i % 12 + 1) + " - Canzone numero " + QByteArray::number(i);
    if (i % 10 == 0)
        path += " (versione estesa dal vivo, registrata al concerto di chiusura della tournee estiva)";
    return path + ".mp3";
}

bool makeArchive(const QString &root, int songs)
{
    QByteArray list;
    for (int i = 0; i < songs; ++i)
        list += songPath(i) + "\r\n";
    return QDir(root).mkpath(QStringLiteral("data"))
        && writeFile(root + QStringLiteral("config.ini"), "[TITOLI-PLAYLIST]\r\n[TITOLI-CD]\r\ncd1=Rock uno\r\n")
        && writeFile(root + QStringLiteral("data/cdfile_1.dat"), list);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Times one preview: the first paint of its page, then the end of its layout.
class PreviewWatch : public QObject {
public:
    QElapsedTimer clock;
    double firstPage = -1, allPages = -1;
    std::size_t rowsAtFirstPage = 0;
    int pages = 0;

    void waitForLayout(printing::PrintPreviewDialog *preview)
    {
        if (!preview->layout().finished()) {
            QTimer::singleShot(1, this, [this, preview] { waitForLayout(preview); });
            return;
        }
        allPages = double(clock.nsecsElapsed()) / 1e6;
        pages = preview->layout().pageCount();
        preview->reject();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *view = qobject_cast<printing::PageView *>(watched);
        if (event->type() == QEvent::Paint && view && firstPage < 0) {
            // Once the whole window has painted, in this turn of the loop.
            QTimer::singleShot(0, this, [this, view] {
                firstPage = double(clock.nsecsElapsed()) / 1e6;
                auto *preview = qobject_cast<printing::PrintPreviewDialog *>(view->window());
                rowsAtFirstPage = preview->layout().rowsPlaced();
                waitForLayout(preview);
            });
        }
        return false;
    }
};

// The preview of the build before: the HTML page of the songs in a text
// document, printed into Qt's print preview.
double previewBefore(int songs)
{
    std::vector<QByteArray> paths;
    for (int i = 0; i < songs; ++i)
        paths.push_back(songPath(i));
    QElapsedTimer clock;
    clock.start();
    QByteArray html;
    exporting::Writer writer(exporting::Format::Html,
                             {QStringLiteral("CD 1: Rock uno"), exporting::songCount(paths.size()), {}},
                             [&html](std::string &part) { html.append(part.data(), qsizetype(part.size())); });
    for (const QByteArray &path : paths)
        writer.add({"CD", "Rock uno", std::string_view(path.constData(), std::size_t(path.size()))});
    writer.finish();
    QTextDocument page;
    page.setHtml(QString::fromUtf8(html));
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog preview(&printer);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&page](QPrinter *to) { page.print(to); });
    preview.show(); // lays out and renders every page, then shows them
    QApplication::processEvents();
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "Uso: %s CANZONI [GIRI]\n", argv[0]);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool before = std::string_view(argv[1]) == "--before";
    if (before && argc < 3) {
        std::fprintf(stderr, "Uso: %s --before CANZONI [GIRI]\n", argv[0]);
        return 2;
    }
    const int songs = std::atoi(argv[before ? 2 : 1]);
    const int rounds = argc > (before ? 3 : 2) ? std::atoi(argv[before ? 3 : 2]) : 5;
    if (before) {
        std::vector<double> times;
        for (int round = 0; round < rounds; ++round)
            times.push_back(previewBefore(songs));
        std::printf("songs %d first-page %.1f %.1f %.1f\n", songs, median(times),
                    *std::min_element(times.begin(), times.end()), *std::max_element(times.begin(), times.end()));
        return 0;
    }
    QTemporaryDir folder;
    const QString root = folder.path() + QLatin1Char('/');
    if (!makeArchive(root, songs)) {
        std::fprintf(stderr, "print_preview_bench: cannot write the archive in %s\n", qPrintable(root));
        return 1;
    }

    SystemDriveTable drives;
    const PathMapping mapping(drives);
    SystemFileSystem fileSystem(mapping);
    FakeDialogs dialogs;
    FakeShell shell;
    SystemHostFiles files;
    Archive archive(ArchivePaths(root), files);
    TfrmListaplaylist window(Services{dialogs, shell, fileSystem, drives, mapping, archive},
                             {{QStringLiteral("*.mp3")}, [] { return false; }, [](bool) {}, {}});
    window.show();
    for (int row = 0; row < window.lista->model()->rowCount(); ++row) {
        if (window.lista->model()->index(row, 1).data().toString() == QLatin1String("CD")) {
            window.lista->selectRow(row);
            break;
        }
    }
    QApplication::processEvents();

    std::vector<double> firstPages, allPages;
    PreviewWatch watch;
    for (int round = 0; round < rounds; ++round) {
        watch.firstPage = watch.allPages = -1;
        app.installEventFilter(&watch);
        watch.clock.start();
        window.printPreviewClick();
        app.removeEventFilter(&watch);
        if (watch.firstPage < 0 || watch.allPages < 0 || !dialogs.errors().isEmpty()) {
            std::fprintf(stderr, "print_preview_bench: no preview (%s)\n",
                         qPrintable((dialogs.errors() + dialogs.messages()).join(u' ')));
            return 1;
        }
        firstPages.push_back(watch.firstPage);
        allPages.push_back(watch.allPages);
    }
    std::printf("songs %d first-page %.1f %.1f %.1f all-pages %.1f pages %d rows-at-first-page %zu\n", songs,
                median(firstPages), *std::min_element(firstPages.begin(), firstPages.end()),
                *std::max_element(firstPages.begin(), firstPages.end()), median(allPages), watch.pages,
                watch.rowsAtFirstPage);
    return 0;
}
