#pragma once

#include <QList>
#include <QString>
#include <optional>

// One filter of the file open dialog: "Playlist Winamp 2.xx (*.m3u)" listing "*.m3u".
struct FileFilter {
    QString caption;
    QString pattern;
};

// A file chosen to save into, and which filter was selected (from 0).
struct SavedFile {
    QString path;
    int filter = 0;
};

// The program's standard dialogs. Paths given and returned are archive paths.
class IDialogs {
public:
    virtual ~IDialogs() = default;

    // Error icon, the text, one OK button.
    virtual void showError(const QString &text) = 0;
    // No icon, one OK button, captioned with the application title "Verlindo".
    virtual void showMessage(const QString &text) = 0;
    // No icon, Yes and No; only Yes is consent.
    virtual bool askQuestion(const QString &caption, const QString &text) = 0;
    // Edit field filled with `defaultText`; OK gives the edited text, Cancel the default unchanged.
    virtual QString inputQuery(const QString &caption, const QString &prompt, const QString &defaultText) = 0;
    // The chosen file, or nothing when cancelled. The first filter is selected.
    virtual std::optional<QString> openFile(const QList<FileFilter> &filters, const QString &defaultExt) = 0;
    // The file to save into, or nothing when cancelled. The first filter is
    // selected; `suggestedName` stands in the name field.
    virtual std::optional<SavedFile> saveFile(const QList<FileFilter> &filters, const QString &suggestedName) = 0;
    // The chosen folder, or nothing when cancelled.
    virtual std::optional<QString> selectFolder(const QString &title, const QString &startFolder) = 0;
};
