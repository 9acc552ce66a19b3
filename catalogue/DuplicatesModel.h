#pragma once

#include "catalogue/Catalogue.h"
#include "catalogue/Duplicates.h"

#include <QAbstractTableModel>

// "N gruppi di doppioni, M canzoni" or "Nessun doppione.".
QString duplicatesSummary(const DuplicateGroups &groups);

// The rows of the duplicates window: every song of every group, group after
// group, with the group's key and the three columns of the results list. It
// holds the groups' songs alone, never the whole catalogue.
// `kGroupRole` gives a row's group number, for a view that shades the groups
// by turns.
class DuplicatesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    static constexpr int kGroupRole = Qt::UserRole + 1;

    void setFound(FoundDuplicates found);
    const DuplicateGroups &groups() const { return found_.groups; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    SongEntry song(int row) const;
    // The key of the row's group, as its first song spells it.
    QString key(int row) const;

private:
    FoundDuplicates found_;
};
