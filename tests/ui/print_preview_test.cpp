// The pages a song list prints to and the print preview that shows them while
// the later ones are still being laid out.

#include "platform/fake/FakeDialogs.h"
#include "ui/PrintLayout.h"
#include "ui/PrintPreview.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPaintEngine>
#include <QPainter>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using printing::PrintLayout;
using printing::PrintPreviewDialog;

// Songs made up in memory: every seventh with a path long enough to wrap
// over several lines, one title with a tab and a line end.
class Songs {
public:
    // Everything is computed from the index, so two Songs of the same count hold the same texts
    // and a test can work out what any row must print.
    explicit Songs(std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i) {
            // The integer division gives a run of a hundred songs one title: 0 to 99 are "Raccolta
            // 0" apart from song 3, 100 to 199 "Raccolta 1".
            titles_.push_back(i == 3 ? "Tab\there\r\nriga" : "Raccolta " + std::to_string(i / 100));
            std::string path = "D:\\Artista " + std::to_string(i % 37) + "\\Album\\" + std::to_string(i) + " - Canzone";
            // Songs 0, 7, 14 and so on get the long path. Its 120 x's have no blank between them,
            // so the wrapping has to cope with a very long word as well as with ordinary blanks.
            if (i % 7 == 0)
                path += std::string(" molto lunga, con un nome che non sta in una riga sola") + std::string(120, 'x');
            paths_.push_back(path + ".mp3");
        }
    }

    // The rows are fetched through a callback that holds this object's address, not a copy of the
    // songs. The Songs must outlive each layout or dialog given its rows, which is why the tests
    // declare it first.
    listcommands::SongRows rows() const
    {
        return {paths_.size(), [this](std::size_t i) { return exporting::Row{"CD", titles_[i], paths_[i]}; }};
    }
    std::size_t count() const { return paths_.size(); }
    QString path(std::size_t i) const { return QString::fromStdString(paths_[i]); }

private:
    std::vector<std::string> titles_, paths_;
};

// The summary is made from the number passed in, not from the rows, so callers pass the same count
// as the Songs they print.
exporting::Listing listingOf(std::size_t songs)
{
    exporting::Listing listing;
    listing.heading = QStringLiteral("CD 1: Rock uno");
    listing.summary = exporting::songCount(songs);
    return listing;
}

// The sheet is set before the geometry is read from the printer, so the result does not depend on
// the default paper of the machine running the tests.
printing::PageGeometry a4()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    return printing::geometryOf(printer);
}

// A paint device that keeps the texts painted on it, in their order.
class TextRecorder : public QPaintDevice {
public:
    QStringList texts;

    // QPaintDevice declares this const yet wants a pointer to a changeable engine, hence the
    // mutable member below.
    QPaintEngine *paintEngine() const override { return &engine_; }

protected:
    // QPainter asks the device for its size and resolution through here. 20000 dots at 1200 per
    // inch are about 16.7 inches each way, more than the 8.27 by 11.69 of an A4 sheet.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return 20000;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 1200;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Qt reads this metric as the ratio multiplied by a fixed scale, so a ratio of 1 is
            // the scale itself. The default of 0 below would be read as a ratio of zero.
            return int(devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        explicit Engine(TextRecorder &device)
            : device_(device)
        {
        }
        // A painter becomes active only if its engine's begin succeeds; with false, nothing would
        // be painted and no text recorded.
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawPath(const QPainterPath &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        // The one drawing call that leaves a trace. Each piece of text arrives as its own item, so
        // a wrapped cell gives several entries in the list, one after the other, while rules and
        // shapes go to the empty overrides above.
        void drawTextItem(const QPointF &, const QTextItem &item) override { device_.texts.append(item.text()); }
        Type type() const override { return User; }

    private:
        TextRecorder &device_;
    };
    mutable Engine engine_{*this};
};

// Pages are counted from 0 here, while the foot printed on them counts from 1. The painter is
// ended before the list is read, so everything it had to draw has reached the recorder.
QStringList pageTexts(const PrintLayout &layout, int page)
{
    TextRecorder recorder;
    QPainter painter(&recorder);
    layout.paint(painter, page);
    painter.end();
    return recorder.texts;
}

// A text without its blanks: a wrapped line loses the blank it broke at.
QString squeezed(QString text)
{
    // Only the plain blank goes; tabs and line ends stay. Both sides of a comparison must be
    // squeezed, or the blanks inside an expected path would make it differ.
    return text.remove(u' ');
}

std::vector<QStringList> allPageTexts(const PrintLayout &layout)
{
    std::vector<QStringList> pages;
    for (int page = 0; page < layout.pageCount(); ++page)
        pages.push_back(pageTexts(layout, page));
    return pages;
}

// The preview and the print lay the list out a few rows at a time; the
// pages must be those of the list laid out at once.
TEST(PrintLayout, LaidOutInStepsItGivesThePagesOfTheWholeListAtOnce)
{
    // At seven rows a call, 71 calls place 497 of the 500 rows and the 72nd finishes. The check
    // for more than 50 unfinished calls fails if layOut ignores its limit and places everything at
    // once, which would make the comparison prove nothing.
    const Songs songs(500);
    PrintLayout whole(songs.rows(), listingOf(songs.count()), a4());
    ASSERT_TRUE(whole.layOut(songs.count()));
    PrintLayout steps(songs.rows(), listingOf(songs.count()), a4());
    int steps_taken = 0;
    while (!steps.layOut(7))
        ++steps_taken;
    EXPECT_GT(steps_taken, 50);
    // The page counts must agree before the loop, since it asks both layouts for the same page
    // numbers.
    ASSERT_EQ(steps.pageCount(), whole.pageCount());
    EXPECT_GT(whole.pageCount(), 10);
    for (int page = 0; page < whole.pageCount(); ++page) {
        EXPECT_EQ(steps.page(page).firstRow, whole.page(page).firstRow) << page;
        EXPECT_EQ(steps.page(page).endRow, whole.page(page).endRow) << page;
    }
    // Equal row ranges could still hide different positions in the order of painting, so the texts
    // of the pages are compared too.
    EXPECT_EQ(allPageTexts(steps), allPageTexts(whole));
}

// Page 1 opens with the heading; every page with the table's captions and
// the row after the last of the page before; the last line, "N canzoni",
// after the last row; "Pagina N" at every foot. Long texts wrap whole.
TEST(PrintLayout, PagesHoldTheHeadingEveryRowOnceInOrderAndTheSummaryAtTheEnd)
{
    const Songs songs(300);
    PrintLayout layout(songs.rows(), listingOf(songs.count()), a4());
    ASSERT_TRUE(layout.layOut(songs.count()));
    ASSERT_GT(layout.pageCount(), 2);
    const QStringList captions{QStringLiteral("Posizione"), QStringLiteral("Titolo"), QStringLiteral("Canzone")};
    // The row the next page must start with. It moves to each page's endRow, so a row skipped or
    // printed twice between two pages breaks the next comparison.
    std::size_t expected = 0;
    for (int page = 0; page < layout.pageCount(); ++page) {
        const PrintLayout::Page &p = layout.page(page);
        EXPECT_EQ(p.firstRow, expected) << page;
        EXPECT_GT(p.endRow, p.firstRow) << page;
        expected = p.endRow;
        QStringList texts = pageTexts(layout, page);
        // The foot is painted last. Taking it off here, and the heading below, leaves the captions
        // at the front and the rows at the end for the checks that follow.
        EXPECT_EQ(texts.takeLast(), QStringLiteral("Pagina %1").arg(page + 1));
        if (page == 0) {
            EXPECT_EQ(texts.takeFirst(), QStringLiteral("CD 1: Rock uno"));
        }
        EXPECT_EQ(texts.mid(0, 3), captions) << page;
        // The page's first row right under the captions, its last at the end.
        EXPECT_EQ(texts.at(3), QStringLiteral("CD")) << page;
        // endRow is one past the last row of the page, so the last path is at endRow - 1. A page
        // with rows 0 to 39 would have firstRow 0 and endRow 40.
        const QString first = squeezed(songs.path(p.firstRow)), last = squeezed(songs.path(p.endRow - 1));
        // The texts are joined without a separator because a wrapped path is spread over several
        // of them.
        EXPECT_TRUE(squeezed(texts.join(QString())).contains(first)) << page;
        // On the last page the summary stands between the last row and the foot. It has to be
        // taken off before the check that the texts end with the last path.
        if (page + 1 == layout.pageCount()) {
            EXPECT_EQ(texts.takeLast(), QStringLiteral("300 canzoni"));
        }
        EXPECT_TRUE(squeezed(texts.join(QString())).endsWith(last)) << page << " " << qPrintable(texts.last());
    }
    // The pages follow each other without gaps, so ending at the song count means that all the
    // rows were placed.
    EXPECT_EQ(expected, songs.count());
    EXPECT_TRUE(layout.page(layout.pageCount() - 1).summary);

    // A control character shows as the export writes it.
    EXPECT_TRUE(pageTexts(layout, 0).contains(QStringLiteral("Tab\\there\\r\\nriga")));
    // A long path in several lines, none of them wider than its column.
    const QStringList firstPage = pageTexts(layout, 0);
    // Finds the first piece of song 0's path, which is one of the long ones. If the search runs
    // off the end, the assertion prints all the texts of the page.
    qsizetype at = 0;
    while (at < firstPage.size() && !firstPage.at(at).startsWith(QStringLiteral("D:\\Artista 0\\Album\\0 - ")))
        ++at;
    ASSERT_LT(at, firstPage.size()) << qPrintable(firstPage.join(u'|'));
    QString joined;
    // Pieces are added until the one that ends in ".mp3", so end stops one past the last piece and
    // end - at is the number of lines. More than 2 means that the path took at least three.
    qsizetype end = at;
    while (end < firstPage.size() && !joined.endsWith(QStringLiteral(".mp3")))
        joined += firstPage.at(end++);
    EXPECT_GT(end - at, 2);
    EXPECT_EQ(squeezed(joined), squeezed(songs.path(0)));
}

TEST(PrintLayout, AStoppedLayoutEndsWithTheRowsPlacedAndNoSummary)
{
    const Songs songs(300);
    PrintLayout layout(songs.rows(), listingOf(songs.count()), a4());
    // 100 of 300 rows are placed, so the layout is not finished, and pageCount counts just the
    // pages already full. Stopping closes the page in progress, which adds one.
    EXPECT_FALSE(layout.layOut(100));
    const int whole = layout.pageCount();
    layout.stop();
    EXPECT_TRUE(layout.finished());
    EXPECT_TRUE(layout.stopped());
    // After a stop, layOut reports that it is done and places nothing more: rowsPlaced stays at
    // 100 although another 100 were asked for.
    EXPECT_TRUE(layout.layOut(100));
    EXPECT_EQ(layout.rowsPlaced(), 100u);
    ASSERT_EQ(layout.pageCount(), whole + 1); // the page being filled is the last
    const PrintLayout::Page &last = layout.page(layout.pageCount() - 1);
    EXPECT_EQ(last.endRow, 100u);
    EXPECT_FALSE(last.summary);
    EXPECT_FALSE(pageTexts(layout, layout.pageCount() - 1).contains(QStringLiteral("300 canzoni")));
}

TEST(PrintLayout, AnEmptyListIsOnePageWithItsSummary)
{
    const Songs songs(0);
    PrintLayout layout(songs.rows(), listingOf(0), a4());
    // With no rows, the first call already finishes. The page has the heading, the summary and the
    // foot but no captions, since there is no table to head.
    EXPECT_TRUE(layout.layOut(1));
    ASSERT_EQ(layout.pageCount(), 1);
    EXPECT_EQ(pageTexts(layout, 0),
              (QStringList{QStringLiteral("CD 1: Rock uno"), QStringLiteral("0 canzoni"), QStringLiteral("Pagina 1")}));
}

class PrintPreview : public ::testing::Test {
protected:
    // Stands in for the real message boxes. As a fixture member it outlives the preview, which
    // each test creates as a local.
    FakeDialogs dialogs;
};

// Whether the page view, when it first painted, showed a page of a layout
// not yet finished.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(PrintPreviewDialog &dialog)
        : dialog_(dialog)
    {
        // The filter has to be installed before the dialog is shown, or the first paint could pass
        // unseen.
        dialog.view->installEventFilter(this);
    }
    bool painted = false;
    std::size_t rowsPlaced = 0;
    int pages = 0;

protected:
    // A filter runs before the view handles the event, so the numbers are those at the moment the
    // first paint arrives. The painted flag keeps later paints from overwriting them, and
    // returning false lets the view paint as usual.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !painted) {
            painted = true;
            rowsPlaced = dialog_.layout().rowsPlaced();
            pages = dialog_.layout().pageCount();
        }
        return false;
    }

private:
    PrintPreviewDialog &dialog_;
};

// Whether the picture shows text: some dark pixels.
bool showsText(const QImage &image)
{
    // One pixel with a grey value below 60, out of 255, is enough, and the search ends there. A
    // blank page, or one with only light greys, gives false.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 60)
                return true;
    return false;
}

TEST_F(PrintPreview, ShowsPageOneBeforeTheOtherPagesAreLaidOut)
{
    // Large enough that the layout is still running during the checks below; with a short list it
    // could be finished before the first paint.
    const Songs songs(100000);
    PrintPreviewDialog dialog(dialogs, songs.rows(), listingOf(songs.count()));
    FirstPaint first(dialog);
    dialog.show();
    // qWaitFor keeps handling events while it waits, so the window can paint and the layout can go
    // on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.painted; }));
    EXPECT_GE(first.pages, 1);
    EXPECT_LT(first.rowsPlaced, songs.count());
    EXPECT_TRUE(showsText(dialog.view->grab().toImage()));
    EXPECT_FALSE(dialog.layout().finished());
    EXPECT_TRUE(dialog.progress->isVisible());
    EXPECT_TRUE(dialog.stopButton->isVisible());
    EXPECT_EQ(dialog.stopButton->text(), QStringLiteral("Annulla"));
    EXPECT_FALSE(dialog.printButton->isEnabled());
    EXPECT_TRUE(dialog.pageCountLabel->text().endsWith(QStringLiteral(" ...")));
    EXPECT_TRUE(dialog.progressLabel->text().startsWith(QStringLiteral("Impaginazione: ")));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Anteprima di stampa"));

    // The layout goes on while the window answers.
    const std::size_t before = dialog.layout().rowsPlaced();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.layout().rowsPlaced() > before; }));
}

TEST_F(PrintPreview, AnnullaStopsTheLayoutAndTheStoppedPagesPrint)
{
    const Songs songs(100000);
    PrintPreviewDialog dialog(dialogs, songs.rows(), listingOf(songs.count()));
    dialog.show();
    // Lets the event loop run so that the layout gets under way. The assertion after it makes sure
    // that there is still something to stop.
    QTest::qWait(50);
    ASSERT_FALSE(dialog.layout().finished());
    QTest::mouseClick(dialog.stopButton, Qt::LeftButton);
    // Read after the click, then compared after another 100 ms of events: a layout still scheduled
    // would have placed more rows by then.
    const std::size_t placed = dialog.layout().rowsPlaced();
    QTest::qWait(100);
    EXPECT_EQ(dialog.layout().rowsPlaced(), placed);
    EXPECT_TRUE(dialog.layout().stopped());
    EXPECT_FALSE(dialog.progress->isVisible());
    EXPECT_FALSE(dialog.stopButton->isVisible());
    EXPECT_TRUE(dialog.printButton->isEnabled());
    // The trailing " ..." of a running layout is gone, since the number of pages is now final.
    EXPECT_EQ(dialog.pageCountLabel->text(), QStringLiteral("di %1").arg(dialog.layout().pageCount()));
    EXPECT_EQ(dialog.progressLabel->text(),
              QStringLiteral("Impaginazione interrotta: %1 canzoni su 100000 in %2 pagine.")
                  .arg(placed)
                  .arg(dialog.layout().pageCount()));
}

TEST_F(PrintPreview, PagesTurnByTheKeysAndTheButtons)
{
    const Songs songs(400);
    PrintPreviewDialog dialog(dialogs, songs.rows(), listingOf(songs.count()));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.layout().finished(); }));
    const int pages = dialog.layout().pageCount();
    // The steps below need at least four pages, so that page 3 is neither the last page nor the
    // one before it reached with the button.
    ASSERT_GT(pages, 3);
    EXPECT_EQ(dialog.pageCountLabel->text(), QStringLiteral("di %1").arg(pages));
    EXPECT_EQ(dialog.progressLabel->text(), QStringLiteral("400 canzoni in %1 pagine.").arg(pages));
    EXPECT_FALSE(dialog.previousButton->isEnabled());
    QTest::keyClick(dialog.view, Qt::Key_PageDown);
    // The view counts pages from 0 and the box from 1: after one Page Down they show 1 and 2.
    // Setting the box to 3 further down gives view page 2 in the same way.
    EXPECT_EQ(dialog.view->page(), 1);
    EXPECT_EQ(dialog.pageBox->value(), 2);
    QTest::keyClick(dialog.view, Qt::Key_End);
    EXPECT_EQ(dialog.view->page(), pages - 1);
    EXPECT_FALSE(dialog.nextButton->isEnabled());
    // Page Down on the last page leaves the view where it is instead of running past the end.
    QTest::keyClick(dialog.view, Qt::Key_PageDown);
    EXPECT_EQ(dialog.view->page(), pages - 1);
    dialog.previousButton->click();
    EXPECT_EQ(dialog.view->page(), pages - 2);
    dialog.pageBox->setValue(3);
    EXPECT_EQ(dialog.view->page(), 2);
    QTest::keyClick(dialog.view, Qt::Key_Home);
    EXPECT_EQ(dialog.pageBox->value(), 1);
}

// A file that cannot be opened gives -1, which no page count can equal, so the comparison in the
// test fails.
int pdfPages(const QString &file)
{
    QFile pdf(file);
    if (!pdf.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = pdf.readAll();
    // The character after "/Page" is part of each pattern so that "/Type /Pages", the node of the
    // page tree, is not counted as a page.
    return int(bytes.count("/Type /Page\n") + bytes.count("/Type /Page ") + bytes.count("/Type /Page/")
               + bytes.count("/Type /Page>"));
}

// Printed to a PDF, the pages are the preview's; on another sheet they are
// laid out again for it, page range and all.
TEST_F(PrintPreview, PrintsThePagesTheLayoutGivesOnTheSheetChosen)
{
    const Songs songs(250);
    PrintPreviewDialog dialog(dialogs, songs.rows(), listingOf(songs.count()));
    // Lays out the list by a direct call; the dialog is never shown in this test, so nothing
    // depends on timing or events.
    dialog.layOutMore(60000);
    ASSERT_TRUE(dialog.layout().finished());
    QTemporaryDir folder;
    QPrinter printer(QPrinter::HighResolution);
    // A name ending in .pdf makes QPrinter write a PDF file. The layout is then copied from the
    // dialog's own printer, so that the sheet matches the preview.
    printer.setOutputFileName(folder.filePath(QStringLiteral("a4.pdf")));
    printer.setPageLayout(dialog.printer().pageLayout());
    ASSERT_TRUE(dialog.printTo(printer));
    EXPECT_EQ(pdfPages(printer.outputFileName()), dialog.layout().pageCount());

    QPrinter wide(QPrinter::HighResolution);
    wide.setOutputFileName(folder.filePath(QStringLiteral("wide.pdf")));
    wide.setPageSize(QPageSize(QPageSize::A4));
    wide.setPageOrientation(QPageLayout::Landscape);
    PrintLayout expected(songs.rows(), listingOf(songs.count()), printing::geometryOf(wide));
    expected.layOut(songs.count());
    // If landscape gave the same number of pages, the comparison below could not tell a new layout
    // from the preview's.
    ASSERT_NE(expected.pageCount(), dialog.layout().pageCount());
    ASSERT_TRUE(dialog.printTo(wide));
    EXPECT_EQ(pdfPages(wide.outputFileName()), expected.pageCount());

    wide.setOutputFileName(folder.filePath(QStringLiteral("two.pdf")));
    wide.setPrintRange(QPrinter::PageRange);
    // The range includes both ends, so 2 to 3 is two pages.
    wide.setFromTo(2, 3);
    ASSERT_TRUE(dialog.printTo(wide));
    EXPECT_EQ(pdfPages(wide.outputFileName()), 2);
    EXPECT_TRUE(dialogs.errors().isEmpty());
}

// The file a print to PDF proposes takes no character a file system refuses.
TEST_F(PrintPreview, ThePdfProposedIsNamedAfterTheListInTheUsersFolder)
{
    // The colon and the blank after it become " - ", and the rest of the heading stays as it is.
    const QString file = printing::pdfFileFor(QStringLiteral("CD 1: Rock uno"));
    EXPECT_EQ(QFileInfo(file).fileName(), QStringLiteral("CD 1 - Rock uno.pdf"));
    EXPECT_TRUE(QFileInfo(file).dir().exists());
    EXPECT_TRUE(file.startsWith(QDir::homePath())) << qPrintable(file);

    const Songs songs(3);
    PrintPreviewDialog dialog(dialogs, songs.rows(), listingOf(songs.count()));
    EXPECT_EQ(dialog.printer().docName(), QStringLiteral("CD 1 - Rock uno"));
    // The default output format depends on the printers of the machine, so the file name is
    // checked only where it is PDF.
    if (dialog.printer().outputFormat() == QPrinter::PdfFormat) {
        EXPECT_EQ(dialog.printer().outputFileName(), file);
    }
}

} // namespace
