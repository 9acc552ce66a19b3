/*
 * Shows a list's pages while later ones are still being laid out, and prints them. The dialog's
 * constructor lays out rows until a first page is whole; a timer then runs layOutMore() from the
 * event loop until the layout finishes or stopClick() ends it. Keys, buttons and the page box all
 * lead to showPage(), which brings the number into range, while showProgress() updates whatever
 * depends on how far the layout has come. printClick() lets the user set up the printer, and
 * printTo() paints with the preview's layout or, for a different sheet, with a new one.
 */
#include "ui/PrintPreview.h"

#include "platform/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <algorithm>

namespace printing {

namespace {

// Rows laid out between two looks at the clock.
constexpr std::size_t kRowsPerLook = 64;
// The laying out's share of each turn of the event loop.
constexpr int kBudgetMs = 30;

QString pagesText(int pages)
{
    return pages == 1 ? QStringLiteral("1 pagina") : QStringLiteral("%1 pagine").arg(pages);
}

} // namespace

QString pdfFileFor(const QString &heading)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // writableLocation() can name a folder that does not exist, so a name that is not empty is not
    // enough.
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    return QDir(folder).filePath(exporting::safeFileName(heading) + QStringLiteral(".pdf"));
}

PageView::PageView(QWidget *parent)
    : QWidget(parent)
{
    // Without a focus policy the widget would not take the focus by click or Tab, and the paging
    // keys would not reach it.
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(200, 260);
}

// Keeps the pointer without owning it, so the layout must live as long as the view may paint. This
// name hides QWidget::show(), which cannot be called without arguments through a PageView.
void PageView::show(const PrintLayout *layout, int page)
{
    layout_ = layout;
    page_ = page;
    update();
}

void PageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x80, 0x80, 0x80));
    // A page still being filled is outside pageCount(), so the grey background alone is drawn for
    // it.
    if (!layout_ || page_ >= layout_->pageCount())
        return;
    const PageGeometry &sheet = layout_->geometry();
    const double margin = 12;
    // The smaller ratio makes the whole sheet fit. A sheet of 5000 by 7000 dots in a widget of 624
    // by 724 pixels gives 0.12 and 0.1, so it is drawn 500 by 700. A widget no larger than its
    // margins gives zero or less, and no sheet is drawn.
    const double scale = std::min((width() - 2 * margin) / sheet.paper.width(),
                                  (height() - 2 * margin) / sheet.paper.height());
    if (scale <= 0)
        return;
    const QSizeF size = sheet.paper * scale;
    const QRectF paper(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    painter.fillRect(paper.translated(3, 3), QColor(0x50, 0x50, 0x50));
    painter.fillRect(paper, Qt::white);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The order matters: the first shift is in widget pixels, the second, after scaling, in
    // printer dots. Together they put the origin at the corner of the printable area, where
    // PrintLayout::paint() expects it.
    painter.translate(paper.topLeft());
    painter.scale(scale, scale);
    painter.translate(sheet.printable.topLeft());
    layout_->paint(painter, page_);
}

// The view does not turn the page itself: it asks, possibly for page -1 or one past the end, and
// showPage() clamps the number and calls show(). Keys it has no use for go to the base class, so
// that the dialog can still react to them.
void PageView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_PageDown:
        emit pageWanted(page_ + 1);
        break;
    case Qt::Key_PageUp:
        emit pageWanted(page_ - 1);
        break;
    case Qt::Key_Home:
        emit pageWanted(0);
        break;
    case Qt::Key_End:
        emit pageWanted(std::max(0, layout_ ? layout_->pageCount() - 1 : 0));
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

PrintPreviewDialog::PrintPreviewDialog(IDialogs &dialogs, listcommands::SongRows rows, exporting::Listing listing,
                                       QWidget *parent)
    : QDialog(parent)
    , dialogs_(dialogs)
    , rows_(std::move(rows))
    , listing_(std::move(listing))
    , printer_(QPrinter::HighResolution)
{
    setObjectName(QStringLiteral("PrintPreview"));
    setWindowTitle(QStringLiteral("Anteprima di stampa"));
    const QString name = exporting::safeFileName(listing_.heading);
    printer_.setDocName(name);
    // Without a printer the dialog offers the PDF file alone: propose it
    // where a user keeps documents. With one, the printer stays the choice.
    if (printer_.outputFormat() == QPrinter::PdfFormat)
        printer_.setOutputFileName(pdfFileFor(listing_.heading));
    // The layout gets copies of the rows and the listing, because printTo() may need them again
    // for another sheet.
    layout_ = std::make_unique<PrintLayout>(rows_, listing_, geometryOf(printer_));
    // The page being filled is not counted, so this ends when a second page opens, or when a short
    // list is finished with its single page.
    while (layout_->pageCount() == 0 && !layout_->layOut(kRowsPerLook)) {
    }
    buildLayout();
    // With an interval of 0 the timer fires each time the event loop has handled its waiting
    // events, so input and painting get their turn between two batches.
    layoutTimer_.setInterval(0);
    connect(&layoutTimer_, &QTimer::timeout, this, [this] { layOutMore(kBudgetMs); });
    if (!layout_->finished())
        layoutTimer_.start();
    showPage(0);
    showProgress();
}

PrintPreviewDialog::~PrintPreviewDialog() = default;

void PrintPreviewDialog::buildLayout()
{
    view = new PageView(this);
    connect(view, &PageView::pageWanted, this, &PrintPreviewDialog::showPage);

    progressLabel = new QLabel(this);
    progress = new QProgressBar(this);
    progress->setTextVisible(false);
    stopButton = new QPushButton(QStringLiteral("Annulla"), this);
    connect(stopButton, &QPushButton::clicked, this, &PrintPreviewDialog::stopClick);
    auto *progressRow = new QHBoxLayout;
    progressRow->addWidget(progressLabel, 1);
    progressRow->addWidget(progress, 1);
    progressRow->addWidget(stopButton);

    printButton = new QPushButton(QStringLiteral("&Stampa ..."), this);
    previousButton = new QPushButton(QStringLiteral("&Precedente"), this);
    nextButton = new QPushButton(QStringLiteral("S&uccessiva"), this);
    closeButton = new QPushButton(QStringLiteral("&Chiudi"), this);
    pageBox = new QSpinBox(this);
    pageBox->setMinimum(1);
    pageBox->setAccelerated(true);
    auto *pageLabel = new QLabel(QStringLiteral("P&agina"), this);
    pageLabel->setBuddy(pageBox);
    pageCountLabel = new QLabel(this);
    connect(printButton, &QPushButton::clicked, this, &PrintPreviewDialog::printClick);
    connect(previousButton, &QPushButton::clicked, this, [this] { showPage(view->page() - 1); });
    connect(nextButton, &QPushButton::clicked, this, [this] { showPage(view->page() + 1); });
    // The box counts from 1 and the view from 0.
    connect(pageBox, &QSpinBox::valueChanged, this, [this](int page) { showPage(page - 1); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(printButton);
    buttons->addStretch(1);
    buttons->addWidget(previousButton);
    buttons->addWidget(pageLabel);
    buttons->addWidget(pageBox);
    buttons->addWidget(pageCountLabel);
    buttons->addWidget(nextButton);
    buttons->addStretch(1);
    buttons->addWidget(closeButton);

    auto *column = new QVBoxLayout(this);
    column->addWidget(view, 1);
    column->addLayout(progressRow);
    column->addLayout(buttons);

    QSize size(720, 940);
    // The preferred size is cut to 90% of the free screen area, so that on a low screen the row of
    // buttons stays in sight.
    if (const QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() * 0.9);
    resize(size);
    // The view starts with the focus, so the paging keys work at once.
    view->setFocus();
}

void PrintPreviewDialog::layOutMore(int budgetMs)
{
    QElapsedTimer clock;
    clock.start();
    // The clock is read after a batch, so even a budget of 0 places up to 64 rows, and a call can
    // overrun its budget by the time of one batch.
    while (!layout_->layOut(kRowsPerLook) && clock.elapsed() < budgetMs) {
    }
    if (layout_->finished())
        layoutTimer_.stop();
    showProgress();
}

void PrintPreviewDialog::stopClick()
{
    // Stopping makes the partly filled page count as well: three whole pages and a started one
    // become four, which showProgress() then displays.
    layout_->stop();
    layoutTimer_.stop();
    showProgress();
}

void PrintPreviewDialog::showPage(int page)
{
    // With three pages, a request for 7 shows index 2 and one for -1 shows index 0. While no page
    // is counted the result is 0.
    page = std::clamp(page, 0, std::max(0, layout_->pageCount() - 1));
    view->show(layout_.get(), page);
    // Without the blocker, setting the value would emit valueChanged and call showPage() a second
    // time.
    const QSignalBlocker quiet(pageBox);
    pageBox->setValue(page + 1);
    previousButton->setEnabled(page > 0);
    nextButton->setEnabled(page + 1 < layout_->pageCount());
}

void PrintPreviewDialog::showProgress()
{
    const PrintLayout &layout = *layout_;
    const bool running = !layout.finished();
    // The page count only grows while a layout runs, so raising the maximum never moves the box
    // off its page. It stays at least 1, the minimum of the box.
    pageBox->setMaximum(std::max(1, layout.pageCount()));
    pageCountLabel->setText(QStringLiteral("di %1%2").arg(layout.pageCount()).arg(running ? QStringLiteral(" ...")
                                                                                           : QString()));
    // A user waiting on the last finished page gets the button back as soon as another page is
    // whole.
    nextButton->setEnabled(view->page() + 1 < layout.pageCount());
    if (running) {
        progressLabel->setText(QStringLiteral("Impaginazione: %1 canzoni su %2").arg(layout.rowsPlaced())
                                   .arg(layout.rowCount()));
        // Progress bars count in int, so larger row counts are capped at INT_MAX.
        progress->setMaximum(int(std::min<std::size_t>(layout.rowCount(), INT_MAX)));
        progress->setValue(int(std::min<std::size_t>(layout.rowsPlaced(), INT_MAX)));
    } else if (layout.stopped()) {
        progressLabel->setText(QStringLiteral("Impaginazione interrotta: %1 canzoni su %2 in %3.")
                                   .arg(layout.rowsPlaced())
                                   .arg(layout.rowCount())
                                   .arg(pagesText(layout.pageCount())));
    } else {
        // Both texts go in with one arg() call, so a "%2" inside the summary would not be taken
        // for a placeholder.
        progressLabel->setText(QStringLiteral("%1 in %2.").arg(listing_.summary, pagesText(layout.pageCount())));
    }
    progress->setVisible(running);
    stopButton->setVisible(running);
    // Printing waits for the end of the layout. printTo() processes events as it works, and a
    // timer still running would advance the same layout in between.
    printButton->setEnabled(!running);
}

void PrintPreviewDialog::printClick()
{
    // The dialog changes printer_ itself, so afterwards its sheet may differ from the one the
    // preview was laid out for; printTo() compares the two.
    QPrintDialog dialog(&printer_, this);
    dialog.setWindowTitle(QStringLiteral("Stampa"));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    dialog.setMinMax(1, std::max(1, layout_->pageCount()));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // printTo() also returns false when the user cancels, so an error is shown only if the printer
    // reports one.
    if (!printTo(printer_) && printer_.printerState() == QPrinter::Error)
        dialogs_.showError(QStringLiteral("Impossibile stampare: la stampante o il file \"%1\" non risponde.")
                               .arg(printer_.outputFileName().isEmpty() ? printer_.printerName()
                                                                        : printer_.outputFileName()));
}

bool PrintPreviewDialog::printTo(QPrinter &printer)
{
    // Another sheet (its size, its margins, turned) is laid out again, as far
    // as the preview's layout went.
    std::unique_ptr<PrintLayout> other;
    PrintLayout *layout = layout_.get();
    if (!(geometryOf(printer) == layout_->geometry())) {
        // The rows placed so far become the new limit: a preview stopped at 500 of 2000 songs
        // prints those 500 without a summary. After a complete preview the limit equals the row
        // count and the summary is printed.
        other = std::make_unique<PrintLayout>(rows_, listing_, geometryOf(printer), layout_->rowsPlaced());
        layout = other.get();
    }
    // Page numbers count from 1 and 0 means not set. A range from 3 to 0 prints from page 3 to the
    // end, where the loop stops because the layout has no further page.
    const bool range = printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0;
    const int first = range ? printer.fromPage() : 1;
    const int last = range && printer.toPage() > 0 ? printer.toPage() : std::numeric_limits<int>::max();

    QProgressDialog shown(this);
    shown.setWindowTitle(QStringLiteral("Stampa"));
    shown.setCancelButtonText(QStringLiteral("Annulla"));
    shown.setWindowModality(Qt::WindowModal);
    shown.setMinimumDuration(500);
    // The bar can reach its maximum before the work is over, as when the summary has a page of its
    // own after the last row. Closing or resetting by itself would then end the dialog too early.
    shown.setAutoClose(false);
    shown.setAutoReset(false);
    // Progress is measured in rows because the page count of a new layout is unknown until it is
    // finished.
    shown.setMaximum(int(std::min<std::size_t>(layout->rowCount(), INT_MAX)));

    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    for (int page = first; page <= last; ++page) {
        // Rows are laid out just far enough for this page to be whole. Pages before the range are
        // laid out too, since their rows decide where this page begins, but they are not painted.
        while (layout->pageCount() < page && !layout->layOut(kRowsPerLook)) {
        }
        if (page > layout->pageCount())
            break;
        // begin() has already opened the first sheet, so newPage() is called from the second
        // printed page on.
        if (page > first && !printer.newPage())
            return false;
        layout->paint(painter, page - 1);
        shown.setLabelText(QStringLiteral("Stampa della pagina %1").arg(page));
        shown.setValue(int(std::min<std::size_t>(layout->page(page - 1).endRow, INT_MAX)));
        // The loop blocks the event loop, so a click on the cancel button is noticed only here,
        // between two pages.
        QApplication::processEvents();
        if (shown.wasCanceled()) {
            printer.abort();
            return false;
        }
    }
    return painter.end();
}

} // namespace printing
