/*
 * Shows a CatalogPlan as a flat, read-only table, one row a volume. The model owns the plan, and
 * setPlan replaces it whole.
 */
#include "importers/CatalogPlanModel.h"

namespace importers {

void CatalogPlanModel::setPlan(CatalogPlan plan)
{
    // The swap must stay between the two reset calls, so that views drop indexes into the old
    // rows.
    beginResetModel();
    plan_ = std::move(plan);
    endResetModel();
}

int CatalogPlanModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(plan_.volumes.size());
}

int CatalogPlanModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant CatalogPlanModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || std::size_t(index.row()) >= plan_.volumes.size())
        return {};
    if (role == Qt::TextAlignmentRole && index.column() == 1)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    const PlannedVolume &planned = plan_.volumes[std::size_t(index.row())];
    switch (index.column()) {
    case 0:
        return planned.volume.name;
    case 1:
        return QString::number(planned.volume.songs);
    // Column 2: the text is built from the volume's state at each request, not stored.
    default:
        return planned.status();
    }
}

QVariant CatalogPlanModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const QString headers[] = {QStringLiteral("Volume"), QStringLiteral("Canzoni"),
                                      QStringLiteral("Che cosa ne sarà")};
    // A section outside the three columns gives an empty QVariant instead of reading past the
    // array.
    return section >= 0 && section < 3 ? headers[section] : QVariant();
}

} // namespace importers
