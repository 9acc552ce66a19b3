/*
 * Breaks a song list into pages and paints any one of them, measuring throughout in printer dots.
 * The constructor fixes the fonts, the column edges and the bands of the page; layOut() then
 * measures the rows in order and records for a page no more than its range of rows. paint() wraps
 * those rows again through the same rowLines() and rowHeight(), so what it draws takes the heights
 * the page breaks were chosen from. Between calls to layOut() the state is next_, y_ and the last
 * entry of pages_.
 */
#include "ui/PrintLayout.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <string>

namespace printing {

namespace {

// Sizes in points (1/72 inch), as a printed page is measured.
constexpr double kTextPoints = 9;
constexpr double kHeadingPoints = 14;
constexpr double kPaddingPoints = 2;
constexpr double kGapPoints = 6;
constexpr double kBorderPoints = 0.5;

// A font of `points` on the printer: sized in its dots, so that it keeps its
// size on the sheet wherever the page is painted (a preview scales it).
QFont fontOf(double points, double dotsPerPoint, bool bold)
{
    QFont font;
    // Qt takes only pixel sizes above zero, hence the floor of 1. At 600 dots per inch a point is
    // 8.33 dots, so 9 points become 75 pixels.
    font.setPixelSize(std::max(1, int(std::lround(points * dotsPerPoint))));
    font.setBold(bold);
    return font;
}

QString columnCaption(int column)
{
    static const char *const captions[] = {"Posizione", "Titolo", "Canzone"};
    return QString::fromLatin1(captions[column]);
}

} // namespace

PageGeometry geometryOf(const QPrinter &printer)
{
    const QPageLayout layout = printer.pageLayout();
    const int resolution = printer.resolution();
    return {QSizeF(layout.fullRectPixels(resolution).size()), QRectF(layout.paintRectPixels(resolution)),
            resolution / 72.0};
}

// rowLimit_ reads the count from rows_, as the parameter has been moved from by then; this relies
// on rows_ being declared before rowLimit_, just as the metrics rely on the fonts before them.
PrintLayout::PrintLayout(listcommands::SongRows rows, exporting::Listing listing, PageGeometry geometry,
                         std::size_t rowLimit)
    : rows_(std::move(rows))
    , listing_(std::move(listing))
    , geometry_(geometry)
    , rowLimit_(std::min(rowLimit, rows_.count))
    , font_(fontOf(kTextPoints, geometry.dotsPerPoint, false))
    , boldFont_(fontOf(kTextPoints, geometry.dotsPerPoint, true))
    , headingFont_(fontOf(kHeadingPoints, geometry.dotsPerPoint, true))
    , metrics_(font_)
    , boldMetrics_(boldFont_)
    , headingMetrics_(headingFont_)
{
    const double dpp = geometry.dotsPerPoint;
    const double width = geometry.printable.width();
    const double height = geometry.printable.height();
    padding_ = kPaddingPoints * dpp;
    // Header and body rows share the taller of the two spacings, so one row formula serves both.
    line_ = std::max(metrics_.lineSpacing(), boldMetrics_.lineSpacing());

    const double kindWidth =
        std::max(boldMetrics_.horizontalAdvance(columnCaption(Kind)), metrics_.horizontalAdvance(QStringLiteral("[cartella]")))
        + 2 * padding_;
    // The first column is as wide as its longest expected text; the title gets 35% of what is left
    // and the path the rest. With a width of 4000 and a first column of 400, the path starts at
    // 400 + 3600 * 0.35 = 1660. The extra last edge lets a column's width be read as the next edge
    // minus its own.
    columnLeft_[Kind] = 0;
    columnLeft_[Title] = kindWidth;
    columnLeft_[Path] = kindWidth + (width - kindWidth) * 0.35;
    columnLeft_[Columns] = width;

    // wrap() reads maxLines_, but the real limit depends on the heading's height, so the heading
    // is wrapped without one.
    maxLines_ = std::numeric_limits<int>::max();
    headingLines_ = wrap(listing_.heading, headingMetrics_, headingFont_, width);
    headingHeight_ = headingLines_.size() * headingMetrics_.lineSpacing() + kGapPoints * dpp;
    bodyBottom_ = height - line_ - kGapPoints * dpp;
    summaryHeight_ = kGapPoints * dpp + line_;
    // Every row fits on any page, the first one too: longer cells are cut.
    const double room = bodyBottom_ - headingHeight_ - 2 * (line_ + 2 * padding_);
    // The room already leaves out the header row and the padding of the row itself: 1000 dots with
    // lines of 40 allow 25 lines. The minimum of 1 matters, since with 0 the test in wrap() would
    // never match and nothing would be cut.
    maxLines_ = std::max(1, int(room / line_));
}

bool PrintLayout::layOut(std::size_t count)
{
    for (; count > 0 && !finished_ && next_ < rowLimit_; --count) {
        const double height = rowHeight(rowLines(next_));
        // A row that would cross bodyBottom_ starts a new page, unless the current page has no row
        // yet; moving it then would just leave an empty page behind. With y_ at 900, a height of
        // 120 and the bottom at 1000, the row moves on.
        if (pages_.empty() || (y_ + height > bodyBottom_ && pages_.back().endRow > pages_.back().firstRow))
            openPage();
        y_ += height;
        pages_.back().endRow = ++next_;
    }
    // An empty list arrives here on the first call and gets one page holding the summary alone. A
    // limit below the row count finishes without a summary and counts as stopped.
    if (!finished_ && next_ == rowLimit_) {
        if (rowLimit_ == rows_.count) {
            if (pages_.empty() || y_ + summaryHeight_ > bodyBottom_)
                openPage();
            pages_.back().summary = true;
        }
        finished_ = true;
        stopped_ = rowLimit_ < rows_.count;
    }
    return finished_;
}

// Once finished_ is set, pageCount() includes the partly filled page too. A layout that had
// already finished keeps its stopped_ value.
void PrintLayout::stop()
{
    if (!finished_)
        stopped_ = finished_ = true;
}

void PrintLayout::openPage()
{
    pages_.push_back({next_, next_, false});
    // Rows start below the header row, whose height here must equal what rowHeight() gives for
    // one-line captions, or paint() would drift from the page breaks. The page is pushed first
    // because tableTop() takes its index.
    y_ = tableTop(int(pages_.size()) - 1) + line_ + 2 * padding_;
}

double PrintLayout::tableTop(int page) const
{
    return page == 0 ? headingHeight_ : 0;
}

QStringList PrintLayout::wrap(const QString &text, const QFontMetricsF &metrics, const QFont &font,
                              double width) const
{
    // Text that fits, an empty one included, comes back as a single line, so a wrapped cell has at
    // least one entry.
    if (metrics.horizontalAdvance(text) <= width)
        return {text};
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // The last line allowed takes all the remaining text and ends it with an ellipsis. With a
        // limit of 3 this happens once two lines are stored and the third does not reach the end
        // of the text.
        if (lines.size() + 1 == maxLines_ && line.textStart() + line.textLength() < text.size()) {
            lines.append(metrics.elidedText(text.mid(line.textStart()), Qt::ElideRight, width));
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

std::vector<QStringList> PrintLayout::rowLines(std::size_t row) const
{
    const exporting::Row fields = rows_.row(row);
    const std::string_view field[Columns] = {fields.kind, fields.title, fields.path};
    std::vector<QStringList> lines;
    lines.reserve(Columns);
    for (int column = Kind; column < Columns; ++column) {
        // The stored lines stay valid because widths and maxLines_ no longer change after
        // construction. The isEmpty() test covers a first field that is empty: it equals the
        // initial lastField_ although nothing has been wrapped yet. Both layOut() and paint()
        // write to this cache, so they must not run at the same time on two threads.
        if (field[column] != lastField_[column] || lastLines_[column].isEmpty()) {
            // Control characters show as the export writes them.
            std::string escaped;
            exporting::appendEscaped(escaped, field[column]);
            const double width = columnLeft_[column + 1] - columnLeft_[column] - 2 * padding_;
            lastLines_[column] =
                wrap(QString::fromUtf8(escaped.data(), qsizetype(escaped.size())), metrics_, font_, width);
            lastField_[column] = field[column];
        }
        lines.push_back(lastLines_[column]);
    }
    return lines;
}

double PrintLayout::rowHeight(const std::vector<QStringList> &lines) const
{
    qsizetype most = 1;
    for (const QStringList &cell : lines)
        most = std::max(most, cell.size());
    return double(most) * line_ + 2 * padding_;
}

void PrintLayout::paint(QPainter &painter, int index) const
{
    // The index is not checked: it must name a page already in pages_.
    const Page &page = pages_[std::size_t(index)];
    const double width = geometry_.printable.width();
    painter.save();
    painter.setPen(Qt::black);
    double y = 0;
    if (index == 0) {
        painter.setFont(headingFont_);
        for (const QString &line : headingLines_) {
            painter.drawText(QPointF(0, y + headingMetrics_.ascent()), line);
            y += headingMetrics_.lineSpacing();
        }
        // This adds the gap under the heading and lands on the same top as tableTop(0).
        y = headingHeight_;
    }
    // A page opened for the summary alone has no rows and so gets no table header.
    if (page.endRow > page.firstRow) {
        const std::vector<QStringList> header{{columnCaption(Kind)}, {columnCaption(Title)}, {columnCaption(Path)}};
        paintRow(painter, header, y, true);
        y += rowHeight(header);
        for (std::size_t row = page.firstRow; row < page.endRow; ++row) {
            const std::vector<QStringList> lines = rowLines(row);
            paintRow(painter, lines, y, false);
            y += rowHeight(lines);
        }
    }
    // On a page without a table the painter may still hold the heading font.
    painter.setFont(font_);
    if (page.summary)
        painter.drawText(QPointF(0, y + kGapPoints * geometry_.dotsPerPoint + metrics_.ascent()), listing_.summary);
    const QString foot = QStringLiteral("Pagina %1").arg(index + 1);
    // drawText() takes the baseline, so the descent is kept free above the bottom edge. A foot 300
    // wide on a width of 4000 starts at 1850.
    painter.drawText(QPointF((width - metrics_.horizontalAdvance(foot)) / 2,
                             geometry_.printable.height() - metrics_.descent()),
                     foot);
    painter.restore();
}

void PrintLayout::paintRow(QPainter &painter, const std::vector<QStringList> &lines, double top, bool header) const
{
    const double height = rowHeight(lines);
    painter.setFont(header ? boldFont_ : font_);
    const QFontMetricsF &metrics = header ? boldMetrics_ : metrics_;
    for (int column = Kind; column < Columns; ++column) {
        // Each cell takes the full height of the row, so the borders meet even where one column
        // wraps to more lines than the others.
        const QRectF cell(columnLeft_[column], top, columnLeft_[column + 1] - columnLeft_[column], height);
        painter.setPen(QPen(QColor(0x99, 0x99, 0x99), kBorderPoints * geometry_.dotsPerPoint));
        // The brush stays set on the painter from the header row, so body cells have to clear it.
        painter.setBrush(header ? QBrush(QColor(0xe8, 0xe8, 0xe8)) : QBrush(Qt::NoBrush));
        painter.drawRect(cell);
        painter.setPen(Qt::black);
        double baseline = top + padding_ + metrics.ascent();
        for (const QString &line : lines[std::size_t(column)]) {
            painter.drawText(QPointF(cell.left() + padding_, baseline), line);
            baseline += line_;
        }
    }
}

} // namespace printing
