/*
 * Computes each control's geometry afresh from its design rectangle and the parent's growth since
 * its design size, so repeated resizes add up no error. setDesignSize has to run before place,
 * which copies that size into the control's record; place also puts this object as event filter on
 * the parent, whose later events lead to apply.
 */
#include "ui/Anchors.h"

#include <QEvent>

namespace {
const char *const kDesignSize = "verlindoDesignSize";
}

void setDesignSize(QWidget *parent, const QSize &size)
{
    parent->setProperty(kDesignSize, size);
}

Anchors::Anchors(QObject *owner)
    : QObject(owner)
{
}

void Anchors::place(QWidget *control, const QRect &design, int edges)
{
    QWidget *parent = control->parentWidget();
    const QSize parentDesign = parent->property(kDesignSize).toSize();
    // Placing a control again replaces its first place.
    std::erase_if(placed_, [control](const Placed &p) { return p.control == control; });
    placed_.push_back(Placed{control, design, edges, parentDesign});
    control->setGeometry(design);
    parent->removeEventFilter(this);
    parent->installEventFilter(this);
    apply(placed_.back());
}

std::pair<QRect, int> Anchors::placeOf(const QWidget *control) const
{
    for (const Placed &p : placed_) {
        if (p.control == control)
            return {p.design, p.edges};
    }
    // A control never placed here reports where it stands now, anchored top left.
    return {control->geometry(), TopLeft};
}

bool Anchors::eventFilter(QObject *watched, QEvent *event)
{
    // A control's new text asks its parent to lay out again (LayoutRequest);
    // a text set while the parent was hidden shows with it (Show).
    const bool resized = event->type() == QEvent::Resize;
    const bool hintsMayChange = event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show;
    if (resized || hintsMayChange) {
        for (const Placed &p : placed_) {
            if (p.control->parentWidget() == watched && (resized || (p.edges & FitsHint)))
                apply(p);
        }
    }
    return QObject::eventFilter(watched, event);
}

void Anchors::apply(const Placed &p) const
{
    // With no design size recorded the property reads as an invalid QSize, and the control keeps
    // the design geometry place gave it, FitsHint included.
    if (!p.parentDesign.isValid())
        return;
    const QSize now = p.control->parentWidget()->size();
    const int dx = now.width() - p.parentDesign.width();
    const int dy = now.height() - p.parentDesign.height();
    QRect r = p.design;
    // With a parent designed 560 wide and now 600, dx is 40: left 70, width 405 anchored on both
    // sides widens to 445, while left 485 anchored right only moves to 525.
    if (p.edges & Right) {
        if (p.edges & Left)
            r.setWidth(r.width() + dx);
        else
            r.moveLeft(r.left() + dx);
    }
    if (p.edges & Bottom) {
        if (p.edges & Top)
            r.setHeight(r.height() + dy);
        else
            r.moveTop(r.top() + dy);
    }
    if (p.edges & FitsHint)
        r.setWidth(p.control->sizeHint().width());
    p.control->setGeometry(r);
}
