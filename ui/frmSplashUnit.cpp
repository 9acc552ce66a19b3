/*
 * Paints a fixed-size start-up window by hand, a disc on a gradient with the program's title, and
 * keeps one label over it for the current step. setStep changes only that label, while paintEvent
 * draws everything else from constants.
 */
#include "ui/frmSplashUnit.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>

TfrmSplash::TfrmSplash(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setFixedSize(300, 250);
    lstat = new QLabel(QStringLiteral("Apertura programma...."), this);
    lstat->setObjectName(QStringLiteral("lstat"));
    lstat->setAttribute(Qt::WA_TranslucentBackground);
    QPalette pal = lstat->palette();
    pal.setColor(QPalette::WindowText, palette().color(QPalette::Dark));
    lstat->setPalette(pal);
    lstat->setGeometry(4, 216, 292, 16);
}

void TfrmSplash::setStep(const QString &text)
{
    lstat->setText(text);
    // setText alone only schedules a paint, which would wait for the event loop.
    lstat->repaint();
}

void TfrmSplash::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QLinearGradient sky(0, 0, 0, height());
    sky.setColorAt(0, QColor(0x1d, 0x3b, 0x6a));
    sky.setColorAt(1, QColor(0xe8, 0xee, 0xf6));
    p.fillRect(rect(), sky);

    // A disc: the picture of what the program keeps.
    const QPointF centre(150, 100);
    // The gradient's radius equals the ellipse's, so the last colour falls on the rim and the 0.7
    // stop lies 49 pixels out.
    QRadialGradient disc(centre, 70);
    disc.setColorAt(0, QColor(0xf4, 0xf4, 0xf8));
    disc.setColorAt(0.7, QColor(0xb8, 0xc8, 0xe0));
    disc.setColorAt(1, QColor(0x88, 0x99, 0xbb));
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(disc);
    p.setPen(QPen(QColor(0x55, 0x66, 0x88), 1));
    p.drawEllipse(centre, 70, 70);
    p.setBrush(QColor(0x1d, 0x3b, 0x6a));
    p.drawEllipse(centre, 12, 12);

    QFont title = font();
    title.setPointSize(20);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(0x1d, 0x3b, 0x6a));
    // The band runs from 172 to 208, between the disc's lower edge at 170 and the label at 216.
    p.drawText(QRect(0, 172, width(), 36), Qt::AlignCenter, QStringLiteral("Verlindo 0.2"));
}
