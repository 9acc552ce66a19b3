#pragma once

#include "platform/Dialogs.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <optional>

// Records every dialog shown and answers with scripted replies, queued per
// kind of dialog. Unscripted: askQuestion says No, inputQuery gives the
// default text, openFile and selectFolder are cancelled.
class FakeDialogs : public IDialogs {
public:
    enum class Kind {
        Error,
        Message,
        Question,
        Input,
        OpenFile,
        SelectFolder,
        SaveFile
    };
    enum class Icon {
        None,
        Error
    };

    struct Call {
        Kind kind;
        QString caption; // "Verlindo" for the error and plain message boxes
        QString text;    // message, prompt, or the folder dialog's start folder
        Icon icon = Icon::None;
        QString defaultText;       // inputQuery's default, openFile's default extension
        QList<FileFilter> filters; // openFile
    };

    void answerQuestion(bool yes) { questions_.enqueue(yes); }
    // Nothing: the user cancels, the default text comes back.
    void answerInput(std::optional<QString> text) { inputs_.enqueue(std::move(text)); }
    void answerOpenFile(std::optional<QString> path) { openFiles_.enqueue(std::move(path)); }
    void answerSelectFolder(std::optional<QString> path) { folders_.enqueue(std::move(path)); }
    void answerSaveFile(std::optional<SavedFile> file) { saves_.enqueue(std::move(file)); }

    const QList<Call> &calls() const { return calls_; }
    QList<Call> callsOf(Kind kind) const;
    // The texts of the error boxes, or of the plain messages, in order.
    QStringList errors() const;
    QStringList messages() const;
    void clear() { calls_.clear(); }

    void showError(const QString &text) override;
    void showMessage(const QString &text) override;
    bool askQuestion(const QString &caption, const QString &text) override;
    QString inputQuery(const QString &caption, const QString &prompt, const QString &defaultText) override;
    std::optional<QString> openFile(const QList<FileFilter> &filters, const QString &defaultExt) override;
    std::optional<QString> selectFolder(const QString &title, const QString &startFolder) override;
    std::optional<SavedFile> saveFile(const QList<FileFilter> &filters, const QString &suggestedName) override;

private:
    QStringList textsOf(Kind kind) const;

    QList<Call> calls_;
    QQueue<bool> questions_;
    QQueue<std::optional<QString>> inputs_;
    QQueue<std::optional<QString>> openFiles_;
    QQueue<std::optional<QString>> folders_;
    QQueue<std::optional<SavedFile>> saves_;
};
