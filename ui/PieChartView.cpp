#include "ui/PieChartView.h"

#include "ui/ChartPalette.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace {

constexpr double kPulledOut = 0.25;  // of the radius, for the largest slice
constexpr double kArmLength = 5;     // pixels of dotted line to a mark
constexpr double kMarkGap = 2;       // pixels between the line's end and the text
constexpr double kLegendShare = 0.3; // of the room below the title, at most, for the legend
constexpr double kEdgedRim = 6;     // pixels of arc a slice needs for its white edge
constexpr double kLeastRim = 2;     // pixels of arc, at least, for a ray of thin slices
constexpr int kMargin = 4;
constexpr int kLegendBoxGap = 4; // pixels between a legend row's colour and its label
constexpr int kLegendGap = 8;    // pixels between two columns of the legend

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

int legendBoxSide(const QFontMetricsF &metrics)
{
    return int(std::round(metrics.height() * 0.6));
}

int legendRowHeight(const QFontMetricsF &metrics)
{
    return int(std::ceil(metrics.height())) + 4;
}

// `box` moved the least into `bounds`; an empty box when it is larger.
QRectF movedInside(QRectF box, const QRectF &bounds)
{
    if (box.width() > bounds.width() || box.height() > bounds.height())
        return QRectF();
    box.moveLeft(std::clamp(box.left(), bounds.left(), bounds.right() - box.width()));
    box.moveTop(std::clamp(box.top(), bounds.top(), bounds.bottom() - box.height()));
    return box;
}

bool coversDisc(const QRectF &box, QPointF centre, double radius)
{
    const QPointF nearest(std::clamp(centre.x(), box.left(), box.right()),
                          std::clamp(centre.y(), box.top(), box.bottom()));
    return std::hypot(nearest.x() - centre.x(), nearest.y() - centre.y()) < radius;
}

// Whether the short line `arm` passes through `box`.
bool crosses(const QLineF &arm, const QRectF &box)
{
    constexpr int kSteps = 8;
    for (int step = 0; step <= kSteps; ++step) {
        if (box.contains(arm.pointAt(double(step) / kSteps)))
            return true;
    }
    return false;
}

QPainterPath wedge(QPointF centre, double radius, double start, double span)
{
    QPainterPath path(centre);
    // QPainter counts counter-clockwise from three o'clock.
    path.arcTo(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), 90 - start, -span);
    path.closeSubpath();
    return path;
}

} // namespace

// The legend's rows: a slice's colour and its label (whole in its tooltip
// when the row is too narrow for it).
class PieChartView::LegendModel : public QAbstractListModel {
public:
    LegendModel(const QList<Slice> &slices, QObject *parent)
        : QAbstractListModel(parent)
        , slices_(slices)
    {
    }

    int rowCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : int(slices_.size()); }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= slices_.size())
            return {};
        const Slice &slice = slices_[index.row()];
        switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return slice.label;
        case Qt::DecorationRole:
            return slice.colour;
        case Qt::SizeHintRole:
            return cell;
        }
        return {};
    }

    void reset()
    {
        beginResetModel();
        endResetModel();
    }

    QSize cell;

private:
    const QList<Slice> &slices_;
};

PieChartView::PieChartView(QWidget *parent)
    : QWidget(parent)
    , legend_(new QListView(this))
    , legendModel_(new LegendModel(slices_, this))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    legend_->setObjectName(QStringLiteral("legend"));
    legend_->setModel(legendModel_);
    legend_->setFrameShape(QFrame::NoFrame);
    legend_->setFlow(QListView::LeftToRight);
    legend_->setWrapping(true);
    legend_->setResizeMode(QListView::Adjust);
    legend_->setUniformItemSizes(true);
    legend_->setSelectionMode(QAbstractItemView::NoSelection);
    legend_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    legend_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    legend_->setTextElideMode(Qt::ElideRight);
    const int side = legendBoxSide(QFontMetricsF(font()));
    legend_->setIconSize(QSize(side, side));
    legend_->hide();
}

PieChartView::~PieChartView() = default;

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
    if (!chart.keepsOrder)
        std::stable_sort(slices_.begin(), slices_.end(),
                         [](const Slice &a, const Slice &b) { return a.value < b.value; });
    changed();
}

// Colours by place, the largest pulled out (the last of equals), the
// legend's rows, the marks to be placed again.
void PieChartView::changed()
{
    const QFontMetricsF metrics(font());
    const QList<QColor> colours = chartpalette::sliceColours(slices_.size());
    qsizetype largest = -1;
    legendWidth_ = 0;
    for (qsizetype i = 0; i < slices_.size(); ++i) {
        Slice &s = slices_[i];
        s.colour = colours[i];
        s.pulledOut = false;
        if (largest < 0 || s.value >= slices_[largest].value)
            largest = i;
        legendWidth_ = std::max(legendWidth_, metrics.horizontalAdvance(s.label));
    }
    if (largest >= 0)
        slices_[largest].pulledOut = true;
    legendWidth_ += legendBoxSide(metrics) + kLegendBoxGap + kLegendGap;
    legendModel_->reset();
    placeLegend();
    legend_->scrollToTop();
    marksValid_ = false;
    update();
}

QStringList PieChartView::legendLabels() const
{
    QStringList labels;
    for (int row = 0; row < legendModel_->rowCount(QModelIndex()); ++row)
        labels.append(legendModel_->index(row).data().toString());
    return labels;
}

QStringList PieChartView::marksShown() const
{
    QStringList texts;
    for (const Mark &mark : marks(geometry()))
        texts.append(mark.text);
    return texts;
}

QList<QRectF> PieChartView::markBoxes() const
{
    QList<QRectF> boxes;
    for (const Mark &mark : marks(geometry()))
        boxes.append(mark.box);
    return boxes;
}

double PieChartView::total() const
{
    double sum = 0;
    for (const Slice &s : slices_)
        sum += s.value;
    return sum;
}

QList<double> PieChartView::startAngles() const
{
    const double sum = total();
    QList<double> starts;
    starts.reserve(slices_.size());
    double before = 0;
    for (const Slice &s : slices_) {
        starts.append(before / sum * 360.0);
        before += s.value;
    }
    return starts;
}

double PieChartView::pulledOutMiddle() const
{
    const double sum = total();
    double before = 0;
    for (const Slice &s : slices_) {
        if (s.pulledOut && sum > 0)
            return (before + s.value / 2) / sum * 360.0;
        before += s.value;
    }
    return 0;
}

QPointF PieChartView::centreOf(qsizetype i, const Geometry &g, double middle) const
{
    return slices_[i].pulledOut ? along(g.centre, middle, g.radius * kPulledOut) : g.centre;
}

// The legend takes the bottom of the chart: the rows its slices need, at
// most a share of the room below the title; the columns as many as the
// widest label lets fit, less the scroll bar's width when it shows.
PieChartView::LegendPlace PieChartView::legendPlace() const
{
    if (slices_.isEmpty())
        return {};
    const QRect area = rect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
    const QFontMetricsF metrics(font());
    const int room = area.height() - int(std::ceil(QFontMetricsF(boldFont(font())).height())) - 4;
    const int rowHeight = legendRowHeight(metrics);
    const int widest = int(std::ceil(legendWidth_));
    auto columnsIn = [widest](int width) { return std::max(1, (width - 1) / std::max(1, widest)); };
    auto rowsOf = [this](int columns) { return int((slices_.size() + columns - 1) / columns); };
    const int rowsThatFit = std::max(1, int(room * kLegendShare) / rowHeight);
    int width = area.width();
    int columns = columnsIn(width);
    const bool scrolls = rowsOf(columns) > rowsThatFit;
    if (scrolls) {
        width -= legend_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, legend_);
        columns = columnsIn(width);
    }
    const int height = std::min(rowsOf(columns), rowsThatFit) * rowHeight;
    // The list view wraps a row that reaches its last pixel: the cells leave it free.
    return {QRect(area.left(), area.bottom() + 1 - height, area.width(), height),
            QSize(std::max(1, (width - 1) / columns), rowHeight), scrolls};
}

void PieChartView::placeLegend()
{
    const LegendPlace place = legendPlace();
    legend_->setVisible(!place.box.isEmpty());
    // Decided here, not by the list: a scroll bar shown for a moment while
    // the rows are laid out would narrow them into one more row, and stay.
    legend_->setVerticalScrollBarPolicy(place.scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    legendModel_->cell = place.cell;
    legend_->setGridSize(place.cell);
    legend_->setGeometry(place.box);
    legend_->doItemsLayout();
}

PieChartView::Geometry PieChartView::geometry() const
{
    Geometry g;
    const QRectF area = QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
    const QFontMetricsF metrics(font());
    const double titleHeight = QFontMetricsF(boldFont(font())).height() + 4;
    g.titleBox = QRectF(area.left(), area.top(), area.width(), titleHeight);
    const QRect legendBox = legendPlace().box;
    const double bottom = legendBox.isEmpty() ? area.bottom() : legendBox.top() - 2;
    g.plotBox = QRectF(area.left(), g.titleBox.bottom(), area.width(), std::max(0.0, bottom - g.titleBox.bottom()));
    // The pie and its pulled-out slice as large as the plot lets them be with
    // a mark beyond them on every side, and centred together.
    const QPointF out = along(QPointF(), pulledOutMiddle(), kPulledOut); // of the radius
    const double markWidth = metrics.horizontalAdvance(QStringLiteral("99.999"));
    const double across = (g.plotBox.width() - 2 * (kArmLength + kMarkGap + markWidth)) / (2 + std::abs(out.x()));
    const double down = (g.plotBox.height() - 2 * (kArmLength + metrics.height())) / (2 + std::abs(out.y()));
    g.radius = std::max(0.0, std::min(across, down));
    g.centre = g.plotBox.center() - out * g.radius / 2;
    return g;
}

// One mark per slice, at the middle of its arc: a dotted line outward from
// the edge, then the value, beside the line's end or just above or below it,
// moved inside the room between the title and the legend when it would pass
// its edge. The largest slices are placed first; a mark that would cover the
// pie or a mark already placed is left out, so the marks stay readable. The
// legend row still gives the slice's figures.
const QList<PieChartView::Mark> &PieChartView::marks(const Geometry &g) const
{
    if (marksValid_)
        return marks_;
    marks_.clear();
    marksValid_ = true;
    const double sum = total();
    if (sum <= 0 || g.radius <= 0)
        return marks_;
    const QFontMetricsF metrics(font());
    const QList<double> starts = startAngles();
    QList<qsizetype> largestFirst(slices_.size());
    std::iota(largestFirst.rbegin(), largestFirst.rend(), 0);
    std::stable_sort(largestFirst.begin(), largestFirst.end(),
                     [this](qsizetype a, qsizetype b) { return slices_[a].value > slices_[b].value; });
    QPainterPath pulledOut;
    for (qsizetype i = 0; i < slices_.size(); ++i) {
        const double middle = starts[i] + span(i, sum) / 2;
        if (slices_[i].pulledOut)
            pulledOut = wedge(centreOf(i, g, middle), g.radius, starts[i], span(i, sum));
    }
    // Clear of the pie, of the marks placed and of their lines, and its own
    // line clear of their texts.
    auto fits = [&](const QRectF &box, const QLineF &arm) {
        return !box.isEmpty() && !coversDisc(box, g.centre, g.radius) && !pulledOut.intersects(box)
            && std::none_of(marks_.cbegin(), marks_.cend(), [&](const Mark &other) {
                   return other.box.intersects(box) || crosses(other.arm, box) || crosses(arm, other.box);
               });
    };
    for (const qsizetype i : largestFirst) {
        const double middle = starts[i] + span(i, sum) / 2;
        const QPointF centre = centreOf(i, g, middle);
        Mark mark;
        mark.arm = QLineF(along(centre, middle, g.radius), along(centre, middle, g.radius + kArmLength));
        mark.text = stats::markText(slices_[i].value);
        const QSizeF size(metrics.horizontalAdvance(mark.text), metrics.height());
        const bool right = std::sin(middle * std::numbers::pi / 180.0) >= 0;
        const QPointF end = mark.arm.p2();
        mark.alignment = (right ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
        const double left = right ? end.x() + kMarkGap : end.x() - kMarkGap - size.width();
        for (const double top : {end.y() - size.height() / 2, end.y() - size.height(), end.y()}) {
            mark.box = movedInside(QRectF(QPointF(left, top), size), g.plotBox);
            if (fits(mark.box, mark.arm)) {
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
    placeLegend();
    marksValid_ = false;
}

// The wheel over the pie scrolls the legend, as over the legend itself.
void PieChartView::wheelEvent(QWheelEvent *event)
{
    if (legend_->isVisible())
        QApplication::sendEvent(legend_->verticalScrollBar(), event);
    event->accept();
}

void PieChartView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setRenderHint(QPainter::Antialiasing);
    const Geometry g = geometry();
    painter.setPen(Qt::black);
    const QFont bold = boldFont(font());
    painter.setFont(bold);
    painter.drawText(g.titleBox, Qt::AlignHCenter | Qt::AlignVCenter,
                     QFontMetricsF(bold).elidedText(title_, Qt::ElideRight, g.titleBox.width()));
    painter.setFont(font());
    paintPie(painter, g);
    paintMarks(painter, g);
}

// Slices too thin to show apart (hundreds of them, smoothed, would blend into
// one grey) are drawn a run at a time: each run one ray at least kLeastRim
// pixels wide at the rim, over exactly its slices' share of the pie, in the
// colour of one of them that differs from the ray before. The pulled-out
// slice is always drawn on its own.
void PieChartView::paintPie(QPainter &painter, const Geometry &g) const
{
    const double sum = total();
    if (sum <= 0 || g.radius <= 0)
        return;
    const QList<double> starts = startAngles();
    const double leastDegrees = kLeastRim / g.radius * 180.0 / std::numbers::pi;
    QColor before;
    for (qsizetype i = 0, end = 0; i < slices_.size(); i = end) {
        double degrees = span(i, sum);
        for (end = i + 1; !slices_[i].pulledOut && degrees < leastDegrees && end < slices_.size()
             && !slices_[end].pulledOut;
             ++end)
            degrees += span(end, sum);
        if (degrees <= 0)
            continue;
        // A white edge parts the slices that are wide enough to show one
        // (on thinner ones the edges would wash the colours out).
        const double rim = degrees * std::numbers::pi / 180.0 * g.radius;
        painter.setPen(rim > kEdgedRim ? QPen(Qt::white, 1) : QPen(Qt::NoPen));
        before = rayColour(i, end, before);
        painter.setBrush(before);
        painter.drawPath(wedge(centreOf(i, g, starts[i] + degrees / 2), g.radius, starts[i], degrees));
    }
}

QColor PieChartView::rayColour(qsizetype first, qsizetype end, const QColor &before) const
{
    for (qsizetype i = first; i < end; ++i) {
        if (!before.isValid()
            || chartpalette::colourDistance(slices_[i].colour, before) >= chartpalette::kLeastNeighbourDistance)
            return slices_[i].colour;
    }
    return slices_[first].colour;
}

QRectF PieChartView::pieBox() const
{
    const Geometry g = geometry();
    return QRectF(g.centre.x() - g.radius, g.centre.y() - g.radius, 2 * g.radius, 2 * g.radius);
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
