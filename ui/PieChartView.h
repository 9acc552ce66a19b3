#pragma once

#include "stats/ChartData.h"

#include <QChartView>
#include <QStringList>

class QPieSeries;

// The statistics window's pie chart: a flat pie whose slices stand in
// ascending order (the legend's rows too), the largest pulled out by a
// quarter of the radius; each slice carries a mark with its value, joined
// to it by a short dotted line; the legend below lists the slices' labels.
// No slice is ever merged into another.
class PieChartView : public QChartView {
public:
    explicit PieChartView(QWidget *parent = nullptr);

    // Removes every slice and sets the one title line.
    void clear(const QString &title);
    // Clears, then adds the chart's slices, each in the palette's next colour.
    void draw(const stats::ChartData &chart);

    QString title() const;
    QPieSeries *series() const { return series_; }
    // The legend's rows, in order.
    QStringList legendLabels() const;
    // The marks on show: one per slice, less those that would cover another.
    QStringList marksShown() const;

protected:
    void changeEvent(QEvent *event) override;
    void drawForeground(QPainter *painter, const QRectF &rect) override;

private:
    struct Mark {
        QLineF arm;
        QRectF box;
        QString text;
        Qt::Alignment alignment;
    };
    QList<Mark> layoutMarks() const;
    void placeLegend();
    void useWidgetFont();

    QPieSeries *series_;
};
