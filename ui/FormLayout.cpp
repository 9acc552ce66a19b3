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
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QFontMetrics metrics(font());
        // An etched line, as group boxes of desktop programs draw it.
        qDrawShadeRect(&painter, rect().adjusted(0, metrics.height() / 2, 0, 0), palette(), true, 1);
        if (title().isEmpty())
            return;
        const QRect caption(6, 0, metrics.horizontalAdvance(title()) + 4, metrics.height());
        painter.fillRect(caption, palette().brush(backgroundRole()));
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        painter.drawText(caption, Qt::AlignCenter, title());
    }
};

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
    form->setFont(designFont());
    const QSize frame(2 * border, 2 * border);
    form->resize(clientSize + frame);
    if (resizable)
        form->setMinimumSize((minimumClient.isValid() ? minimumClient : clientSize) + frame);
    else
        form->setFixedSize(clientSize + frame);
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

void FormLayout::placeFitted(QWidget *control, const char *name, QPoint at, int edges, int width)
{
    const QSize hint = control->sizeHint();
    const int height = std::max(hint.height(), control->fontMetrics().height() + 2);
    placeControl(control, name, QRect(at, QSize(width > 0 ? width : hint.width(), height)), edges);
}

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

QLabel *FormLayout::label(QWidget *parent, const char *name, const QString &caption, QPoint at, int edges, int width)
{
    auto *l = new QLabel(caption, parent);
    placeFitted(l, name, at, edges, width);
    return l;
}

QCheckBox *FormLayout::check(QWidget *parent, const char *name, const QString &caption, QPoint at, int edges,
                             int width)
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
    t->verticalHeader()->setDefaultSectionSize(t->fontMetrics().height() + 4);
    t->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    t->horizontalHeader()->setHighlightSections(false);
    placeControl(t, name, r, edges);
    return t;
}

void FormLayout::bold(QWidget *control)
{
    QFont font = control->font();
    font.setBold(true);
    control->setFont(font);
    if (qobject_cast<QLabel *>(control) || qobject_cast<QCheckBox *>(control)) {
        auto [design, edges] = anchors_->placeOf(control);
        const QSize hint = control->sizeHint();
        design.setSize(design.size().expandedTo(hint));
        anchors_->place(control, design, edges);
    }
}
