#pragma once

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

// Works a modal dialog that a command is about to open: once it is shown,
// `work` runs on it; then, if it is still open, it is cancelled, so the
// command always gets its dialog back. A dialog of another kind, or none,
// fails the test (and is closed, so the test ends instead of hanging).
template <typename Dialog>
void whenShown(std::function<void(Dialog &)> work)
{
    QTimer::singleShot(0, [work] {
        QWidget *modal = QApplication::activeModalWidget();
        auto *dialog = qobject_cast<Dialog *>(modal);
        if (!dialog) {
            ADD_FAILURE() << "the dialog expected is not open";
            if (modal)
                modal->close();
            return;
        }
        work(*dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
}

// Whether a button is as wide as the style asks for its caption and glyph.
inline bool captionFits(const QPushButton *button)
{
    return button->width() >= button->sizeHint().width();
}
