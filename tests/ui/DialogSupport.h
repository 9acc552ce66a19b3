#pragma once

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>

#include <functional>

// Works a modal dialog that a command is about to open: once it is shown,
// `work` runs on it; then, if it is still open, it is cancelled, so the
// command always gets its dialog back.
template <typename Dialog>
void whenShown(std::function<void(Dialog &)> work)
{
    QTimer::singleShot(0, [work] {
        auto *shown = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!shown)
            return;
        if (auto *dialog = qobject_cast<Dialog *>(shown))
            work(*dialog);
        if (shown->isVisible())
            shown->reject();
    });
}

// Whether a button is as wide as the style asks for its caption and glyph.
inline bool captionFits(const QPushButton *button)
{
    return button->width() >= button->sizeHint().width();
}
