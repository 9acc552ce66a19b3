#include "collections/CollectionEdit.h"

#include "platform/Dialogs.h"
#include "platform/HostFiles.h"
#include "store/ArchiveConfig.h"
#include "store/ArchivePaths.h"
#include "store/FileError.h"
#include "store/IniFile.h"

#include <QList>
#include <QPair>
#include <QRandomGenerator>

#include <algorithm>
#include <optional>
#include <vector>

namespace collections {

namespace {

// The collection a remembered row names in the archive as it stands.
struct Target {
    CollectionKind kind;
    int number;         // 0 for the folder
    QStringList titles; // of its kind, the unbroken run of title keys
};

// A playlist or CD names a collection while its number lies in the unbroken
// run of title keys of its kind (an empty title included: it is a collection
// without a row); the folder row while the auto-scan is on.
std::optional<Target> namedCollection(const IniReader &ini, const RememberedRow &row, bool autoScan)
{
    if (row.number.isEmpty())
        return std::nullopt;
    const std::optional<CollectionKind> kind = kindFromWord(row.kind);
    if (kind == CollectionKind::Folder)
        return autoScan ? std::optional<Target>(Target{*kind, 0, {}}) : std::nullopt;
    if (kind != CollectionKind::Playlist && kind != CollectionKind::Cd)
        return std::nullopt;
    bool isNumber = false;
    const int number = row.number.toInt(&isNumber);
    QStringList titles = config::readTitles(ini, *kind);
    if (!isNumber || number < 1 || number > titles.size())
        return std::nullopt;
    return Target{*kind, number, std::move(titles)};
}

// Renames of archive files that stand or fall together: a rename that fails
// undoes the ones made before it, in reverse, and raises the error.
class FileMoves {
public:
    explicit FileMoves(IHostFiles &files)
        : files_(files)
    {
    }

    void rename(const QString &from, const QString &to)
    {
        if (!moveIfPresent(from, to))
            fail(cannotRename(from, to));
    }

    // Renames; a file that is not there is skipped (false). A folder in its
    // place moves like a file.
    bool moveIfPresent(const QString &from, const QString &to)
    {
        if (!files_.rename(from, to)) {
            if (!files_.exists(from))
                return false;
            fail(cannotRename(from, to));
        }
        done_.append({from, to});
        return true;
    }

    // Moves a file out of the way under a new name beside it; `commit`
    // deletes it once nothing can fail any more.
    void moveAside(const QString &path)
    {
        QString aside;
        do {
            aside = path + QLatin1Char('.') + QString::number(QRandomGenerator::global()->generate(), 16)
                + QStringLiteral(".deleted");
        } while (files_.exists(aside));
        rename(path, aside);
        aside_.append(aside);
    }

    // Commits the snapshot; when it cannot be written, every rename is undone.
    void commit(SnapshotIni &ini)
    {
        try {
            ini.commit();
        } catch (const FileError &error) {
            fail(error.message());
        }
        for (const QString &aside : std::as_const(aside_))
            files_.remove(aside);
        done_.clear();
        aside_.clear();
    }

private:
    // Undoes every rename made, newest first; the names of the files that
    // could not be moved back.
    QStringList undo()
    {
        QStringList failed;
        while (!done_.isEmpty()) {
            const auto [from, to] = done_.takeLast();
            if (!files_.rename(to, from))
                failed.append(to);
        }
        aside_.clear();
        return failed;
    }

    static QString cannotRename(const QString &from, const QString &to)
    {
        return QStringLiteral("Cannot rename file %1 to %2").arg(from, to);
    }

    [[noreturn]] void fail(QString message)
    {
        const QStringList stranded = undo();
        if (!stranded.isEmpty())
            message += QStringLiteral(" (not moved back: %1)").arg(stranded.join(QStringLiteral(", ")));
        throw FileError(message);
    }

    IHostFiles &files_;
    QList<QPair<QString, QString>> done_;
    QStringList aside_;
};

// Exclusion keys numbered above `number` move down one, in ascending order,
// keeping their values; those below stay. Keys that name no collection
// ("pl", "plx") stay as they are.
void renumberExclusions(SnapshotIni &ini, CollectionKind kind, int number)
{
    config::deleteExclusion(ini, kind, number);
    struct Move {
        int number;
        config::ExclusionEntry entry;
    };
    std::vector<Move> moves;
    for (const config::ExclusionEntry &entry : config::readExclusionEntries(ini, kind)) {
        const std::optional<int> k = config::exclusionNumber(kind, entry);
        if (k && *k > number)
            moves.push_back({*k, entry});
    }
    std::stable_sort(moves.begin(), moves.end(), [](const Move &a, const Move &b) { return a.number < b.number; });
    for (const Move &move : moves) {
        config::deleteExclusion(ini, kind, move.entry.numberText());
        config::writeExclusion(ini, kind, move.number - 1, move.entry.title);
    }
}

// Deletes playlist or CD `number`: its key and file go, and every one above
// it, up to the last key of the run, moves down one with its file. A missing
// list file is skipped; a folder in place of one moves like one, but the
// deleted collection's own is deleted only when it is a file.
void deleteNumbered(SnapshotIni &ini, const ArchivePaths &paths, IHostFiles &files, const Target &target)
{
    const CollectionKind kind = target.kind;
    const int number = target.number;
    const QStringList &titles = target.titles;
    const int highest = int(titles.size());
    FileMoves moves(files);
    config::deleteTitle(ini, kind, number);
    QString below = paths.collectionFile(kind, number);
    if (files.isFile(below))
        moves.moveAside(below);
    renumberExclusions(ini, kind, number);
    for (int k = number + 1; k <= highest; ++k) {
        config::writeTitle(ini, kind, k - 1, titles[k - 1]);
        QString file = paths.collectionFile(kind, k);
        moves.moveIfPresent(file, below);
        below = std::move(file);
    }
    if (config::titleExists(ini, kind, highest))
        config::deleteTitle(ini, kind, highest);
    moves.commit(ini);
}

void deleteFolder(SnapshotIni &ini, const ArchivePaths &paths, IHostFiles &files)
{
    FileMoves moves(files);
    config::eraseAutoFolder(ini);
    if (files.isFile(paths.autoFolderList()))
        moves.moveAside(paths.autoFolderList());
    moves.commit(ini);
}

struct KindTexts {
    QString confirmCaption;
    QString confirmText;
    QString deleted;
    QString titlePrompt;       // followed by the number and " :"
    QString statisticsQuestion;
};

KindTexts textsOf(CollectionKind kind)
{
    switch (kind) {
    case CollectionKind::Cd:
        return {QStringLiteral("Elimina CD"), QStringLiteral("Sei sicuro di voler eliminare questo CD dal database?"),
                QStringLiteral("CD eliminato."), QStringLiteral("Inserisci un nuovo titolo per il cd n. "),
                QStringLiteral("Vuoi che il CD venga incluso tra le statistiche")};
    case CollectionKind::Folder:
        return {QStringLiteral("Elimina cartella"),
                QStringLiteral("Sei sicuro di voler eliminare questa cartella dal database?"),
                QStringLiteral("Cartella eliminata."), QStringLiteral("Inserisci un nuovo titolo per la cartella."),
                QString()};
    default:
        return {QStringLiteral("Elimina playlist"),
                QStringLiteral("Sei sicuro di voler eliminare questa playlist dal database?"),
                QStringLiteral("Playlist eliminata."), QStringLiteral("Inserisci un nuovo titolo per la playlist n. "),
                QStringLiteral("Vuoi che la playlist venga inclusa tra le statistiche")};
    }
}

const QString kTitleCaption = QStringLiteral("Modifica titolo");

} // namespace

DeleteOutcome deleteCollection(const ArchivePaths &paths, IHostFiles &files, IDialogs &dialogs,
                               const RememberedRow &row, bool autoScan)
{
    SnapshotIni ini(paths.configFile());
    const std::optional<Target> target = namedCollection(ini, row, autoScan);
    if (!target)
        return DeleteOutcome::NoCollection;
    const KindTexts texts = textsOf(target->kind);
    if (!dialogs.askQuestion(texts.confirmCaption, texts.confirmText))
        return DeleteOutcome::Declined;
    if (target->kind == CollectionKind::Folder)
        deleteFolder(ini, paths, files);
    else
        deleteNumbered(ini, paths, files, *target);
    dialogs.showMessage(texts.deleted);
    return target->kind == CollectionKind::Folder ? DeleteOutcome::FolderDeleted : DeleteOutcome::Deleted;
}

RetitleOutcome retitleCollection(const ArchivePaths &paths, IDialogs &dialogs, const RememberedRow &row,
                                 bool autoScan)
{
    SnapshotIni ini(paths.configFile());
    const std::optional<Target> target = namedCollection(ini, row, autoScan);
    if (!target)
        return RetitleOutcome::NoCollection;
    const KindTexts texts = textsOf(target->kind);
    if (target->kind == CollectionKind::Folder) {
        const QString title = dialogs.inputQuery(kTitleCaption, texts.titlePrompt, QString());
        if (title.isEmpty())
            return RetitleOutcome::Unchanged;
        config::writeAutoFolderTitle(ini, title);
    } else {
        const CollectionKind kind = target->kind;
        const int number = target->number;
        // The default is the title the collection bears now, so that Cancel
        // leaves it as it is even when the remembered row is out of date.
        const QString current = target->titles[number - 1];
        const QString title = dialogs.inputQuery(
            kTitleCaption, texts.titlePrompt + QString::number(number) + QStringLiteral(" :"), current);
        if (title.isEmpty())
            return RetitleOutcome::Unchanged;
        config::writeTitle(ini, kind, number, title);
        if (dialogs.askQuestion(QStringLiteral("Statistiche"), texts.statisticsQuestion))
            config::deleteExclusion(ini, kind, number);
        else
            config::writeExclusion(ini, kind, number, title);
    }
    ini.commit();
    dialogs.showMessage(QStringLiteral("Titolo modificato."));
    return RetitleOutcome::Retitled;
}

} // namespace collections
