/*
 * Edits the archive's separately added songs in memory and shows them as a three-column table. Two
 * sets of lines hold the paths and the titles; row r of one belongs to row r of the other, so a
 * command changes both or neither. `load` fills them from the two files, the commands change them
 * after asking through the dialogs, and `apply` compares the files with the bytes `load` kept
 * before it writes. `apply` leaves those kept bytes as they were, so a further round of editing
 * starts with `load` again.
 */
#include "collections/SingleSongList.h"

#include <QScopeGuard>

#include "platform/Dialogs.h"
#include "platform/TextCodec.h"
#include "store/Archive.h"
#include "store/ArchiveConfig.h"
#include "store/FileError.h"
#include "store/ListFile.h"
#include "store/SingleSongFiles.h"

namespace collections {

namespace {

const QString kApplyReminder = QStringLiteral("Clicca su Applica per salvare le modifiche.");

} // namespace

// ---- The lines of a file ----

void SingleSongList::Lines::read(const Archive &archive, const QString &hostPath)
{
    // The two arrays share one buffer (Qt copies on write) until `set` first appends to `bytes_`;
    // `read_` then still holds the file's own bytes for `stillAsRead`. The spans keep offsets, not
    // pointers, because that append can move the buffer.
    bytes_ = archive.readBytes(hostPath);
    read_ = bytes_;
    spans_.clear();
    const char *base = bytes_.constData();
    textcodec::forEachLine(base, std::size_t(bytes_.size()), [&](const char *line, std::size_t size) {
        spans_.push_back({line - base, qsizetype(size)});
    });
}

QString SingleSongList::Lines::at(int row) const
{
    const Span &span = spans_[std::size_t(row)];
    return textcodec::decodeLine(bytes_.constData() + span.offset, std::size_t(span.size));
}

void SingleSongList::Lines::set(int row, const QString &text)
{
    // A line break inside the text would become an extra line in the file and set every later path
    // beside the wrong title. The span takes the size of `bytes_` before the append, where the new
    // text will start: with 120 bytes held and 8 encoded it is {120, 8}. The old text stays in
    // `bytes_` with no span on it.
    const QByteArray encoded = textcodec::encode(listfile::singleLine(text));
    spans_[std::size_t(row)] = {bytes_.size(), encoded.size()};
    bytes_ += encoded;
}

void SingleSongList::Lines::resize(int rows)
{
    spans_.resize(std::size_t(rows), Span{0, 0});
}

void SingleSongList::Lines::removeAt(int row)
{
    spans_.erase(spans_.begin() + row);
}

void SingleSongList::Lines::clear()
{
    // `read_` is left alone: an emptied list must still be compared with the file when it is
    // applied.
    bytes_.clear();
    spans_.clear();
}

bool SingleSongList::Lines::stillAsRead(const Archive &archive, const QString &hostPath) const
{
    return archive.isFile(hostPath) && archive.readBytes(hostPath) == read_;
}

QByteArray SingleSongList::Lines::fileBytes() const
{
    qsizetype size = 0;
    // Two bytes more per line for its CR LF: lines of 3 and 0 bytes need 3 + 2 + 0 + 2 = 7.
    for (const Span &span : spans_)
        size += span.size + 2;
    QByteArray out;
    out.reserve(size);
    for (const Span &span : spans_) {
        out.append(bytes_.constData() + span.offset, span.size);
        out.append("\r\n", 2);
    }
    return out;
}

bool SingleSongList::listed(const QString &path) const
{
    for (int row = 0; row < count(); ++row) {
        if (paths_.at(row) == path)
            return true;
    }
    return false;
}

QStringList SingleSongList::load(const Archive &archive)
{
    const ArchivePaths &paths = archive.paths();
    QStringList errors;
    beginResetModel();
    // `endResetModel` has to follow `beginResetModel` even when a read throws FileError, so a
    // guard calls it on every way out.
    const auto reset = qScopeGuard([this] { endResetModel(); });
    // Both files as they were at one moment.
    readArchive(archive, [&] {
        errors.clear();
        paths_.clear();
        titles_.clear();
        if (!archive.isFile(paths.fileTitles()))
            errors << QStringLiteral(
                "Impossibile aprire il file contenente l'elenco dei titoli del file. File non trovato.");
        if (!archive.isFile(paths.fileList()))
            errors << QStringLiteral(
                "Impossibile aprire il file contenente l'elenco dei canzoni aggiunte. File non trovato.");
        if (errors.isEmpty()) {
            titles_.read(archive, paths.fileTitles());
            paths_.read(archive, paths.fileList());
            // The song list decides the number of rows: 3 paths with 2 titles give a third, empty
            // title. The other methods check a row against `paths_` alone and then index `titles_`
            // with it.
            titles_.resize(paths_.count());
        }
    });
    return errors;
}

bool SingleSongList::edit(int number, IDialogs &dialogs, const QStringList &patterns)
{
    if (number < 1 || number > count())
        return false;
    const int r = number - 1;
    const QString oldPath = paths_.at(r);
    const QString oldTitle = titles_.at(r);
    const QString path = listfile::singleLine(dialogs.inputQuery(QStringLiteral("Inserisci il nuovo nome del file: "),
                                                                 QStringLiteral("Modifica nome file"), oldPath));
    if (!config::hasRecognisedExtension(path, patterns)) {
        dialogs.showError(QStringLiteral("Scrivi un file con l' estensione appropriata, stabilita nel form avanzate."));
        return false;
    }
    // An unchanged path is in the list already, as this very song; without the first test,
    // changing only a title would be refused.
    if (path != oldPath && listed(path)) {
        dialogs.showError(QStringLiteral("Canzone già presente nell'archivio. Selezionane o scrivine un'altra."));
        return false;
    }
    const QString title =
        listfile::singleLine(dialogs.inputQuery(QStringLiteral("Inserisci il nuovo titolo per il file da modificare: "),
                                                QStringLiteral("Modifica titolo"), oldTitle));
    if (path == oldPath && title == oldTitle)
        return false;
    // Both answers are in before either line is touched, so each return above leaves path and
    // title as they were.
    paths_.set(r, path);
    titles_.set(r, title);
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
        // Qt wants `beginRemoveRows` before the data changes. Removing number 2 of 5 gives r = 1;
        // afterwards rows 1 to 3 show 2 to 4 in column 0.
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

SingleSongsChanged::SingleSongsChanged()
    : FileError(QStringLiteral("Le canzoni aggiunte sono state modificate da un altro programma mentre questo elenco "
                               "era aperto: nulla è stato scritto. L'elenco viene letto di nuovo."))
{
}

void SingleSongList::apply(Archive &archive) const
{
    ArchiveChange change(archive);
    const ArchivePaths &paths = archive.paths();
    // Another program may have added or changed single songs while the
    // editor was open: this list written over theirs would lose them.
    if (!titles_.stillAsRead(archive, paths.fileTitles()) || !paths_.stillAsRead(archive, paths.fileList()))
        throw SingleSongsChanged();
    // Nothing is put into `change` until both comparisons have passed.
    const QByteArray titles = titles_.fileBytes();
    const QByteArray songs = paths_.fileBytes();
    singlesongfiles::put(change, {titles}, {songs}, false);
    change.commit();
}

int SingleSongList::rowCount(const QModelIndex &parent) const
{
    // A table's cells have no children, so a valid parent gets 0.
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
    case 0:
        return QString::number(index.row() + 1);
    case 1:
        return paths_.at(index.row());
    case 2:
        return titles_.at(index.row());
    default:
        return {};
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
