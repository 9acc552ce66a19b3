#pragma once

#include <QWidget>

class QLabel;

// The start-up window: a picture and the current step in `lstat`.
class TfrmSplash : public QWidget {
    Q_OBJECT
public:
    explicit TfrmSplash(QWidget *parent = nullptr);

    // Shows a step and paints it at once (the start-up blocks the event loop).
    void setStep(const QString &text);

    QLabel *lstat;

protected:
    void paintEvent(QPaintEvent *event) override;
};
