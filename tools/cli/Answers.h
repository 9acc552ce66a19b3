#pragma once

#include "platform/Dialogs.h"

#include <QString>

namespace cli {

// The dialogs of a window answered from the command line: every question
// gets the answer given, the text prompt gets the text given, plain messages
// are printed on standard output and errors on standard error.
class Answers : public IDialogs {
public:
    Answers(bool yes, QString text)
        : yes_(yes)
        , text_(std::move(text))
    {
    }

    void showError(const QString &text) override;
    void showMessage(const QString &text) override;
    bool askQuestion(const QString &, const QString &) override { return yes_; }
    QString inputQuery(const QString &, const QString &, const QString &) override { return text_; }
    std::optional<QString> openFile(const QList<FileFilter> &, const QString &) override { return std::nullopt; }
    std::optional<QString> selectFolder(const QString &, const QString &) override { return std::nullopt; }
    std::optional<SavedFile> saveFile(const QList<FileFilter> &, const QString &) override { return std::nullopt; }

private:
    bool yes_;
    QString text_;
};

} // namespace cli
