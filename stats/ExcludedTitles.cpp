/*
 * Lists the collections that config.ini excludes from the statistics, with the song count of each,
 * and takes an exclusion back out. readExcludedTitles turns the exclusion entries into rows, which
 * ExcludedTitlesModel shows as a table of four columns. restoreExcludedTitle deletes the entry of
 * one row, and can first check that what the window shows still matches the archive. For that
 * check each row carries its entry's key and the identity of its list file.
 */
#include "stats/ExcludedTitles.h"

#include "collections/LineCount.h"
#include "stats/ArchiveStatistics.h"
#include "store/ArchiveConfig.h"
#include "store/Archive.h"
#include "store/DirectIni.h"

#include <algorithm>

namespace stats {

namespace {

QList<CollectionKind> kindsShown(const QString &filter)
{
    if (filter == kindWord(CollectionKind::Cd))
        return {CollectionKind::Cd};
    if (filter == kindWord(CollectionKind::Playlist))
        return {CollectionKind::Playlist};
    // Any other filter text, not just the one for all kinds, shows both, playlists first.
    return {CollectionKind::Playlist, CollectionKind::Cd};
}

} // namespace

void readExcludedTitles(const Archive &archive, const QString &filter, QList<ExcludedTitleRow> &into,
                        const QHash<QString, int> &knownLines)
{
    // The lock is taken before config.ini is read and lasts until the return, so the entries and
    // the list files they name are read under one lock.
    const ArchiveLock reading(archive, IHostLock::Mode::Shared);
    const SnapshotIni ini = archive.readConfig();
    collections::LineCounter counter;
    for (const CollectionKind kind : kindsShown(filter)) {
        const int collections = int(config::readTitles(ini, kind).size());
        for (const config::ExclusionEntry &entry : config::readExclusionEntries(ini, kind)) {
            const std::optional<int> number = config::exclusionNumber(kind, entry);
            // An entry counts as naming a collection when its number is no higher than the number
            // of titles of its kind: with 12 CDs, 12 does and 13 does not.
            const bool namesCollection = number && *number <= collections;
            const QString file = archive.paths().collectionFile(kind, entry.numberText());
            // The -1 marks a file not counted yet, since 0 is a valid count for an empty list.
            int songs = knownLines.value(file, -1);
            // A file that should exist is opened even if it is missing, so that the failure is
            // reported; only an entry without a collection falls back to 0 songs.
            if (songs < 0)
                songs = namesCollection || archive.isFile(file) ? int(counter.countFile(archive, file)) : 0;
            into.append(ExcludedTitleRow{entry.numberText(), kind, entry.title, songs, entry.key, archive.identity(file)});
        }
    }
}

int excludedSongCount(const QList<ExcludedTitleRow> &rows)
{
    int songs = 0;
    for (const ExcludedTitleRow &row : rows)
        songs += row.songs;
    return songs;
}

bool restoreExcludedTitle(Archive &archive, const ExcludedTitleRow &row, const ExcludedTitleRow *shown)
{
    // Held until the return, so the check and the deletion belong to one change.
    const ArchiveChange holding(archive);
    if (shown) {
        const QList<config::ExclusionEntry> entries = config::readExclusionEntries(holding.config(), shown->kind);
        const bool same = std::any_of(entries.cbegin(), entries.cend(), [shown](const config::ExclusionEntry &entry) {
            return entry.key == shown->key && entry.title == shown->title;
        });
        // A list file that has been replaced fails the check even when key and title are the same.
        if (!same || archive.identity(archive.paths().collectionFile(shown->kind, shown->number)) != shown->list)
            return false;
    }
    DirectIni ini(archive);
    config::deleteExclusion(ini, row.kind, config::ExclusionEntry{row.key, row.title});
    return true;
}

// ---- ExcludedTitlesModel ----

void ExcludedTitlesModel::setRows(QList<ExcludedTitleRow> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int ExcludedTitlesModel::rowCount(const QModelIndex &parent) const
{
    // A table's cells have no children, so a valid parent has no rows or columns.
    return parent.isValid() ? 0 : int(rows_.size());
}

int ExcludedTitlesModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 4;
}

QVariant ExcludedTitlesModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rows_.size())
        return QVariant();
    const ExcludedTitleRow &r = rows_[index.row()];
    switch (index.column()) {
    case 0:
        return r.number;
    case 1:
        return kindWord(r.kind);
    case 2:
        return r.title;
    case 3:
        return QString::number(r.songs);
    }
    return QVariant();
}

QVariant ExcludedTitlesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    // These must stay in step with columnCount and with the cases in data.
    static const char *const kHeaders[] = {"N.", "Tipo", "Titolo", "N. canzoni"};
    return section >= 0 && section < 4 ? QString::fromLatin1(kHeaders[section]) : QVariant();
}

} // namespace stats
