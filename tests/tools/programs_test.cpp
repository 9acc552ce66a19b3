/*
 * Holds the command line program and the windows to the same answers: both read one temporary
 * archive, and the window's widgets are turned into text in the command's format for comparison.
 * Fixed expected outputs stand beside these comparisons, since two sides sharing one mistake would
 * still agree. Other tests cover exit statuses and archives that are missing or incomplete. The
 * last one starts the graphical program itself and checks where it creates its archive.
 */
#include "platform/PathMapping.h"
#include "platform/SystemDriveTable.h"
#include "platform/fake/FakeDialogs.h"
#include "platform/fake/FakeFileSystem.h"
#include "platform/fake/FakeShell.h"
#include "store/ArchiveSetup.h"
#include "tests/support/TempArchive.h"
#include "ui/PieChartView.h"
#include "ui/frmMainUnit.h"
#include "ui/frmStatisticheUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTableView>
#include <QThread>

#include "tests/tools/CliRun.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// An archive with an auto-scan folder, an excluded CD, a playlist and a
// single song, with accents in both encodings.
void writeArchive(const TempArchive &arch)
{
    // The second file sits in a subfolder and has an upper-case extension, so it is listed only if
    // the scan recurses and ignores case.
    arch.writeFile(QStringLiteral("scan/uno.mp3"), "");
    arch.writeFile(QStringLiteral("scan/sotto/Perché.OGG"), "");
    arch.writeConfig(
        "[ESTENSIONI]\r\nest1=*.mp3\r\nest2=*.ogg\r\n[TITOLI-PLAYLIST]\r\npl1=Estate\r\n"
        "[TITOLI-CD]\r\ncd1=Rock\r\ncd2=Jazz\r\n[TITOLO-FILE]\r\nIsList=1\r\n[ESCLUDI-CD]\r\ncd2=Jazz\r\n"
        "[AUTO-FOLDER]\r\nStartFolderScan=1\r\nStartFolderRecurse=1\r\nFoldtitle=Scaricati\r\nAutofolderpath=Z:"
        + QFile::encodeName(arch.path(QStringLiteral("scan"))).replace('/', '\\') + "\r\n");
    // CD 1 has three lines: a song with a single-byte à, a blank line, and a .wma that no
    // configured extension covers. All three count as songs in the totals below, so removing the
    // blank line would change the expected figures.
    arch.writeData(QStringLiteral("cdfile_1.dat"), "Musica\\Citt\xE0.mp3\r\n\r\nMusica\\due.wma\r\n");
    arch.writeData(QStringLiteral("cdfile_2.dat"), "jazz.mp3\r\n");
    arch.writeData(QStringLiteral("plfile_1.dat"), "C:\\Estate\\sole.MP3\r\n");
    arch.writeData(QStringLiteral("filelist.dat"), "C:\\Varie\\perché.mp3\r\n");
    arch.writeData(QStringLiteral("filetitle.dat"), "Singola\r\n");
}

// What the main window shows for the same search: its rows and its outcome line.
QByteArray windowSearch(const TempArchive &arch, const QString &text, bool all)
{
    // Dialogs, shell and file system are fakes, but the drive table is the real one, so that paths
    // are mapped for this machine.
    FakeDialogs dialogs;
    FakeShell shell;
    FakeFileSystem fs;
    const SystemDriveTable drives;
    const PathMapping mapping(drives);
    TfrmMain window(Services{dialogs, shell, fs, drives, mapping, arch.archive()});
    window.show();
    // The check box is the window's counterpart of --all. It and the text must be set before
    // Button5Click, which runs the search.
    window.cbin->setChecked(all);
    window.txtSearch->setText(text);
    window.Button5Click();
    QByteArray out;
    const auto *model = window.lista->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        // The first three columns are the kind, title and song that the command prints separated
        // by tabs.
        for (int c = 0; c < 3; ++c)
            cells << model->index(r, c).data().toString();
        out += cells.join(QLatin1Char('\t')).toUtf8() + '\n';
    }
    // The outcome label ends the text, as the count line ends the command's output.
    return out + window.nris->text().toUtf8() + '\n';
}

TEST(Cli, AgreesWithTheMainWindow)
{
    TempArchive arch;
    writeArchive(arch);
    // The texts cover plain matches, upper case against lower case, a letter outside ASCII, a lone
    // space and a word with no hits. With both values of all this makes ten comparisons.
    for (const QString &text : {QStringLiteral("mp3"), QStringLiteral("PERCH"), QStringLiteral("é"),
                                QStringLiteral(" "), QStringLiteral("nessuno")}) {
        for (const bool all : {false, true}) {
            QStringList args{QStringLiteral("search")};
            if (all)
                args << QStringLiteral("--all");
            args << arch.root() << text;
            const CliRun run = cli(args);
            // A search that finds nothing, such as "nessuno", also exits 0.
            EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
            EXPECT_EQ(run.out, windowSearch(arch, text, all)) << text.toStdString() << all;
        }
    }
    const CliRun run = cli({QStringLiteral("search"), QStringLiteral("--all"), arch.root(), QStringLiteral("mp3")});
    // Of the 8 lines (2 in the folder, 3 and 1 on the CDs, 1 playlist song, 1 single song) five
    // contain mp3 in either case. The single byte E0 stored for à must come out as UTF-8, C3 A0.
    EXPECT_EQ(run.out,
              "[cartella]\tScaricati\tZ:" + QFile::encodeName(arch.path(QStringLiteral("scan"))).replace('/', '\\')
                  + "\\uno.mp3\n"
                    "CD\tRock\tMusica\\Citt\xC3\xA0.mp3\nCD\tJazz\tjazz.mp3\nPlaylist\tEstate\tC:\\Estate\\sole.MP3\n"
                    "File\tSingola\tC:\\Varie\\perch\xC3\xA9.mp3\nTrovate 5 canzoni su 8\n");
    // The search also scanned the folder and wrote its list, one line for each of the two files.
    EXPECT_EQ(arch.data(QStringLiteral("autfold.dat")).count("\r\n"), 2);
}

TEST(Cli, AFolderWithoutAnArchiveIsRefusedAndLeftAlone)
{
    // A new TempArchive has no config.ini until a test writes one.
    TempArchive arch;
    const CliRun run = cli({QStringLiteral("search"), arch.root(), QStringLiteral("mp3")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.contains("config.ini"));
    // The refusal must come before anything is created, or a mistyped folder would be turned into
    // an empty archive.
    EXPECT_FALSE(arch.exists(QStringLiteral("data")));
    EXPECT_FALSE(arch.exists(QStringLiteral("config.ini")));
    EXPECT_EQ(cli({QStringLiteral("cerca")}).exitCode, 2);
}

TEST(Cli, AListFileThatCannotBeOpenedFails)
{
    TempArchive arch;
    // The CD is titled but its list file is never written. The search must fail with 1 and name
    // the file, not pass over the CD.
    arch.writeConfig("[TITOLI-CD]\r\ncd1=Rock\r\n");
    const CliRun run = cli({QStringLiteral("search"), arch.root(), QStringLiteral("mp3")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.startsWith("Cannot open file ")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("cdfile_1.dat"));
}

TEST(CliStats, PrintsTheStatisticsWindowsTextsInOrder)
{
    TempArchive arch;
    writeArchive(arch);
    // A stale list with one line: were it used as it stands, laut would be 1 and not 2.
    arch.writeData(QStringLiteral("autfold.dat"), "vecchio\r\n");
    const CliRun run = cli({QStringLiteral("stats"), arch.root()});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The 7 songs are 3 on Rock, 1 in the playlist, 1 single and 2 in the folder; excluded Jazz is
    // left out. Four .mp3 of 7 give 57.14% and one .ogg 14.29%. These do not add up to 100,
    // because the .wma and the blank line belong to no configured extension. In the third chart 7
    // of 8 songs are present, 87.50%.
    EXPECT_EQ(run.out,
              "ncanz\t7\nncdcanz\t1 [2]\nnplay\t1\nnfile\t1\nlaut\t2\nmcd\t3.000\nmplay\t1.000\nlblest\t[ 2 ]\n"
              "excluded\t2\tCD\tJazz\t1\nletit\t1\nlesc\t1\n"
              "lest\t*.mp3\t4 canzoni per l' estensione *.mp3\nlest\t*.ogg\t1 canzoni per l' estensione *.ogg\n"
              "chart\tPercentuale titoli per tipo di file.\n"
              "slice\t.mp3 [57.14% - 4]\t57.142857\nslice\t.ogg [14.29% - 1]\t14.285714\n"
              "chart\tDistribuzione titoli tra CD, playlist, cartelle, file.\n"
              "slice\tCD [42.86% - 3]\t42.857143\nslice\tPlaylist [14.29% - 1]\t14.285714\n"
              "slice\tFiles [14.29% - 1]\t14.285714\nslice\tAuto-folder [28.57% - 2]\t28.571429\n"
              "chart\tRapporto canzoni presenti / escluse.\n"
              "slice\tPresenti [87.50% - 7]\t87.500000\nslice\tEscluse [12.50% - 1]\t12.500000\n"
              "chart\tDistribuzione titoli tra CD\nslice\tRock [100.00% - 3]\t100.000000\n"
              "chart\tDistribuzione titoli tra Playlist\nslice\tEstate [100.00% - 1]\t100.000000\n");
    // The auto-scan folder is scanned again, as the window does.
    EXPECT_EQ(arch.data(QStringLiteral("autfold.dat")).count("\r\n"), 2);
}

// What the statistics window shows on the same archive, in the command's form.
QByteArray windowStats(const TempArchive &arch)
{
    FakeDialogs dialogs;
    FakeShell shell;
    FakeFileSystem fs;
    const SystemDriveTable drives;
    const PathMapping mapping(drives);
    TfrmStatistiche w(Services{dialogs, shell, fs, drives, mapping, arch.archive()});
    QStringList lines;
    // Pairs the key the command prints with the label showing the same value, in the command's
    // order. The comparison sorts only slices, so this order matters.
    const std::pair<const char *, QLabel *> labels[] = {
        {"ncanz", w.ncanz}, {"ncdcanz", w.ncdcanz}, {"nplay", w.nplay}, {"nfile", w.nfile},
        {"laut", w.laut},   {"mcd", w.mcd},         {"mplay", w.mplay}, {"lblest", w.lblest},
    };
    for (const auto &[name, label] : labels)
        lines << QLatin1String(name) + QLatin1Char('\t') + label->text();
    const auto *model = w.lista->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells{QStringLiteral("excluded")};
        for (int c = 0; c < 4; ++c)
            cells << model->index(r, c).data().toString();
        lines << cells.join(QLatin1Char('\t'));
    }
    lines << QStringLiteral("letit\t") + w.letit->text() << QStringLiteral("lesc\t") + w.lesc->text();
    for (int i = 0; i < w.cbest->count(); ++i) {
        // The label describes the extension currently chosen, so each entry has to be selected
        // before its text is read.
        w.cbest->setCurrentIndex(i);
        lines << QStringLiteral("lest\t") + w.cbest->currentText() + QLatin1Char('\t') + w.lest->text();
    }
    // The chart shows its slices in ascending order: the command's in the order added.
    const std::pair<QRadioButton *, int> charts[] = {{w.c1, 0}, {w.c2, 0}, {w.c3, 0}, {w.c4, 0}, {w.c4, 1}};
    // The fourth kind appears twice because the support box splits it into two charts, CDs at
    // index 0 and playlists at 1. Both controls are set before sbClick, which draws the chart that
    // is then read.
    for (const auto &[kind, support] : charts) {
        kind->setChecked(true);
        w.cbtt->setCurrentIndex(support);
        w.sbClick();
        lines << QStringLiteral("chart\t") + w.chart->title();
        QStringList slices;
        for (const PieChartView::Slice &slice : w.chart->slices())
            slices << QStringLiteral("slice\t") + slice.label + QLatin1Char('\t')
                    + QString::number(slice.value, 'f', 6);
        lines << slices;
    }
    return lines.join(QLatin1Char('\n')).toUtf8() + '\n';
}

// Makes two outputs comparable when only the order of slices inside a chart differs; lines of
// other kinds keep their places.
QList<QByteArray> sortedChartLines(const QByteArray &out)
{
    // Slices sorted within each chart, so that the orders do not matter.
    QList<QByteArray> lines = out.split('\n');
    // Each pass takes the run of slice lines starting at i. With chart, slice b, slice a, chart,
    // the first run is empty and i moves to 1; the next covers 1 to 3, is sorted, and i becomes 3.
    // A slice cannot move to another chart, since the chart line ends the run.
    for (qsizetype i = 0; i < lines.size();) {
        qsizetype end = i;
        while (end < lines.size() && lines[end].startsWith("slice\t"))
            ++end;
        std::sort(lines.begin() + i, lines.begin() + end);
        // An empty run still has to advance by one, or the loop would stay on the same line
        // forever.
        i = end > i ? end : i + 1;
    }
    return lines;
}

TEST(CliStats, AgreesWithTheStatisticsWindow)
{
    TempArchive arch;
    writeArchive(arch);
    // Excludes the only playlist and also names pl9, which has no title in the archive, so both
    // sides must treat an exclusion without a collection alike.
    arch.writeConfig(arch.config() + "[ESCLUDI-PLAYLIST]\r\npl1=Estate\r\npl9=Nessuna\r\n");
    const CliRun run = cli({QStringLiteral("stats"), arch.root()});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(sortedChartLines(run.out), sortedChartLines(windowStats(arch)));
}

TEST(CliStats, ExitStatusesAsTheSearch)
{
    TempArchive arch;
    EXPECT_EQ(cli({QStringLiteral("stats"), arch.root()}).exitCode, 2);
    EXPECT_FALSE(arch.exists(QStringLiteral("config.ini")));
    // The only CD is excluded, yet its missing list file still makes stats fail, because excluded
    // songs are counted too.
    arch.writeConfig("[TITOLI-CD]\r\ncd1=Uno\r\n[ESCLUDI-CD]\r\ncd1=Uno\r\n");
    EXPECT_EQ(cli({QStringLiteral("stats")}).exitCode, 2);
    EXPECT_EQ(cli({QStringLiteral("stats"), arch.root(), QStringLiteral("altro")}).exitCode, 2);
    const CliRun run = cli({QStringLiteral("stats"), arch.root()});
    EXPECT_EQ(run.exitCode, 1);
    // Nothing may be printed before the failure, so a reader of stdout never takes partial figures
    // for complete ones.
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_EQ(run.err, "Cannot open file " + QFile::encodeName(arch.paths().cdFile(1)) + "\n");
}

// The program alone in an empty folder, started from another working folder,
// makes its archive beside itself.
TEST(Program, MakesItsArchiveBesideItself)
{
    TempArchive place;
    TempArchive elsewhere;
    const QString program = place.path(QStringLiteral("verlindo"));
    // The program is copied so that its own folder differs from both the build folder and the
    // working folder set below.
    ASSERT_TRUE(QFile::copy(QStringLiteral(VERLINDO_APP_PATH), program));
    QProcess process;
    process.setWorkingDirectory(elsewhere.root());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the program run without a display. The second variable turns off
    // leak detection if it is built with AddressSanitizer, and has no effect otherwise.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    process.setProcessEnvironment(env);
    process.start(program, {});
    ASSERT_TRUE(process.waitForStarted());
    // The welcome message then waits for the user: stop the program there.
    QElapsedTimer timer;
    timer.start();
    // The program does not end by itself, so the file is polled every 50 ms until it reaches 214
    // bytes. After 60 seconds the loop gives up without failing, and the comparison below reports
    // what is wrong.
    while (place.config().size() < 214 && timer.elapsed() < 60000)
        QThread::msleep(50);
    process.kill();
    // Waits until the killed process is gone, so that it cannot change the folders while they are
    // checked.
    process.waitForFinished();
    EXPECT_EQ(place.config(), archive::firstRunConfig());
    EXPECT_TRUE(place.exists(QStringLiteral("data")));
    EXPECT_FALSE(elsewhere.exists(QStringLiteral("config.ini")));
    EXPECT_FALSE(elsewhere.exists(QStringLiteral("data")));
}

} // namespace
