#pragma once

#include <QObject>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <utility>
#include <vector>

// Places controls at fixed coordinates and keeps them at their edges when
// their parent is resized: a control anchored left and right widens, one
// anchored right only moves, and likewise for top and bottom. A control
// placed with FitsHint is as wide as its size hint (a label as its text),
// fitted again whenever the hint may have changed: a new text while its
// parent is shown, and each time the parent shows.
class Anchors : public QObject {
public:
    enum Edge {
        Left = 1,
        Top = 2,
        Right = 4,
        Bottom = 8,
        TopLeft = Left | Top,
        FitsHint = 16
    };

    explicit Anchors(QObject *owner);

    // Sets the control's design geometry inside a parent of the given design
    // size; placing a control again replaces its place.
    void place(QWidget *control, const QRect &design, int edges = TopLeft);
    // The design geometry and edges of a placed control.
    std::pair<QRect, int> placeOf(const QWidget *control) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Placed {
        QWidget *control;
        QRect design;
        int edges;
        QSize parentDesign;
    };
    void apply(const Placed &placed) const;

    std::vector<Placed> placed_;
};

// The design size of a parent, recorded once for its children's anchoring.
void setDesignSize(QWidget *parent, const QSize &size);
