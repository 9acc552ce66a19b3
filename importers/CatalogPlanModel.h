#pragma once

#include "importers/CatalogImport.h"

#include <QAbstractTableModel>

namespace importers {

// The volumes of a catalog's plan as the import window lists them: "Volume",
// "Canzoni", "Che cosa ne sarà", a row a volume read from the plan (a
// catalog may hold ten thousand).
class CatalogPlanModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setPlan(CatalogPlan plan);
    void clear() { setPlan({}); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    CatalogPlan plan_;
};

} // namespace importers
