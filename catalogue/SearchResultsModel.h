#pragma once

#include "catalogue/Catalogue.h"

#include <QAbstractTableModel>

#include <cstdint>
#include <memory>
#include <vector>

// A song's tags as its row's tooltip shows them, one per line ("Artista:
// ..."); empty when it has none.
QString tagsText(const SongTags &tags);

// "Nessun risultato trovato." or "Trovate N canzoni su M".
QString searchSummary(std::size_t found, std::size_t searched);

// The rows of the result list: "Posizione", "Titolo", "Canzone". It keeps the
// catalogue it searched alive, so its rows stay right after a reload until
// the next search replaces them.
class SearchResultsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setResults(std::shared_ptr<const Catalogue> catalogue, std::vector<std::uint32_t> rows);
    void clear();
    // More rows after those on show, of the same catalogue.
    void addRows(std::vector<std::uint32_t> more);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The song of a row, as stored.
    SongEntry song(int row) const;
    // What the rows show: the catalogue searched (none before a search) and
    // its songs, row by row.
    const std::shared_ptr<const Catalogue> &catalogue() const { return catalogue_; }
    const std::vector<std::uint32_t> &songs() const { return rows_; }

private:
    std::shared_ptr<const Catalogue> catalogue_;
    std::vector<std::uint32_t> rows_;
};
