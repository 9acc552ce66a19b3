// Renders the program's mark to the PNG icons of the desktop's icon theme:
//   verlindo-render-icons MARK.svg OUT_DIR SIZE...
// writes OUT_DIR/<SIZE>x<SIZE>/apps/verlindo.png for every size.

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

// Exits with 2 for too few arguments and 1 for an unreadable mark or a failed write; icons written
// before a failure stay in OUT_DIR.
int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "Uso: verlindo-render-icons MARK.svg OUT_DIR SIZE...\n");
        return 2;
    }
    QSvgRenderer mark(QString::fromLocal8Bit(argv[1]));
    if (!mark.isValid()) {
        std::fprintf(stderr, "%s: not a picture\n", argv[1]);
        return 1;
    }
    const QDir out(QString::fromLocal8Bit(argv[2]));
    for (int i = 3; i < argc; ++i) {
        // Text that is no number gives 0, hence a null image whose save fails, so the run ends at
        // that argument.
        const int size = QByteArray(argv[i]).toInt();
        QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels, so they are cleared before the mark is drawn
        // over them.
        icon.fill(Qt::transparent);
        QPainter painter(&icon);
        painter.setRenderHint(QPainter::Antialiasing);
        mark.render(&painter, QRectF(0, 0, size, size));
        painter.end();
        // Both %1 take the size: 48 gives "48x48/apps".
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        if (!out.mkpath(folder) || !icon.save(out.filePath(folder + QStringLiteral("/verlindo.png")))) {
            std::fprintf(stderr, "cannot write the %dx%d icon\n", size, size);
            return 1;
        }
    }
    return 0;
}
