/*
 * Creates a form's controls at fixed design positions and registers them with Anchors, which holds
 * each one's rectangle and edges. The constructor sizes the form and makes the client widget that
 * the top-level controls sit in. Each maker then creates one control, sets it up and passes it to
 * placeControl, directly or through placeFitted when the size comes from the font. Two private
 * widget classes do their own painting: a group box with its caption on the frame line, and a
 * label that squeezes long text.
 */
#include "ui/FormLayout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTextDocument>
#include <qdrawutil.h>
#include <QTableView>
#include <QToolButton>

namespace {

// A group box whose caption stands on the frame's top line, so that the
// controls inside keep the places the layout gives them whatever the style
// would draw by itself.
class CaptionedBox : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    // Replaces the style's painting entirely. The frame's top edge is lowered by half the
    // caption's height, so the line meets the caption at its middle: with a font 13 pixels high it
    // runs at y = 6.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QFontMetrics metrics(font());
        // An etched line, as group boxes of desktop programs draw it.
        qDrawShadeRect(&painter, rect().adjusted(0, metrics.height() / 2, 0, 0), palette(), true, 1);
        // Without a caption the line stays unbroken.
        if (title().isEmpty())
            return;
        // The 4 extra pixels leave 2 on each side of the centred text. Filling this rectangle with
        // the background breaks the line behind the caption.
        const QRect caption(6, 0, metrics.horizontalAdvance(title()) + 4, metrics.height());
        painter.fillRect(caption, palette().brush(backgroundRole()));
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        painter.drawText(caption, Qt::AlignCenter, title());
    }
};

// A label as wide as its text, at most `room` wide when a room is given: a
// longer text is then drawn with its letters closer, whole, where it would
// otherwise be cut or run under the control beside it.
class FittedLabel : public QLabel {
public:
    FittedLabel(const QString &text, QWidget *parent, int room)
        : QLabel(text, parent)
        , room_(room)
    {
    }

    // The cap applies only to the width. A room of 0 or less means no limit, and the hint is then
    // the plain label's.
    QSize sizeHint() const override
    {
        QSize hint = QLabel::sizeHint();
        if (room_ > 0)
            hint.setWidth(std::min(hint.width(), room_));
        return hint;
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        const QRect area = contentsRect();
        const qreal needed = QFontMetricsF(font()).size(0, text()).width(); // its widest line
        // Rich text is left to QLabel: its markup would count in the measured width and would be
        // drawn as letters below.
        const bool plain =
            textFormat() == Qt::PlainText || (textFormat() == Qt::AutoText && !Qt::mightBeRichText(text()));
        if (needed <= area.width() || !plain) {
            QLabel::paintEvent(event);
            return;
        }
        // A column to spare, so that the last letter's edge is not cut either.
        QFont closer = font();
        // The percentage scales each letter's advance. In an area 100 wide, a text that needs 110
        // gets 100 * 99 / 110 = 90 percent and ends at 99.
        closer.setLetterSpacing(QFont::PercentageSpacing, 100.0 * (area.width() - 1) / needed);
        QPainter painter(this);
        painter.setFont(closer);
        style()->drawItemText(&painter, area, int(alignment()), palette(), isEnabled(), text(), foregroundRole());
    }

private:
    int room_;
};

// The style hint steers Qt to another sans-serif font when Tahoma is not there.
QFont designFont()
{
    QFont tahoma(QStringLiteral("Tahoma"), 8);
    tahoma.setStyleHint(QFont::SansSerif);
    return tahoma;
}

} // namespace

FormLayout::FormLayout(QWidget *form, QSize clientSize, int border, bool resizable, QSize minimumClient)
    : anchors_(new Anchors(form))
    , client_(new QWidget(form))
{
    // Set before any control is made, because children inherit it and the fitted sizes are
    // measured with it.
    form->setFont(designFont());
    // The border counts on both sides: a client of 560 by 320 with a border of 8 makes a form of
    // 576 by 336, the client at (8, 8).
    const QSize frame(2 * border, 2 * border);
    form->resize(clientSize + frame);
    // A default QSize is not valid, so leaving out minimumClient makes the opening size the least
    // size as well.
    if (resizable)
        form->setMinimumSize((minimumClient.isValid() ? minimumClient : clientSize) + frame);
    else
        form->setFixedSize(clientSize + frame);
    // A parent's design size is stated before anything is placed in it: the form's here, the
    // client's below, and a group's or panel's before the caller gets it back.
    setDesignSize(form, clientSize + frame);
    client_->setObjectName(QStringLiteral("client"));
    anchors_->place(client_, QRect(QPoint(border, border), clientSize), AllEdges);
    setDesignSize(client_, clientSize);
}

void FormLayout::placeControl(QWidget *control, const char *name, const QRect &r, int edges)
{
    control->setObjectName(QLatin1String(name));
    anchors_->place(control, r, edges);
}

// A width of 0 takes the control's own hint. The height is at least the font's height plus 2,
// whatever the style hints: with a font height of 13 and a hint of 14, the control is 15 high.
void FormLayout::placeFitted(QWidget *control, const char *name, QPoint at, int edges, int width)
{
    const QSize hint = control->sizeHint();
    const int height = std::max(hint.height(), control->fontMetrics().height() + 2);
    placeControl(control, name, QRect(at, QSize(width > 0 ? width : hint.width(), height)), edges);
}

// Controls inside are placed from the box's outer corner, caption included, so their y must leave
// room for the caption.
QGroupBox *FormLayout::group(QWidget *parent, const char *name, const QString &caption, const QRect &r, int edges)
{
    auto *box = new CaptionedBox(caption, parent);
    placeControl(box, name, r, edges);
    setDesignSize(box, r.size());
    return box;
}

QFrame *FormLayout::panel(QWidget *parent, const char *name, const QRect &r, int edges)
{
    auto *frame = new QFrame(parent);
    frame->setFrameShape(QFrame::StyledPanel);
    placeControl(frame, name, r, edges);
    setDesignSize(frame, r.size());
    return frame;
}

QPushButton *FormLayout::button(QWidget *parent, const char *name, const QString &caption, const QRect &r, int edges)
{
    auto *b = new QPushButton(caption, parent);
    // Enter on a button that has the focus presses that button.
    b->setAutoDefault(true);
    placeControl(b, name, r, edges);
    return b;
}

QToolButton *FormLayout::flat(QWidget *parent, const char *name, const QString &caption, const QRect &r, int edges)
{
    auto *b = new QToolButton(parent);
    b->setText(caption);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    placeControl(b, name, r, edges);
    return b;
}

QLabel *FormLayout::label(QWidget *parent, const char *name, const QString &caption, QPoint at, int edges, int room)
{
    auto *l = new FittedLabel(caption, parent, room);
    // The 0 asks for the hinted width, which FittedLabel has already capped at room. FitsHint
    // marks the label as one whose size follows its hint when the text changes.
    placeFitted(l, name, at, edges | Anchors::FitsHint, 0);
    return l;
}

QCheckBox *FormLayout::check(QWidget *parent, const char *name, const QString &caption, QPoint at, int edges, int width)
{
    auto *c = new QCheckBox(caption, parent);
    placeFitted(c, name, at, edges, width);
    return c;
}

QRadioButton *FormLayout::radio(QWidget *parent, const char *name, const QString &caption, QPoint at, int edges,
                                int width)
{
    auto *r = new QRadioButton(caption, parent);
    placeFitted(r, name, at, edges, width);
    return r;
}

QLineEdit *FormLayout::edit(QWidget *parent, const char *name, const QRect &r, int edges, int maxLength)
{
    auto *e = new QLineEdit(parent);
    // With 0 the call is skipped, as setMaxLength(0) would let nothing be typed.
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    placeControl(e, name, r, edges);
    return e;
}

QComboBox *FormLayout::choice(QWidget *parent, const char *name, const QStringList &items, const QRect &r, int edges)
{
    auto *c = new QComboBox(parent);
    c->setEditable(false);
    c->addItems(items);
    placeControl(c, name, r, edges);
    return c;
}

QTableView *FormLayout::table(QWidget *parent, const char *name, const QRect &r, int edges)
{
    auto *t = new QTableView(parent);
    t->setShowGrid(true);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setWordWrap(false);
    t->verticalHeader()->hide();
    t->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Measured once from the font the table has now; a font set on it later does not change the
    // row height.
    t->verticalHeader()->setDefaultSectionSize(t->fontMetrics().height() + 4);
    t->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    t->horizontalHeader()->setHighlightSections(false);
    placeControl(t, name, r, edges);
    return t;
}

// Call it after the control has been placed, since a label or check box has its stored rectangle
// read back. Other controls, such as buttons, change font but keep their size.
void FormLayout::bold(QWidget *control)
{
    QFont font = control->font();
    font.setBold(true);
    control->setFont(font);
    if (qobject_cast<QLabel *>(control) || qobject_cast<QCheckBox *>(control)) {
        auto [design, edges] = anchors_->placeOf(control);
        const QSize hint = control->sizeHint();
        // Grows but never shrinks: a design of 60 by 15 with a bold hint of 66 by 14 becomes 66 by
        // 15. For a label with a room, the hint's width still stops there.
        design.setSize(design.size().expandedTo(hint));
        // Placing it again with the same edges makes the larger rectangle the one later resizes
        // start from.
        anchors_->place(control, design, edges);
    }
}
