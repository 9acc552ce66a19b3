/*
 * Shows modal Qt dialogs and turns their results into the caller's terms. The file and folder
 * dialogs give host paths, which go through toArchive to become drive-letter paths. A choice that
 * lies under no drive root yields nullopt, just as a cancelled dialog does, so a caller cannot
 * tell the two apart. Each call blocks until the user closes its dialog.
 */
#include "platform/QtDialogs.h"

#include "platform/PathMapping.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace {

QString applicationTitle()
{
    const QString name = QApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("Verlindo") : name;
}

// The caption as the dialog shows it ("File *.mp3", "Playlist Winamp 2.xx
// (*.m3u)"), followed by its patterns in brackets, the part the dialog
// filters by and, with HideNameFilterDetails, leaves out of sight. A filter
// without a caption shows its patterns.
QString nameFilter(const FileFilter &filter)
{
    // Caption "Playlist" with pattern "*.m3u;*.pls" becomes "Playlist (*.m3u *.pls)".
    QString patterns = filter.pattern;
    patterns.replace(u';', u' ');
    const QString bracketed = QStringLiteral("(%1)").arg(patterns);
    return (filter.caption.isEmpty() ? bracketed : filter.caption) + u' ' + bracketed;
}

// "*.m3u", ".m3u" and "m3u" all mean the suffix "m3u".
QString suffixOf(const QString &defaultExt)
{
    QString suffix = defaultExt;
    // Strips one character at a time, so "*.*" ends up empty and no suffix is added to typed
    // names.
    while (suffix.startsWith(u'*') || suffix.startsWith(u'.'))
        suffix.remove(0, 1);
    return suffix;
}

int showMessageBox(QWidget *parent, QMessageBox::Icon icon, const QString &caption, const QString &text,
                   QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, caption, text, buttons, parent);
    return box.exec();
}

} // namespace

// Neither argument is owned: `paths` must outlive this object, and a parent window must be
// replaced through setParent before it is destroyed.
QtDialogs::QtDialogs(const PathMapping &paths, QWidget *parent)
    : paths_(paths)
    , parent_(parent)
{
}

void QtDialogs::showError(const QString &text)
{
    showMessageBox(parent_, QMessageBox::Critical, applicationTitle(), text, QMessageBox::Ok);
}

void QtDialogs::showMessage(const QString &text)
{
    showMessageBox(parent_, QMessageBox::NoIcon, applicationTitle(), text, QMessageBox::Ok);
}

bool QtDialogs::askQuestion(const QString &caption, const QString &text)
{
    // Any result other than Yes counts as a refusal, including closing the box.
    return showMessageBox(parent_, QMessageBox::NoIcon, caption, text, QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes;
}

QString QtDialogs::inputQuery(const QString &caption, const QString &prompt, const QString &defaultText)
{
    bool accepted = false;
    const QString text = QInputDialog::getText(parent_, caption, prompt, QLineEdit::Normal, defaultText, &accepted);
    // Cancelling gives back the default text, so it looks the same as accepting it unchanged.
    return accepted ? text : defaultText;
}

std::optional<QString> QtDialogs::openFile(const QList<FileFilter> &filters, const QString &defaultExt)
{
    QFileDialog dialog(parent_);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile); // any typed name is taken, as it stands
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    QStringList nameFilters;
    for (const FileFilter &filter : filters)
        nameFilters.append(nameFilter(filter));
    dialog.setNameFilters(nameFilters);
    if (!nameFilters.isEmpty())
        dialog.selectNameFilter(nameFilters.first());
    // Qt adds this to a typed name without an extension: "list" with "*.m3u" becomes "list.m3u".
    dialog.setDefaultSuffix(suffixOf(defaultExt));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return toArchive(dialog.selectedFiles().first());
}

std::optional<SavedFile> QtDialogs::saveFile(const QList<FileFilter> &filters, const QString &suggestedName)
{
    QFileDialog dialog(parent_);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    QStringList nameFilters;
    for (const FileFilter &filter : filters)
        nameFilters.append(nameFilter(filter));
    dialog.setNameFilters(nameFilters);
    // With no filters, first() would have no element to give, and the dialog keeps no default
    // suffix.
    if (!nameFilters.isEmpty()) {
        dialog.selectNameFilter(nameFilters.first());
        dialog.setDefaultSuffix(suffixOf(filters.first().pattern));
    }
    // The name's extension follows the filter the user picks.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString &chosen) {
        const qsizetype at = nameFilters.indexOf(chosen);
        if (at >= 0)
            dialog.setDefaultSuffix(suffixOf(filters[at].pattern));
    });
    dialog.selectFile(suggestedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const std::optional<QString> path = toArchive(dialog.selectedFiles().first());
    if (!path)
        return std::nullopt;
    // The index refers to `filters`, since both lists share one order; indexOf's -1 for no match,
    // as with an empty list, becomes 0.
    return SavedFile{*path, int(qMax<qsizetype>(0, nameFilters.indexOf(dialog.selectedNameFilter())))};
}

std::optional<QString> QtDialogs::selectFolder(const QString &title, const QString &startFolder)
{
    // A start folder that maps to no drive gives an empty path, which leaves the starting place to
    // Qt.
    const QString folder = QFileDialog::getExistingDirectory(parent_, title, paths_.toHost(startFolder));
    if (folder.isEmpty())
        return std::nullopt;
    return toArchive(folder);
}

std::optional<QString> QtDialogs::toArchive(const QString &hostPath) const
{
    const QString path = paths_.toArchive(hostPath);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}
