#include "catalogue/DuplicatesModel.h"

QString duplicatesSummary(const DuplicateGroups &groups)
{
    if (groups.groupCount() == 0)
        return QStringLiteral("Nessun doppione.");
    return QStringLiteral("%1 gruppi di doppioni, %2 canzoni").arg(groups.groupCount()).arg(groups.songs.size());
}

void DuplicatesModel::setGroups(std::shared_ptr<const Catalogue> catalogue, DuplicateGroups groups)
{
    beginResetModel();
    catalogue_ = std::move(catalogue);
    groups_ = std::move(groups);
    endResetModel();
}

int DuplicatesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(groups_.songs.size());
}

int DuplicatesModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 4;
}

QString DuplicatesModel::key(int row) const
{
    if (row < 0 || std::size_t(row) >= groups_.songs.size())
        return {};
    const std::uint32_t first = groups_.songs[groups_.starts[groups_.groupOf(std::size_t(row))]];
    const std::string_view key = duplicateKey(catalogue_->pathBytes(first));
    return QString::fromUtf8(key.data(), qsizetype(key.size()));
}

QVariant DuplicatesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || std::size_t(index.row()) >= groups_.songs.size())
        return {};
    const std::size_t song = groups_.songs[std::size_t(index.row())];
    if (role == kGroupRole)
        return int(groups_.groupOf(std::size_t(index.row())));
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case 0:
        return key(index.row());
    case 1:
        return kindWord(catalogue_->kind(song));
    case 2:
        return catalogue_->title(song);
    case 3:
        return catalogue_->path(song);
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
    if (row < 0 || std::size_t(row) >= groups_.songs.size())
        return {};
    return catalogue_->entry(groups_.songs[std::size_t(row)]);
}
