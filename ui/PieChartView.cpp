#include "ui/PieChartView.h"

#include <QChart>
#include <QEvent>
#include <QLegend>
#include <QLegendMarker>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kPieSize = 0.6;          // of the smaller side of the plot area
constexpr double kPieHeight = 0.42;       // the pie's centre, from the top of the plot area
constexpr double kPulledOut = 0.25;       // of the radius, for the largest slice
constexpr double kArmLength = 5;          // pixels of dotted line to a mark
constexpr double kMarkGap = 2;            // pixels between the line's end and the text

// The point at `distance` from `center` in the direction of `degrees`,
// measured clockwise from twelve o'clock as the pie measures its angles.
QPointF along(QPointF center, double degrees, double distance)
{
    const double radians = degrees * std::numbers::pi / 180.0;
    return center + QPointF(std::sin(radians) * distance, -std::cos(radians) * distance);
}

} // namespace

PieChartView::PieChartView(QWidget *parent)
    : QChartView(parent)
    , series_(new QPieSeries)
{
    auto *pie = new QChart;
    pie->addSeries(series_);
    pie->setAnimationOptions(QChart::NoAnimation);
    pie->setBackgroundRoundness(0);
    pie->setBackgroundPen(Qt::NoPen);
    pie->setMargins(QMargins(4, 4, 4, 4));
    // The legend lies over the plot area below the pie, taking none of the
    // pie's room; its rows wrap, and it scrolls when they do not fit.
    QLegend *legend = pie->legend();
    legend->detachFromChart();
    legend->setAlignment(Qt::AlignTop);
    legend->setBackgroundVisible(false);
    legend->setShowToolTips(true);
    series_->setPieSize(kPieSize);
    series_->setVerticalPosition(kPieHeight);
    connect(pie, &QChart::plotAreaChanged, this, [this] { placeLegend(); });
    setChart(pie);
    setRenderHint(QPainter::Antialiasing);
    setFrameShape(QFrame::NoFrame);
    useWidgetFont();
}

// The chart's texts in the window's font, the title in bold.
void PieChartView::useWidgetFont()
{
    QFont titleFont = font();
    titleFont.setBold(true);
    chart()->setTitleFont(titleFont);
    chart()->legend()->setFont(font());
    placeLegend();
}

void PieChartView::changeEvent(QEvent *event)
{
    QChartView::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        useWidgetFont();
}

void PieChartView::clear(const QString &title)
{
    series_->clear();
    chart()->setTitle(title);
    viewport()->update();
}

void PieChartView::draw(const stats::ChartData &data)
{
    clear(data.title);
    QList<stats::ChartSlice> ordered = data.slices;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const stats::ChartSlice &a, const stats::ChartSlice &b) { return a.value < b.value; });
    QList<QPieSlice *> slices;
    slices.reserve(ordered.size());
    for (const stats::ChartSlice &s : ordered) {
        // The slice's own label stays hidden: it is the legend's row, and
        // the mark beside the slice is drawn here.
        auto *slice = new QPieSlice(s.label, s.value);
        slice->setExplodeDistanceFactor(kPulledOut);
        slices.append(slice);
    }
    if (!slices.isEmpty())
        slices.last()->setExploded(true);
    series_->append(slices);
}

// Below the pie and its marks, to the bottom of the chart.
void PieChartView::placeLegend()
{
    const QRectF plot = chart()->plotArea();
    const double radius = std::min(plot.width(), plot.height()) / 2 * series_->pieSize();
    const double pieBottom = plot.top() + plot.height() * series_->verticalPosition() + radius * (1 + kPulledOut);
    const double top = pieBottom + QFontMetricsF(font()).height() / 2;
    const QRectF area = chart()->rect().adjusted(4, 0, -4, -4);
    chart()->legend()->setGeometry(QRectF(area.left(), top, area.width(), std::max(0.0, area.bottom() - top)));
    chart()->legend()->update();
}

QString PieChartView::title() const
{
    return chart()->title();
}

QStringList PieChartView::legendLabels() const
{
    QStringList labels;
    for (const QLegendMarker *marker : chart()->legend()->markers(series_))
        labels.append(marker->label());
    return labels;
}

QStringList PieChartView::marksShown() const
{
    QStringList texts;
    for (const Mark &mark : layoutMarks())
        texts.append(mark.text);
    return texts;
}

// One mark per slice, at the middle of its arc: a dotted line outward from
// the edge, then the value. A mark that would cover one already placed is
// left out (a thin slice among hundreds), so the marks stay readable.
QList<PieChartView::Mark> PieChartView::layoutMarks() const
{
    QList<Mark> marks;
    const QList<QPieSlice *> slices = series_->slices();
    if (slices.isEmpty())
        return marks;
    const QRectF plot = chart()->mapRectToScene(chart()->plotArea());
    const QPointF center(plot.left() + plot.width() * series_->horizontalPosition(),
                         plot.top() + plot.height() * series_->verticalPosition());
    const double radius = std::min(plot.width(), plot.height()) / 2 * series_->pieSize();
    const QFontMetricsF metrics(font());
    // The largest slices first: they are the ones worth a mark.
    for (auto slice = slices.crbegin(); slice != slices.crend(); ++slice) {
        const double middle = (*slice)->startAngle() + (*slice)->angleSpan() / 2;
        const QPointF sliceCenter =
            (*slice)->isExploded() ? along(center, middle, radius * (*slice)->explodeDistanceFactor()) : center;
        Mark mark;
        mark.arm = QLineF(along(sliceCenter, middle, radius), along(sliceCenter, middle, radius + kArmLength));
        mark.text = stats::markText((*slice)->value());
        const QSizeF size(metrics.horizontalAdvance(mark.text), metrics.height());
        const bool right = std::sin(middle * std::numbers::pi / 180.0) >= 0;
        const QPointF end = mark.arm.p2();
        mark.alignment = (right ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
        const double left = right ? end.x() + kMarkGap : end.x() - kMarkGap - size.width();
        // Beside the line's end; else just above or below it.
        for (const double top : {end.y() - size.height() / 2, end.y() - size.height(), end.y()}) {
            mark.box = QRectF(QPointF(left, top), size);
            const bool covers = std::any_of(marks.cbegin(), marks.cend(),
                                            [&mark](const Mark &other) { return other.box.intersects(mark.box); });
            if (!covers) {
                marks.append(mark);
                break;
            }
        }
    }
    return marks;
}

void PieChartView::drawForeground(QPainter *painter, const QRectF &rect)
{
    QChartView::drawForeground(painter, rect);
    const QList<Mark> marks = layoutMarks();
    if (marks.isEmpty())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setFont(font());
    QPen dotted(palette().color(QPalette::WindowText), 1, Qt::DotLine);
    for (const Mark &mark : marks) {
        painter->setPen(dotted);
        painter->drawLine(mark.arm);
        painter->setPen(palette().color(QPalette::WindowText));
        painter->drawText(mark.box, int(mark.alignment), mark.text);
    }
    painter->restore();
}
