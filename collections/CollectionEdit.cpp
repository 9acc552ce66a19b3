#include "collections/CollectionEdit.h"

#include "platform/Dialogs.h"
#include "store/Archive.h"
#include "store/ArchiveConfig.h"
#include "store/IniFile.h"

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

// Whether a row a window showed names a collection that is no longer the
// one it showed: gone, retitled, or with another list file. A row given by
// number alone (the command line) names whatever bears that number now.
bool changedSinceShown(const Archive &archive, const IniReader &ini, const RememberedRow &row,
                       const std::optional<Target> &target)
{
    if (!row.shown || row.number.isEmpty())
        return false;
    if (!target)
        return true;
    const QString title = target->kind == CollectionKind::Folder ? config::readAutoFolder(ini).title
                                                                  : target->titles.value(target->number - 1);
    const QString file = archive.paths().listFileOf(target->kind, target->number);
    return title != row.shown->title || archive.identity(file) != row.shown->list;
}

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
// it, up to the last key of the run, moves down one with its file and its tag
// file. A missing list or tag file is skipped; a folder in place of a list
// file moves like one, but the deleted collection's own is deleted only when
// it is a file.
void deleteNumbered(ArchiveChange &change, SnapshotIni &ini, const Target &target)
{
    const ArchivePaths &paths = change.paths();
    const CollectionKind kind = target.kind;
    const int number = target.number;
    const QStringList &titles = target.titles;
    const int highest = int(titles.size());
    config::deleteTitle(ini, kind, number);
    QString below = paths.collectionFile(kind, number);
    if (change.archive().isFile(below))
        change.remove(below);
    change.remove(paths.tagFileOf(below));
    renumberExclusions(ini, kind, number);
    for (int k = number + 1; k <= highest; ++k) {
        config::writeTitle(ini, kind, k - 1, titles[k - 1]);
        QString file = paths.collectionFile(kind, k);
        change.move(file, below);
        change.move(paths.tagFileOf(file), paths.tagFileOf(below));
        below = std::move(file);
    }
    if (config::titleExists(ini, kind, highest))
        config::deleteTitle(ini, kind, highest);
    change.putConfig(ini);
}

void deleteFolder(ArchiveChange &change, SnapshotIni &ini)
{
    config::eraseAutoFolder(ini);
    if (change.archive().isFile(change.paths().autoFolderList()))
        change.remove(change.paths().autoFolderList());
    change.remove(change.paths().tagFileOf(change.paths().autoFolderList()));
    change.remove(change.paths().folderStampFile());
    change.putConfig(ini);
}

struct KindTexts {
    QString confirmCaption;
    QString confirmText;
    QString deleted;
    QString titlePrompt; // followed by the number and " :"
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

QString changedElsewhereMessage()
{
    return QStringLiteral("Questa collezione è stata cambiata da un altro programma dopo che l'elenco è stato letto: "
                          "nulla è stato scritto. L'elenco viene letto di nuovo.");
}

DeleteOutcome deleteCollection(Archive &archive, IDialogs &dialogs, const RememberedRow &row, bool autoScan)
{
    const QByteArray seen = archive.readConfigBytes();
    SnapshotIni seenIni(seen);
    const std::optional<Target> asked = namedCollection(seenIni, row, autoScan);
    if (changedSinceShown(archive, seenIni, row, asked)) {
        dialogs.showError(changedElsewhereMessage());
        return DeleteOutcome::Changed;
    }
    if (!asked)
        return DeleteOutcome::NoCollection;
    const KindTexts texts = textsOf(asked->kind);
    if (!dialogs.askQuestion(texts.confirmCaption, texts.confirmText))
        return DeleteOutcome::Declined;
    {
        // The lock alone from the reading of what moves to its commit; the
        // archive may have changed while the question was on screen. When it
        // has not, what was read then stands: a configuration of thousands of
        // collections is read once.
        ArchiveChange change(archive);
        const bool unchanged = change.configBytes() == seen;
        SnapshotIni ini = unchanged ? std::move(seenIni) : change.config();
        const std::optional<Target> target = unchanged ? asked : namedCollection(ini, row, autoScan);
        if (changedSinceShown(archive, ini, row, target)) {
            dialogs.showError(changedElsewhereMessage());
            return DeleteOutcome::Changed;
        }
        if (!target)
            return DeleteOutcome::NoCollection;
        if (target->kind == CollectionKind::Folder)
            deleteFolder(change, ini);
        else
            deleteNumbered(change, ini, *target);
        change.commit();
    }
    dialogs.showMessage(texts.deleted);
    return asked->kind == CollectionKind::Folder ? DeleteOutcome::FolderDeleted : DeleteOutcome::Deleted;
}

RetitleOutcome retitleCollection(Archive &archive, IDialogs &dialogs, const RememberedRow &row, bool autoScan)
{
    const SnapshotIni seenIni = archive.readConfig();
    const std::optional<Target> asked = namedCollection(seenIni, row, autoScan);
    if (changedSinceShown(archive, seenIni, row, asked)) {
        dialogs.showError(changedElsewhereMessage());
        return RetitleOutcome::Changed;
    }
    if (!asked)
        return RetitleOutcome::NoCollection;
    const KindTexts texts = textsOf(asked->kind);
    const CollectionKind kind = asked->kind;
    const int number = asked->number;
    QString title;
    bool included = true;
    if (kind == CollectionKind::Folder) {
        title = dialogs.inputQuery(kTitleCaption, texts.titlePrompt, QString());
        if (title.isEmpty())
            return RetitleOutcome::Unchanged;
    } else {
        // The default is the title the collection bears now, so that Cancel
        // leaves it as it is even when the remembered row is out of date.
        const QString current = asked->titles[number - 1];
        title = dialogs.inputQuery(kTitleCaption, texts.titlePrompt + QString::number(number) + QStringLiteral(" :"),
                                   current);
        if (title.isEmpty())
            return RetitleOutcome::Unchanged;
        included = dialogs.askQuestion(QStringLiteral("Statistiche"), texts.statisticsQuestion);
    }
    {
        ArchiveChange change(archive);
        SnapshotIni ini = change.config();
        const std::optional<Target> target = namedCollection(ini, row, autoScan);
        if (changedSinceShown(archive, ini, row, target)) {
            dialogs.showError(changedElsewhereMessage());
            return RetitleOutcome::Changed;
        }
        if (!target)
            return RetitleOutcome::NoCollection;
        if (kind == CollectionKind::Folder) {
            config::writeAutoFolderTitle(ini, title);
        } else {
            config::writeTitle(ini, kind, number, title);
            if (included)
                config::deleteExclusion(ini, kind, number);
            else
                config::writeExclusion(ini, kind, number, title);
        }
        change.putConfig(ini);
        change.commit();
    }
    dialogs.showMessage(QStringLiteral("Titolo modificato."));
    return RetitleOutcome::Retitled;
}

} // namespace collections
