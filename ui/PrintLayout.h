#pragma once

#include "catalogue/Export.h"
#include "ui/ListCommands.h"

#include <QFont>
#include <QFontMetricsF>
#include <QRectF>
#include <QSizeF>
#include <QStringList>

#include <cstddef>
#include <limits>
#include <string>
#include <vector>

class QPainter;
class QPrinter;

// The pages of a song list as they print: the heading on the first page, on
// every page a table "Posizione", "Titolo", "Canzone" whose long texts wrap,
// the last line ("N canzoni") after the last row, "Pagina N" at the foot.
namespace printing {

// A sheet of the printer, in its dots.
struct PageGeometry {
    QSizeF paper;
    QRectF printable; // where the printer prints, on the sheet
    double dotsPerPoint = 1;

    friend bool operator==(const PageGeometry &, const PageGeometry &) = default;
};

PageGeometry geometryOf(const QPrinter &printer);

// Lays the rows out page by page, as many at a time as its caller asks, so
// that a window shows the first pages while the others are still being made.
// A row's height depends on how many lines its texts wrap to, so a page's
// rows are known only once those before them are placed.
class PrintLayout {
public:
    struct Page {
        std::size_t firstRow = 0;
        std::size_t endRow = 0;
        bool summary = false; // the list's last line is on it
    };

    // At most `rowLimit` of the rows are placed (all of them when it is
    // larger than their count); the summary follows only the last of all, a
    // layout of fewer rows ends stopped.
    PrintLayout(listcommands::SongRows rows, exporting::Listing listing, PageGeometry geometry,
                std::size_t rowLimit = std::numeric_limits<std::size_t>::max());

    // Places up to `count` more rows; true once every row and the summary are placed.
    bool layOut(std::size_t count);
    // Ends the layout where it stands: the rows placed so far are the pages.
    void stop();

    bool finished() const { return finished_; }
    bool stopped() const { return stopped_; }
    std::size_t rowsPlaced() const { return next_; }
    std::size_t rowCount() const { return rows_.count; }
    // The pages made whole so far (the one being filled is not); every page
    // once finished.
    int pageCount() const { return int(pages_.size()) - (finished_ || pages_.empty() ? 0 : 1); }
    const Page &page(int index) const { return pages_[std::size_t(index)]; }
    const PageGeometry &geometry() const { return geometry_; }

    // Paints page `index` (from 0) with the painter's origin at the top left
    // of the printable area, one unit a printer dot.
    void paint(QPainter &painter, int index) const;

private:
    enum Column { Kind, Title, Path, Columns };

    QStringList wrap(const QString &text, const QFontMetricsF &metrics, const QFont &font, double width) const;
    // A row's texts, column by column, as they wrap in their cells.
    std::vector<QStringList> rowLines(std::size_t row) const;
    double rowHeight(const std::vector<QStringList> &lines) const;
    double tableTop(int page) const;
    void openPage();
    void paintRow(QPainter &painter, const std::vector<QStringList> &lines, double top, bool header) const;

    listcommands::SongRows rows_;
    exporting::Listing listing_;
    PageGeometry geometry_;
    std::size_t rowLimit_;

    QFont font_, boldFont_, headingFont_;
    QFontMetricsF metrics_, boldMetrics_, headingMetrics_;
    double padding_;
    double line_;          // a text line's height in a cell
    double columnLeft_[Columns + 1];
    QStringList headingLines_;
    double headingHeight_; // on the first page, with the space under it
    double bodyBottom_;    // where the foot begins
    double summaryHeight_;
    int maxLines_;         // a cell's lines that fit on a page

    // Each column's last field, as stored, and its lines: the kind and the
    // title are mostly the same from row to row.
    mutable std::string lastField_[Columns];
    mutable QStringList lastLines_[Columns];

    std::vector<Page> pages_;
    std::size_t next_ = 0;
    double y_ = 0; // where the next row goes on the page being filled
    bool finished_ = false;
    bool stopped_ = false;
};

} // namespace printing
