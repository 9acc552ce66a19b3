/*
 * Turns the program's vector mark into the pictures the windows show. The two pixmap functions
 * share one helper that paints the SVG through a painter already open, so the caller decides
 * position and scale. The icon hands the same resource to Qt instead. Pixmaps need the application
 * object, so it must exist before any of these calls.
 */
#include "ui/ProgramArt.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QSvgRenderer>

namespace {

const QString kMarkFile = QStringLiteral(":/verlindo/verlindo.svg");

void paintMark(QPainter &painter, const QRectF &place)
{
    QSvgRenderer mark(kMarkFile);
    mark.render(&painter, place);
}

} // namespace

QPixmap programMark(int size)
{
    QPixmap pixmap(size, size);
    // A new QPixmap starts with undefined pixels; without this fill they would show wherever the
    // mark leaves its square uncovered.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintMark(painter, QRectF(0, 0, size, size));
    return pixmap;
}

QIcon programIcon()
{
    // Drawn from the mark at the size asked, when asked: drawing every size
    // up to 256 pixels beforehand took some milliseconds of every start.
    return QIcon(kMarkFile);
}

QPixmap aboutPicture()
{
    const QSize size(250, 50);
    QPixmap pixmap(size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    QLinearGradient band(0, 0, size.width(), 0);
    band.setColorAt(0, QColor(0x0b, 0x3f, 0x73));
    band.setColorAt(0.6, QColor(0x2a, 0x6f, 0xd0));
    band.setColorAt(1, QColor(0x0d, 0x8a, 0x86));
    // Covers every pixel, so this pixmap needs no clearing first. The middle colour sits at x =
    // 150 (0.6 of 250).
    painter.fillRect(pixmap.rect(), band);
    // In a height of 50, a 42 pixel square at y = 4 leaves 4 pixels above and below.
    paintMark(painter, QRectF(6, 4, 42, 42));

    QFont name(QStringLiteral("Tahoma"));
    name.setStyleHint(QFont::SansSerif);
    name.setPixelSize(24);
    name.setBold(true);
    painter.setFont(name);
    painter.setPen(Qt::white);
    painter.drawText(QRect(58, 2, 186, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Verlindo"));

    QFont motto = name;
    motto.setPixelSize(11);
    motto.setBold(false);
    painter.setFont(motto);
    painter.setPen(QColor(0xdd, 0xea, 0xf7));
    painter.drawText(QRect(59, 31, 186, 15), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("il catalogo delle tue canzoni"));
    return pixmap;
}
