#pragma once

#include "ui/PrintLayout.h"

#include <QDialog>
#include <QPrinter>
#include <QTimer>
#include <QWidget>

#include <memory>

class IDialogs;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace printing {

// One page of a layout, fitted into the widget as a sheet of paper.
class PageView : public QWidget {
    Q_OBJECT
public:
    explicit PageView(QWidget *parent = nullptr);
    void show(const PrintLayout *layout, int page);
    int page() const { return page_; }

signals:
    // PgUp, PgDn, Home and End: the page the user asks for (from 0, maybe
    // beyond the last).
    void pageWanted(int page);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    const PrintLayout *layout_ = nullptr;
    int page_ = 0;
};

// "Anteprima di stampa": a list's pages, the first shown at once while the
// others are laid out on the event loop, a little at a time, so the window
// answers throughout; "Annulla" stops the layout, "Stampa ..." prints the
// pages through the printer dialog.
class PrintPreviewDialog : public QDialog {
    Q_OBJECT
public:
    PrintPreviewDialog(IDialogs &dialogs, listcommands::SongRows rows, exporting::Listing listing,
                       QWidget *parent = nullptr);
    ~PrintPreviewDialog() override;

    PrintLayout &layout() { return *layout_; }
    QPrinter &printer() { return printer_; }

    // The laying out of the next rows, for about `budgetMs` milliseconds.
    void layOutMore(int budgetMs);
    void stopClick();
    void printClick();
    void showPage(int page);
    // Prints the pages to `printer` (its page range, or all): laid out again
    // when its sheet is not the preview's. False when the user stopped it or
    // the printer failed.
    bool printTo(QPrinter &printer);

    PageView *view;
    QPushButton *printButton, *previousButton, *nextButton, *closeButton, *stopButton;
    QSpinBox *pageBox;
    QLabel *pageCountLabel, *progressLabel;
    QProgressBar *progress;

private:
    void buildLayout();
    void showProgress();

    IDialogs &dialogs_;
    listcommands::SongRows rows_;
    exporting::Listing listing_;
    QPrinter printer_;
    std::unique_ptr<PrintLayout> layout_;
    QTimer layoutTimer_;
};

// The file a print to PDF proposes for `heading`: a name any file system
// takes, in the user's documents folder (the home folder when there is none).
QString pdfFileFor(const QString &heading);

} // namespace printing
