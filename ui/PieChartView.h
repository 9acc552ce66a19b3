#pragma once

#include "stats/ChartData.h"

#include <QColor>
#include <QLineF>
#include <QList>
#include <QRectF>
#include <QStringList>
#include <QWidget>

class QListView;

// The statistics window's pie chart, drawn here: a flat pie that stays a
// circle, its slices clockwise from twelve o'clock in ascending order (or in
// the chart's own order, the decades in time), each in its colour of the
// chart's palette (ChartPalette.h), the largest pulled out by a quarter of
// the radius. Beside each slice a mark with its value, joined to it by a
// dotted line 5 pixels long; the marks stay between the title and the legend,
// clear of the pie and of one another, and a mark with no such place is left
// out (a thin slice among hundreds). Below the pie the legend: every slice's
// colour and label, in rows of as many columns as fit, in the same order as
// the slices; when its rows do not fit it shows a scroll bar, and scrolls
// with the mouse wheel over the chart and with the keys once it has the
// focus. Thousands of slices draw at once: the chart keeps plain values and
// paints them, and the legend is a list view over them.
class PieChartView : public QWidget {
public:
    struct Slice {
        QString label;
        double value = 0;
        QColor colour;
        bool pulledOut = false;
    };

    explicit PieChartView(QWidget *parent = nullptr);
    ~PieChartView() override;

    // The title line alone (before any chart is chosen).
    void setTitle(const QString &title);
    // The chart's title and its slices, in the palette's colours.
    void draw(const stats::ChartData &chart);

    QString title() const { return title_; }
    // The slices in the order they are drawn.
    const QList<Slice> &slices() const { return slices_; }
    QStringList legendLabels() const;
    // The marks on show, the largest slice's first, and where their texts lie.
    QStringList marksShown() const;
    QList<QRectF> markBoxes() const;
    // The pie's circle (its pulled-out slice aside).
    QRectF pieBox() const;
    // The legend's list, one row per slice.
    QListView *legend() const { return legend_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    class LegendModel;

    struct Geometry {
        QRectF titleBox;
        QRectF plotBox; // between the title and the legend: the pie and its marks
        QPointF centre;
        double radius = 0;
    };
    struct Mark {
        QLineF arm;
        QRectF box;
        QString text;
        Qt::Alignment alignment;
    };
    struct LegendPlace {
        QRect box;
        QSize cell;
        bool scrolls = false; // with its scroll bar
    };

    void changed();
    LegendPlace legendPlace() const;
    void placeLegend();
    Geometry geometry() const;
    // Placed once for a size and a set of slices.
    const QList<Mark> &marks(const Geometry &g) const;
    double total() const;
    // Clockwise from twelve o'clock, in degrees: where each slice starts.
    QList<double> startAngles() const;
    double span(qsizetype i, double sum) const { return slices_[i].value / sum * 360.0; }
    // Where the pulled-out slice's arc has its middle, in degrees.
    double pulledOutMiddle() const;
    QPointF centreOf(qsizetype i, const Geometry &g, double middle) const;
    void paintPie(QPainter &painter, const Geometry &g) const;
    // The colour of the ray of slices `first` to `end` (excluded).
    QColor rayColour(qsizetype first, qsizetype end, const QColor &before) const;
    void paintMarks(QPainter &painter, const Geometry &g) const;

    QString title_;
    QList<Slice> slices_;
    double legendWidth_ = 0; // the widest legend row
    QListView *legend_;
    LegendModel *legendModel_;
    mutable QList<Mark> marks_;
    mutable bool marksValid_ = false;
};
