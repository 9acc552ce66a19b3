/*
 * Presents the songs of all duplicate groups as one flat, read-only table for a view. setFound
 * swaps in a whole new result, and every other method reads it by row number. A row number is a
 * position in groups.songs and in the rows catalogue alike, and groupOf turns it into a group.
 */
#include "catalogue/DuplicatesModel.h"

QString duplicatesSummary(const DuplicateGroups &groups)
{
    if (groups.groupCount() == 0)
        return QStringLiteral("Nessun doppione.");
    return QStringLiteral("%1 gruppi di doppioni, %2 canzoni").arg(groups.groupCount()).arg(groups.songs.size());
}

void DuplicatesModel::setFound(FoundDuplicates found)
{
    // The reset tells attached views to drop their indexes and row counts; the swap must stay
    // between the two calls.
    beginResetModel();
    found_ = std::move(found);
    endResetModel();
}

int DuplicatesModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells of a table have no children.
    return parent.isValid() ? 0 : int(found_.rows.allCount());
}

int DuplicatesModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 4;
}

QString DuplicatesModel::key(int row) const
{
    if (row < 0 || std::size_t(row) >= found_.rows.allCount())
        return {};
    // The starts are row numbers, not catalogue numbers: with starts {0, 2, 5}, row 3 lies in
    // group 1, whose first song is row 2.
    const std::uint32_t first = found_.groups.starts[found_.groups.groupOf(std::size_t(row))];
    const std::string_view key = duplicateKey(found_.rows.pathBytes(first));
    return QString::fromUtf8(key.data(), qsizetype(key.size()));
}

QVariant DuplicatesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || std::size_t(index.row()) >= found_.rows.allCount())
        return {};
    const std::size_t row = std::size_t(index.row());
    // Answered before the column is looked at, so all four cells of a row give the same group.
    if (role == kGroupRole)
        return int(found_.groups.groupOf(row));
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case 0:
        return key(index.row());
    case 1:
        return kindWord(found_.rows.kind(row));
    case 2:
        return found_.rows.title(row);
    case 3:
        return found_.rows.path(row);
    }
    return {};
}

QVariant DuplicatesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case 0:
        return QStringLiteral("Doppione");
    case 1:
        return QStringLiteral("Posizione");
    case 2:
        return QStringLiteral("Titolo");
    case 3:
        return QStringLiteral("Canzone");
    }
    return {};
}

SongEntry DuplicatesModel::song(int row) const
{
    if (row < 0 || std::size_t(row) >= found_.rows.allCount())
        return {};
    return found_.rows.entry(std::size_t(row));
}
