#pragma once

#include "platform/Dialogs.h"

class PathMapping;
class QWidget;

// The standard dialogs as Qt windows, modal over `parent` (which may be null).
class QtDialogs : public IDialogs {
public:
    QtDialogs(const PathMapping &paths, QWidget *parent);
    // The window the dialogs stand over from now on (centred on it).
    void setParent(QWidget *parent) { parent_ = parent; }

    void showError(const QString &text) override;
    void showMessage(const QString &text) override;
    bool askQuestion(const QString &caption, const QString &text) override;
    QString inputQuery(const QString &caption, const QString &prompt, const QString &defaultText) override;
    std::optional<QString> openFile(const QList<FileFilter> &filters, const QString &defaultExt) override;
    std::optional<SavedFile> saveFile(const QList<FileFilter> &filters, const QString &suggestedName) override;
    std::optional<QString> selectFolder(const QString &title, const QString &startFolder) override;

private:
    std::optional<QString> toArchive(const QString &hostPath) const;

    const PathMapping &paths_;
    QWidget *parent_;
};
