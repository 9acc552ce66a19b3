// The search as the user types, in the main window over an archive: a word
// typed letter by letter into the search text with "Cerca mentre scrivi" on,
// each keystroke timed to its count shown and its rows painted; then the
// same texts searched by "Cerca", one after the other, as the reference.
// Between keystrokes the window's event loop waits as it does for the user;
// a timer ticking every 10 ms on the window's thread tells the longest time
// the window did not answer.
//
//   bench_typing ARCHIVE_DIR WORD [ROUNDS]
//
// Prints, for "typing" and "cerca", each keystroke's milliseconds, then one
// line: "typing|cerca MEDIAN MAX STALL FIRST" (milliseconds over every
// keystroke of every round; FIRST: the median to the first rows painted).

#include "catalogue/SearchResultsModel.h"
#include "store/ArchivePaths.h"
#include "ui/Program.h"
#include "ui/TypingSearch.h"
#include "ui/frmMainUnit.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Times {
    std::vector<double> keystroke, firstRows;
    double stall = 0;

    static double median(std::vector<double> values)
    {
        if (values.empty())
            return 0;
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    }
    void print(const char *name) const
    {
        std::printf("%s %.1f %.1f %.1f %.1f\n", name, median(keystroke),
                    keystroke.empty() ? 0.0 : *std::max_element(keystroke.begin(), keystroke.end()), stall,
                    median(firstRows));
    }
};

// The longest time between two ticks of a 10 ms timer, beyond its 10 ms.
class StallWatch {
public:
    StallWatch()
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            longest_ = std::max(longest_, double(clock_.nsecsElapsed()) / 1e6 - 10);
            clock_.restart();
        });
    }
    void start()
    {
        longest_ = 0;
        clock_.start();
        timer_.start();
    }
    double stop()
    {
        timer_.stop();
        return longest_;
    }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    double longest_ = 0;
};

double ms(const QElapsedTimer &clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

// The user's next key comes a little later: the window's events meanwhile.
void waitForTheNextKey()
{
    QElapsedTimer pause;
    pause.start();
    while (pause.elapsed() < 30)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 30);
}

void typeWord(TfrmMain &window, const QString &word, Times &times, StallWatch &watch)
{
    window.searchAsYouType->setChecked(false);
    window.txtSearch->clear();
    window.searchAsYouType->setChecked(true);
    watch.start();
    std::printf("typing");
    for (qsizetype length = 1; length <= word.size(); ++length) {
        QElapsedTimer clock;
        clock.start();
        // The list holds the rows of the text before until this one's come.
        bool fresh = false;
        const QMetaObject::Connection reset =
            QObject::connect(window.results, &QAbstractItemModel::modelReset, [&fresh] { fresh = true; });
        window.txtSearch->setText(word.left(length));
        bool painted = false;
        while (window.typingSearch().busy()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            if (!painted && fresh && window.results->rowCount() > 0) {
                window.lista->viewport()->repaint();
                times.firstRows.push_back(ms(clock));
                painted = true;
            }
        }
        QObject::disconnect(reset);
        window.lista->viewport()->repaint();
        if (!painted)
            times.firstRows.push_back(ms(clock));
        times.keystroke.push_back(ms(clock));
        std::printf(" %.1f", times.keystroke.back());
        waitForTheNextKey();
    }
    times.stall = std::max(times.stall, watch.stop());
    std::printf("\n");
}

void searchEachPrefix(TfrmMain &window, const QString &word, Times &times, StallWatch &watch)
{
    window.searchAsYouType->setChecked(false);
    watch.start();
    std::printf("cerca");
    for (qsizetype length = 1; length <= word.size(); ++length) {
        QElapsedTimer clock;
        clock.start();
        window.txtSearch->setText(word.left(length));
        window.Button5Click();
        window.lista->viewport()->repaint();
        times.keystroke.push_back(ms(clock));
        times.firstRows.push_back(times.keystroke.back());
        std::printf(" %.1f", times.keystroke.back());
        waitForTheNextKey();
    }
    times.stall = std::max(times.stall, watch.stop());
    std::printf("\n");
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fputs("Uso: bench_typing CARTELLA_ARCHIVIO PAROLA [GIRI]\n", stderr);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString word = QString::fromLocal8Bit(argv[2]);
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    return runProgram(app, ArchivePaths(QString::fromLocal8Bit(argv[1])), [&](TfrmMain &window) {
        QTimer::singleShot(0, &window, [&window, &word, rounds] {
            Times typing, cerca;
            StallWatch watch;
            for (int round = 0; round < rounds; ++round) {
                typeWord(window, word, typing, watch);
                searchEachPrefix(window, word, cerca, watch);
            }
            typing.print("typing");
            cerca.print("cerca");
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    });
}
