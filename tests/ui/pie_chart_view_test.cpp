// The pie chart at any number of slices and any size: every slice in the
// legend, which scrolls; the marks inside the chart, clear of one another, of
// the pie and of the legend; the order a chart asks for.

#include "stats/ChartData.h"
#include "ui/ChartPalette.h"
#include "ui/PieChartView.h"

#include <QApplication>
#include <QListView>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

using ::testing::ElementsAre;

// `count` slices whose values follow `valueOf(i)`, labelled "Voce i".
stats::ChartData chartOf(int count, const std::function<double(int)> &valueOf)
{
    stats::ChartData chart;
    chart.title = QStringLiteral("Percentuale titoli per genere.");
    for (int i = 0; i < count; ++i)
        chart.slices.append({QStringLiteral("Voce %1").arg(i + 1), valueOf(i)});
    return chart;
}

// Slices of falling size, as a long tail of genres or collections has them.
stats::ChartData tail(int count)
{
    return chartOf(count, [](int i) { return 100.0 / (i + 1); });
}

// The twenty largest artists of 500 and the rest together: "Altri" 96%.
stats::ChartData artists()
{
    stats::ChartData chart = chartOf(20, [](int i) { return 0.3 - i * 0.01; });
    chart.title = QStringLiteral("Percentuale titoli per artista (i 20 con più titoli).");
    chart.slices.append(stats::slice(QStringLiteral("Altri"), 9610, 10000));
    return chart;
}

class PieChartViewTest : public ::testing::Test {
protected:
    // The chart at the statistics window's size, shown.
    PieChartView &shown(const stats::ChartData &data, QSize size = QSize(388, 322))
    {
        view.resize(size);
        view.draw(data);
        view.show();
        QApplication::processEvents();
        return view;
    }

    bool rowOnShow(int row) const
    {
        const QListView &legend = *view.legend();
        return legend.viewport()->rect().contains(legend.visualRect(legend.model()->index(row, 0)));
    }

    PieChartView view;
};

TEST_F(PieChartViewTest, TheLegendListsEverySliceAndAltri)
{
    for (const stats::ChartData &data : {tail(300), tail(2000), artists()}) {
        shown(data);
        const QStringList labels = view.legendLabels();
        ASSERT_EQ(labels.size(), data.slices.size());
        for (const stats::ChartSlice &slice : data.slices)
            EXPECT_TRUE(labels.contains(slice.label)) << qPrintable(slice.label);
        EXPECT_EQ(view.legend()->model()->rowCount(), data.slices.size());
    }
    // "Altri", the largest, is the last row, pulled out, its mark the first placed.
    shown(artists());
    EXPECT_EQ(view.legendLabels().last(), QStringLiteral("Altri [96.10% - 9610]"));
    EXPECT_TRUE(view.slices().last().pulledOut);
    ASSERT_FALSE(view.marksShown().isEmpty());
    EXPECT_EQ(view.marksShown().first(), QStringLiteral("96.1"));
}

TEST_F(PieChartViewTest, TheLegendScrollsToItsLastRowByKeysScrollBarAndWheel)
{
    shown(tail(300));
    QListView &legend = *view.legend();
    QScrollBar &bar = *legend.verticalScrollBar();
    ASSERT_TRUE(legend.isVisible());
    EXPECT_TRUE(bar.isVisible());
    EXPECT_GT(bar.maximum(), 0);
    EXPECT_TRUE(rowOnShow(0));
    EXPECT_FALSE(rowOnShow(299));

    // The keys, once the legend has the focus.
    legend.setFocus();
    QTest::keyClick(&legend, Qt::Key_End);
    EXPECT_TRUE(rowOnShow(299));
    EXPECT_EQ(bar.value(), bar.maximum());
    QTest::keyClick(&legend, Qt::Key_Home);
    EXPECT_TRUE(rowOnShow(0));

    // The scroll bar, dragged to its end.
    bar.setValue(bar.maximum());
    EXPECT_TRUE(rowOnShow(299));
    bar.setValue(0);

    // The wheel over the pie.
    const QPointF over(view.width() / 2.0, view.height() / 3.0);
    QWheelEvent down(over, view.mapToGlobal(over), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(&view, &down);
    EXPECT_GT(bar.value(), 0);
}

// Up to eight slices, with labels as the four charts have them, all on
// show at the window's size: as many columns as fit, no scroll bar.
TEST_F(PieChartViewTest, AFewSlicesNeedNoScrollBar)
{
    for (int count = 1; count <= 8; ++count) {
        stats::ChartData data;
        for (int i = 0; i < count; ++i)
            data.slices.append(stats::slice(QStringLiteral(".ex%1").arg(i), i + 1, count * (count + 1) / 2));
        shown(data);
        EXPECT_FALSE(view.legend()->verticalScrollBar()->isVisible()) << count << " slices";
        for (int row = 0; row < count; ++row)
            EXPECT_TRUE(rowOnShow(row)) << count << " slices, row " << row;
    }
}

TEST_F(PieChartViewTest, NeighbouringSlicesTakeColoursToldApart)
{
    for (const int count : {2, 3, 21, 300, 1800}) {
        shown(tail(count));
        const QList<PieChartView::Slice> &slices = view.slices();
        for (qsizetype i = 0; i < slices.size(); ++i) {
            const QColor &next = slices[(i + 1) % slices.size()].colour;
            ASSERT_GE(chartpalette::colourDistance(slices[i].colour, next), chartpalette::kLeastNeighbourDistance)
                << count << " slices, slice " << i;
        }
    }
}

// Every mark inside the chart, between its title and its legend, outside the
// pie and clear of every other mark, at sizes from a corner of a small screen
// to a maximised window.
TEST_F(PieChartViewTest, MarksNeitherOverlapNorLeaveTheChart)
{
    const QSize sizes[] = {{388, 322}, {756, 547}, {1400, 900}, {200, 160}, {160, 320}, {420, 120}, {90, 70}};
    const int counts[] = {1, 2, 3, 7, 21, 300, 2000};
    for (const QSize size : sizes) {
        for (const int count : counts) {
            shown(count == 21 ? artists() : tail(count), size);
            const QList<QRectF> boxes = view.markBoxes();
            ASSERT_EQ(boxes.size(), view.marksShown().size());
            const QRectF inside = QRectF(view.rect());
            const double legendTop = view.legend()->geometry().top();
            QFont bold = view.font();
            bold.setBold(true);
            const double titleBottom = 4 + QFontMetricsF(bold).height();
            for (qsizetype i = 0; i < boxes.size(); ++i) {
                SCOPED_TRACE(QStringLiteral("%1x%2, %3 slices, mark %4 \"%5\"")
                                 .arg(size.width())
                                 .arg(size.height())
                                 .arg(count)
                                 .arg(i)
                                 .arg(view.marksShown()[i])
                                 .toStdString());
                EXPECT_TRUE(inside.contains(boxes[i]));
                EXPECT_LE(boxes[i].bottom(), legendTop);
                EXPECT_GE(boxes[i].top(), titleBottom);
                for (qsizetype j = 0; j < i; ++j)
                    EXPECT_FALSE(boxes[i].intersects(boxes[j])) << "covers mark " << j;
            }
            // Room for a pie: its largest slice's mark shows.
            if (size.width() >= 200 && size.height() >= 160) {
                ASSERT_FALSE(boxes.isEmpty());
                const PieChartView::Slice *largest = nullptr;
                for (const PieChartView::Slice &s : view.slices())
                    largest = s.pulledOut ? &s : largest;
                EXPECT_EQ(view.marksShown().first(), stats::markText(largest->value));
            }
        }
    }
}

// No mark is painted over the pie: the pixels under every mark's box are
// the chart's white and the marks' black, never a slice's colour.
TEST_F(PieChartViewTest, MarksLieOutsideThePie)
{
    for (const stats::ChartData &data : {tail(7), tail(300), artists()}) {
        shown(data);
        const QImage picture = view.grab().toImage();
        const QList<QRectF> boxes = view.markBoxes();
        ASSERT_FALSE(boxes.isEmpty());
        for (const QRectF &box : boxes) {
            const QRect pixels = box.toAlignedRect().adjusted(1, 1, -1, -1);
            for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
                for (int x = pixels.left(); x <= pixels.right(); ++x) {
                    const QColor c = picture.pixelColor(x, y);
                    ASSERT_LT(c.hslSaturationF(), 0.2) << x << "," << y << " " << qPrintable(c.name());
                }
            }
        }
    }
}

// Hundreds of slices thinner than a pixel still show their colours: the pie
// does not blend them into one grey.
TEST_F(PieChartViewTest, ThinSlicesKeepTheirColours)
{
    for (const stats::ChartData &data : {tail(300), chartOf(1800, [](int) { return 1.0; }), chartOf(2000, [](int i) {
                                             return 1.0 + i % 7;
                                         })}) {
        shown(data);
        const QImage picture = view.grab().toImage();
        const QRectF pie = view.pieBox();
        ASSERT_GT(pie.width(), 100);
        int coloured = 0;
        for (int degree = 0; degree < 360; ++degree) {
            const double radians = degree * 3.14159265358979 / 180.0;
            const QPointF at = pie.center() + QPointF(std::sin(radians), -std::cos(radians)) * pie.width() * 0.4;
            coloured += picture.pixelColor(at.toPoint()).hslSaturationF() > 0.3 ? 1 : 0;
        }
        EXPECT_GT(coloured, 300) << data.slices.size() << " slices";
    }
}

TEST_F(PieChartViewTest, AChartThatKeepsItsOrderIsDrawnInThatOrder)
{
    stats::ChartData decades;
    decades.title = QStringLiteral("Percentuale titoli per decennio.");
    decades.keepsOrder = true;
    const double shares[] = {2, 5, 30, 12, 40, 11};
    for (int i = 0; i < 6; ++i)
        decades.slices.append({QStringLiteral("%1-%2").arg(1950 + 10 * i).arg(1959 + 10 * i), shares[i]});
    shown(decades);
    EXPECT_THAT(view.legendLabels(),
                ElementsAre("1950-1959", "1960-1969", "1970-1979", "1980-1989", "1990-1999", "2000-2009"));
    QStringList drawn;
    for (const PieChartView::Slice &s : view.slices())
        drawn << s.label;
    EXPECT_EQ(drawn, view.legendLabels());
    // The largest is pulled out wherever it lies.
    EXPECT_TRUE(view.slices()[4].pulledOut);
    EXPECT_EQ(std::count_if(view.slices().begin(), view.slices().end(),
                            [](const PieChartView::Slice &s) { return s.pulledOut; }),
              1);

    // Without it, from the smallest to the largest.
    decades.keepsOrder = false;
    shown(decades);
    EXPECT_THAT(view.legendLabels(),
                ElementsAre("1950-1959", "1960-1969", "2000-2009", "1980-1989", "1970-1979", "1990-1999"));
}

} // namespace
