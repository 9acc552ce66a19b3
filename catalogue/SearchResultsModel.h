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
    // The same, the list given its rows a batch at a time as the user
    // scrolls down to their end (fetchMore), so that millions of rows cost
    // the list no more than a screenful: the rows held, `songs()`, are all.
    // The rows are shared, never copied.
    using SharedRows = std::shared_ptr<const std::vector<std::uint32_t>>;
    void setResultsByBatches(std::shared_ptr<const Catalogue> catalogue, SharedRows rows);
    // Rows that begin with those held, of the same catalogue, in their
    // place: the list shows the new ones as far as its batches reach.
    void extendRows(SharedRows rows);

    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The song of a row, as stored.
    SongEntry song(int row) const;
    // What the rows show: the catalogue searched (none before a search) and
    // its songs, row by row.
    const std::shared_ptr<const Catalogue> &catalogue() const { return catalogue_; }
    const std::vector<std::uint32_t> &songs() const { return *rows_; }

private:
    void showUpTo(std::size_t rows);

    std::shared_ptr<const Catalogue> catalogue_;
    SharedRows rows_ = std::make_shared<const std::vector<std::uint32_t>>();
    std::size_t shown_ = 0;  // the rows the list has, the first of rows_
    std::size_t budget_ = 0; // how many it may have: all, or the batches fetched
};
