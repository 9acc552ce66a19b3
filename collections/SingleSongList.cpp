#include "collections/SingleSongList.h"

#include "platform/Dialogs.h"
#include "store/ArchivePaths.h"
#include "store/FileError.h"
#include "store/IniFile.h"
#include "store/ListFile.h"

#include <QFile>
#include <QFileInfo>

#include <optional>

namespace collections {

namespace {

const QString kApplyReminder = QStringLiteral("Clicca su Applica per salvare le modifiche.");

} // namespace

bool hasRecognisedExtension(const QString &path, const QStringList &patterns)
{
    const QString text = foldAscii(QStringLiteral("*.") + (path.size() < 3 ? path : path.right(3)));
    for (const QString &pattern : patterns) {
        if (foldAscii(pattern) == text)
            return true;
    }
    return false;
}

QStringList SingleSongList::load(const ArchivePaths &paths)
{
    QStringList errors;
    const bool haveTitles = QFileInfo(paths.fileTitles()).isFile();
    const bool haveSongs = QFileInfo(paths.fileList()).isFile();
    if (!haveTitles)
        errors << QStringLiteral(
            "Impossibile aprire il file contenente l'elenco dei titoli del file. File non trovato.");
    if (!haveSongs)
        errors << QStringLiteral(
            "Impossibile aprire il file contenente l'elenco dei canzoni aggiunte. File non trovato.");
    beginResetModel();
    paths_.clear();
    titles_.clear();
    if (errors.isEmpty()) {
        titles_ = listfile::read(paths.fileTitles());
        paths_ = listfile::read(paths.fileList());
        titles_.resize(paths_.size());
    }
    endResetModel();
    return errors;
}

bool SingleSongList::edit(int number, IDialogs &dialogs, const QStringList &patterns)
{
    if (number < 1 || number > count())
        return false;
    const int r = number - 1;
    const QString oldPath = paths_[r];
    const QString oldTitle = titles_[r];
    const QString path = listfile::singleLine(
        dialogs.inputQuery(QStringLiteral("Inserisci il nuovo nome del file: "), QStringLiteral("Modifica nome file"),
                           oldPath));
    if (!hasRecognisedExtension(path, patterns)) {
        dialogs.showError(QStringLiteral("Scrivi un file con l' estensione appropriata, stabilita nel form avanzate."));
        return false;
    }
    if (path != oldPath && paths_.contains(path)) {
        dialogs.showError(QStringLiteral("Canzone già presente nell'archivio. Selezionane o scrivine un'altra."));
        return false;
    }
    const QString title = listfile::singleLine(
        dialogs.inputQuery(QStringLiteral("Inserisci il nuovo titolo per il file da modificare: "),
                           QStringLiteral("Modifica titolo"), oldTitle));
    if (path == oldPath && title == oldTitle)
        return false;
    paths_[r] = path;
    titles_[r] = title;
    emit dataChanged(index(r, 1), index(r, 2));
    dialogs.showMessage(kApplyReminder);
    return true;
}

bool SingleSongList::remove(int number, IDialogs &dialogs)
{
    if (number < 1 || number > count())
        return false;
    if (!dialogs.askQuestion(QStringLiteral("Cancella canzone"),
                             QStringLiteral("Sei sicuro di voler eliminare la canzone aggiunta?")))
        return false;
    if (count() < 2) {
        clear();
    } else {
        const int r = number - 1;
        beginRemoveRows({}, r, r);
        paths_.removeAt(r);
        titles_.removeAt(r);
        endRemoveRows();
        // The rows below it are numbered one less now.
        if (r < count())
            emit dataChanged(index(r, 0), index(count() - 1, 0));
    }
    dialogs.showMessage(kApplyReminder);
    return true;
}

bool SingleSongList::removeAll(IDialogs &dialogs)
{
    if (!dialogs.askQuestion(
            QStringLiteral("Reset canzoni aggiunte"),
            QStringLiteral("Sei sicuro di voler eliminare tutte le canzoni aggiunte singolarmente dall'archivio?")))
        return false;
    clear();
    dialogs.showMessage(kApplyReminder);
    return true;
}

void SingleSongList::clear()
{
    beginResetModel();
    paths_.clear();
    titles_.clear();
    endResetModel();
}

void SingleSongList::apply(const ArchivePaths &paths) const
{
    const QString titlesFile = paths.fileTitles();
    std::optional<QByteArray> oldTitles;
    if (QFileInfo(titlesFile).isFile())
        oldTitles = listfile::readBytes(titlesFile);
    listfile::write(titlesFile, titles_);
    try {
        listfile::write(paths.fileList(), paths_);
    } catch (const FileError &) {
        // Both files as they were, or as close as the disk allows.
        try {
            if (oldTitles)
                writeFileAtomically(titlesFile, *oldTitles);
            else
                QFile::remove(titlesFile);
        } catch (const FileError &) {
        }
        throw;
    }
}

int SingleSongList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

int SingleSongList::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant SingleSongList::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= count())
        return {};
    switch (index.column()) {
    case 0: return QString::number(index.row() + 1);
    case 1: return paths_[index.row()];
    case 2: return titles_[index.row()];
    default: return {};
    }
}

QVariant SingleSongList::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    static const QStringList headers = {QStringLiteral("N."), QStringLiteral("Nome del file"),
                                        QStringLiteral("Titolo")};
    return headers.value(section);
}

} // namespace collections
