#include "ui/PieChartView.h"

#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kPieSize = 0.6;    // the diameter, of the smaller side of the plot area
constexpr double kPieHeight = 0.42; // the pie's centre, from the top of the plot area
constexpr double kPulledOut = 0.25; // of the radius, for the largest slice
constexpr double kArmLength = 5;    // pixels of dotted line to a mark
constexpr double kMarkGap = 2;      // pixels between the line's end and the text
constexpr int kMargin = 4;
constexpr double kLegendGap = 8; // pixels between two columns of the legend

// The chart's palette: each slice takes the next colour, in drawing order,
// so that neighbours differ.
const QColor kPalette[] = {
    QColor(0x4E79A7), QColor(0xF28E2B), QColor(0xE15759), QColor(0x76B7B2), QColor(0x59A14F),
    QColor(0xEDC948), QColor(0xB07AA1), QColor(0xFF9DA7), QColor(0x9C755F), QColor(0xBAB0AC),
};

// The point at `distance` from `centre` in the direction of `degrees`,
// measured clockwise from twelve o'clock.
QPointF along(QPointF centre, double degrees, double distance)
{
    const double radians = degrees * std::numbers::pi / 180.0;
    return centre + QPointF(std::sin(radians) * distance, -std::cos(radians) * distance);
}

QFont boldFont(QFont font)
{
    font.setBold(true);
    return font;
}

double legendBoxSide(const QFontMetricsF &metrics)
{
    return std::round(metrics.height() * 0.6);
}

} // namespace

PieChartView::PieChartView(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PieChartView::setTitle(const QString &title)
{
    title_ = title;
    update();
}

void PieChartView::draw(const stats::ChartData &chart)
{
    title_ = chart.title;
    slices_.clear();
    slices_.reserve(chart.slices.size());
    for (const stats::ChartSlice &s : chart.slices)
        slices_.append(Slice{s.label, s.value, QColor(), false});
    std::stable_sort(slices_.begin(), slices_.end(), [](const Slice &a, const Slice &b) { return a.value < b.value; });
    changed();
}

// Colours by place, the largest pulled out, the legend's width, the marks
// to be placed again.
void PieChartView::changed()
{
    const QFontMetricsF metrics(font());
    legendWidth_ = 0;
    for (qsizetype i = 0; i < slices_.size(); ++i) {
        Slice &s = slices_[i];
        s.colour = kPalette[i % std::size(kPalette)];
        s.pulledOut = i == slices_.size() - 1;
        legendWidth_ = std::max(legendWidth_, metrics.horizontalAdvance(s.label));
    }
    legendWidth_ += legendBoxSide(metrics) + 4 + kLegendGap;
    legendFirstRow_ = 0;
    marksValid_ = false;
    update();
}

QStringList PieChartView::legendLabels() const
{
    QStringList labels;
    for (const Slice &s : slices_)
        labels.append(s.label);
    return labels;
}

QStringList PieChartView::marksShown() const
{
    QStringList texts;
    for (const Mark &mark : marks(geometry()))
        texts.append(mark.text);
    return texts;
}

double PieChartView::total() const
{
    double sum = 0;
    for (const Slice &s : slices_)
        sum += s.value;
    return sum;
}

std::pair<double, double> PieChartView::angles(qsizetype i, double before, double sum) const
{
    return {before / sum * 360.0, slices_[i].value / sum * 360.0};
}

PieChartView::Geometry PieChartView::geometry() const
{
    Geometry g;
    const QRectF area = QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
    const QFontMetricsF metrics(font());
    const double titleHeight = QFontMetricsF(boldFont(font())).height() + 4;
    g.titleBox = QRectF(area.left(), area.top(), area.width(), titleHeight);
    const QRectF plot(area.left(), area.top() + titleHeight, area.width(), std::max(0.0, area.height() - titleHeight));
    g.radius = std::min(plot.width(), plot.height()) * kPieSize / 2;
    g.centre = QPointF(plot.center().x(), plot.top() + plot.height() * kPieHeight);
    // The legend lies below the pie, the pulled-out slice and the marks, to the bottom.
    double top = g.centre.y() + g.radius + kArmLength + metrics.height() / 2;
    const double sum = total();
    if (sum > 0) {
        const double middle = (sum - slices_.last().value / 2) / sum * 360.0;
        top = std::max(top, along(g.centre, middle, g.radius * kPulledOut).y() + g.radius);
    }
    for (const Mark &mark : marks(g))
        top = std::max(top, mark.box.bottom());
    top += 2;
    g.legendBox = QRectF(rect().left() + 2, top, rect().width() - 4, std::max(0.0, area.bottom() - top));
    const double rowHeight = metrics.height() + 2;
    // The last column needs no gap after it.
    g.legendColumns = std::max(1, int((g.legendBox.width() + kLegendGap) / std::max(1.0, legendWidth_)));
    g.legendRows = int(g.legendBox.height() / rowHeight);
    return g;
}

// One mark per slice, at the middle of its arc: a dotted line outward from
// the edge, then the value, beside the line's end or just above or below it.
// The largest slices are placed first; a mark that would cover one already
// placed is left out (a thin slice among hundreds), so the marks stay
// readable. The legend row still gives the slice's figures.
const QList<PieChartView::Mark> &PieChartView::marks(const Geometry &g) const
{
    if (marksValid_)
        return marks_;
    marks_.clear();
    marksValid_ = true;
    const double sum = total();
    if (sum <= 0)
        return marks_;
    const QFontMetricsF metrics(font());
    double after = sum;
    for (qsizetype i = slices_.size() - 1; i >= 0; --i) {
        after -= slices_[i].value;
        const auto [start, span] = angles(i, after, sum);
        const double middle = start + span / 2;
        const QPointF centre = slices_[i].pulledOut ? along(g.centre, middle, g.radius * kPulledOut) : g.centre;
        Mark mark;
        mark.arm = QLineF(along(centre, middle, g.radius), along(centre, middle, g.radius + kArmLength));
        mark.text = stats::markText(slices_[i].value);
        const QSizeF size(metrics.horizontalAdvance(mark.text), metrics.height());
        const bool right = std::sin(middle * std::numbers::pi / 180.0) >= 0;
        const QPointF end = mark.arm.p2();
        mark.alignment = (right ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
        const double left = right ? end.x() + kMarkGap : end.x() - kMarkGap - size.width();
        for (const double top : {end.y() - size.height() / 2, end.y() - size.height(), end.y()}) {
            mark.box = QRectF(QPointF(left, top), size);
            const bool covers = std::any_of(marks_.cbegin(), marks_.cend(),
                                            [&mark](const Mark &other) { return other.box.intersects(mark.box); });
            if (!covers) {
                marks_.append(mark);
                break;
            }
        }
    }
    return marks_;
}

void PieChartView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    marksValid_ = false;
}

void PieChartView::wheelEvent(QWheelEvent *event)
{
    const Geometry g = geometry();
    const int rows = int((slices_.size() + g.legendColumns - 1) / g.legendColumns);
    const int last = std::max(0, rows - g.legendRows);
    const int step = event->angleDelta().y() > 0 ? -1 : 1;
    const int first = std::clamp(legendFirstRow_ + step, 0, last);
    if (first != legendFirstRow_) {
        legendFirstRow_ = first;
        update();
    }
    event->accept();
}

void PieChartView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setRenderHint(QPainter::Antialiasing);
    const Geometry g = geometry();
    painter.setPen(Qt::black);
    painter.setFont(boldFont(font()));
    painter.drawText(g.titleBox, Qt::AlignHCenter | Qt::AlignVCenter, title_);
    painter.setFont(font());
    paintPie(painter, g);
    paintMarks(painter, g);
    paintLegend(painter, g);
}

void PieChartView::paintPie(QPainter &painter, const Geometry &g) const
{
    const double sum = total();
    if (sum <= 0)
        return;
    double before = 0;
    for (qsizetype i = 0; i < slices_.size(); ++i) {
        const auto [start, span] = angles(i, before, sum);
        before += slices_[i].value;
        if (span <= 0)
            continue;
        const QPointF centre =
            slices_[i].pulledOut ? along(g.centre, start + span / 2, g.radius * kPulledOut) : g.centre;
        const QRectF box(centre.x() - g.radius, centre.y() - g.radius, 2 * g.radius, 2 * g.radius);
        QPainterPath path(centre);
        // QPainter counts counter-clockwise from three o'clock.
        path.arcTo(box, 90 - start, -span);
        path.closeSubpath();
        // A white edge parts the slices that are wide enough to show one.
        const bool edged = span * std::numbers::pi / 180.0 * g.radius > 3;
        painter.setPen(edged ? QPen(Qt::white, 1) : QPen(Qt::NoPen));
        painter.setBrush(slices_[i].colour);
        painter.drawPath(path);
    }
}

void PieChartView::paintMarks(QPainter &painter, const Geometry &g) const
{
    const QPen dotted(Qt::black, 1, Qt::DotLine);
    for (const Mark &mark : marks(g)) {
        painter.setPen(dotted);
        painter.drawLine(mark.arm);
        painter.setPen(Qt::black);
        painter.drawText(mark.box, int(mark.alignment), mark.text);
    }
}

// Rows from left to right, then down; the rows scrolled past are not drawn.
void PieChartView::paintLegend(QPainter &painter, const Geometry &g) const
{
    if (g.legendRows <= 0 || slices_.isEmpty())
        return;
    const QFontMetricsF metrics(font());
    const double rowHeight = metrics.height() + 2;
    const double side = legendBoxSide(metrics);
    const double columnWidth = (g.legendBox.width() + kLegendGap) / g.legendColumns;
    const qsizetype first = qsizetype(legendFirstRow_) * g.legendColumns;
    const qsizetype end = std::min(slices_.size(), first + qsizetype(g.legendRows) * g.legendColumns);
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (qsizetype i = first; i < end; ++i) {
        const qsizetype place = i - first;
        const double x = g.legendBox.left() + double(place % g.legendColumns) * columnWidth;
        const double y = g.legendBox.top() + double(place / g.legendColumns) * rowHeight;
        const QRectF box(x, y + (rowHeight - side) / 2, side, side);
        painter.setPen(slices_[i].colour.darker(130));
        painter.setBrush(slices_[i].colour);
        painter.drawRect(box);
        const QRectF text(box.right() + 4, y, columnWidth - kLegendGap - side - 4, rowHeight);
        painter.setPen(Qt::black);
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(slices_[i].label, Qt::ElideRight, text.width()));
    }
}
