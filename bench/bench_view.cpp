// The search for "mp3" (nine songs in ten match) with its rows shown, as the
// "Cerca" button runs it: Catalogue::search, then SearchResultsModel::setResults
// into a table view set up like the main window's result list `lista`, laid
// out and painted. And the duplicates window from its command to its rows
// painted, over the archive with every tenth song copied once more.
//
//   bench_view [Google Benchmark options] DATA_DIR

#include "bench/BenchSupport.h"
#include "catalogue/SearchResultsModel.h"
#include "platform/HostFiles.h"
#include "platform/PathMapping.h"
#include "platform/fake/FakeDialogs.h"
#include "platform/fake/FakeDriveTable.h"
#include "platform/fake/FakeFileSystem.h"
#include "platform/fake/FakeShell.h"
#include "store/Archive.h"
#include "ui/DuplicatesWindow.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

#include <memory>

namespace {

// The result list as the main window builds it.
void setUpLikeLista(QTableView &view, SearchResultsModel &model)
{
    view.setModel(&model);
    view.setShowGrid(true);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setSelectionMode(QAbstractItemView::SingleSelection);
    view.setEditTriggers(QAbstractItemView::NoEditTriggers);
    view.setWordWrap(false);
    view.verticalHeader()->hide();
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.verticalHeader()->setDefaultSectionSize(view.fontMetrics().height() + 4);
    view.horizontalHeader()->setStretchLastSection(true);
    view.horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    view.horizontalHeader()->setHighlightSections(false);
    view.setColumnWidth(0, 70);
    view.setColumnWidth(1, 100);
    view.resize(524, 313);
}

void searchAndShow(benchmark::State &state, const bench::SongScale &scale)
{
    const std::shared_ptr<const Catalogue> shown = bench::loadCatalogue(scale.folder);

    SearchResultsModel model;
    QTableView view;
    setUpLikeLista(view, model);
    view.show();
    QApplication::processEvents();

    std::size_t found = 0;
    for (auto _ : state) {
        std::vector<std::uint32_t> rows = shown->search(QStringLiteral("mp3"), true);
        found = rows.size();
        model.setResults(shown, std::move(rows));
        // The view lays out the new rows and paints the first screenful.
        QApplication::processEvents();
        view.viewport()->repaint();
    }
    // The rows must really be on show, or the time above measured nothing.
    if (found > 0 && (view.verticalScrollBar()->maximum() == 0 || !view.indexAt(QPoint(1, 1)).isValid()))
        state.SkipWithError("the result list shows no rows");
    state.counters["found"] = double(found);
    state.counters["songs"] = double(shown->allCount());
}

// The window's command: duplicates found over every song, the window built,
// shown and its first rows painted.
void duplicatesShown(benchmark::State &state, const bench::SongScale &scale)
{
    auto catalogue = std::make_shared<Catalogue>(*bench::loadCatalogue(scale.folder));
    const std::size_t songs = catalogue->allCount();
    catalogue->beginCollection(CollectionKind::Playlist, QStringLiteral("Copie"), true, 1);
    for (std::size_t song = 0; song < songs; song += 10) {
        // A copy first: appending may move the block the path lies in.
        const std::string path(catalogue->pathBytes(song));
        catalogue->appendSong(path.data(), path.size());
    }
    FakeDialogs dialogs;
    FakeShell shell;
    FakeFileSystem fs;
    FakeDriveTable drives;
    const PathMapping mapping(drives);
    SystemHostFiles files;
    Archive archive(ArchivePaths(scale.folder), files);
    const Services services{dialogs, shell, fs, drives, mapping, archive, nullptr};

    std::size_t rows = 0;
    for (auto _ : state) {
        DuplicatesWindow window(services, catalogue, true, {});
        window.show();
        QApplication::processEvents();
        window.table->viewport()->repaint();
        rows = std::size_t(window.table->model()->rowCount());
    }
    if (rows == 0)
        state.SkipWithError("the duplicates window shows no rows");
    state.counters["rows"] = double(rows);
    state.counters["songs"] = double(catalogue->allCount());
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    const QString dataDir = bench::dataDirFromArguments(argc, argv);
    QApplication app(argc, argv);
    for (const bench::SongScale &scale : bench::songScales(dataDir))
        benchmark::RegisterBenchmark(("SearchMp3Shown/" + scale.name).c_str(), searchAndShow, scale)
            ->Unit(benchmark::kMillisecond);
    for (const bench::SongScale &scale : bench::songScales(dataDir))
        benchmark::RegisterBenchmark(("DuplicatesShown/" + scale.name).c_str(), duplicatesShown, scale)
            ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
