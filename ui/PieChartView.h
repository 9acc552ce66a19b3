#pragma once

#include "stats/ChartData.h"

#include <QColor>
#include <QLineF>
#include <QList>
#include <QRectF>
#include <QStringList>
#include <QWidget>

// The statistics window's pie chart, drawn here: a flat pie that stays a
// circle, its slices clockwise from twelve o'clock in ascending order (the
// legend's rows too), each in the next colour of the chart's palette, the
// largest pulled out by a quarter of the radius; beside each slice a mark
// with its value, joined to it by a dotted line 5 pixels long; below the pie
// the legend of the slices' labels, which takes none of the pie's room and
// scrolls with the mouse wheel when its rows do not fit. No slice is ever
// merged into another. Thousands of slices draw at once: the chart keeps
// plain values and paints them, with no object per slice.
class PieChartView : public QWidget {
public:
    struct Slice {
        QString label;
        double value = 0;
        QColor colour;
        bool pulledOut = false;
    };

    explicit PieChartView(QWidget *parent = nullptr);

    // The title line alone (before any chart is chosen).
    void setTitle(const QString &title);
    // The chart's title and its slices, in the palette's colours.
    void draw(const stats::ChartData &chart);

    QString title() const { return title_; }
    // The slices in the order they are drawn: ascending.
    const QList<Slice> &slices() const { return slices_; }
    QStringList legendLabels() const;
    // The marks on show: one per slice, less those that would cover another.
    QStringList marksShown() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    struct Geometry {
        QRectF titleBox;
        QPointF centre;
        double radius = 0;
        QRectF legendBox;
        int legendColumns = 1;
        int legendRows = 0; // rows that fit
    };
    struct Mark {
        QLineF arm;
        QRectF box;
        QString text;
        Qt::Alignment alignment;
    };

    void changed();
    Geometry geometry() const;
    // Placed once for a size and a set of slices; needs the pie's place only.
    const QList<Mark> &marks(const Geometry &g) const;
    double total() const;
    // Clockwise from twelve o'clock, in degrees: where slice `i` starts and how far it spans.
    std::pair<double, double> angles(qsizetype i, double before, double sum) const;
    void paintPie(QPainter &painter, const Geometry &g) const;
    void paintMarks(QPainter &painter, const Geometry &g) const;
    void paintLegend(QPainter &painter, const Geometry &g) const;

    QString title_;
    QList<Slice> slices_;
    double legendWidth_ = 0; // the widest legend row
    int legendFirstRow_ = 0; // scrolled
    mutable QList<Mark> marks_;
    mutable bool marksValid_ = false;
};
