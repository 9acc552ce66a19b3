/*
 * Presents found songs as a three-column table, keeping only song numbers and asking the shared
 * catalogue for the text of a cell when it is wanted. A result set arrives whole, or in batches:
 * then the list behind may be longer than the part announced to the view, which grows as the view
 * fetches more or as a longer list replaces the current one. The count of shown rows changes only
 * inside a model reset or a row insertion, so that attached views stay in step.
 */
#include "catalogue/SearchResultsModel.h"

#include <algorithm>
#include <cstdint>

QString tagsText(const SongTags &tags)
{
    if (tags.empty())
        return QString();
    QStringList lines;
    auto add = [&](const char *name, const QString &value) {
        if (!value.isEmpty())
            lines.append(QLatin1String(name) + QStringLiteral(": ") + value);
    };
    // Zero or less counts as unknown and becomes an empty text, which add() leaves out.
    auto number = [](int value) { return value > 0 ? QString::number(value) : QString(); };
    add("Artista", tags.artist);
    add("Titolo", tags.title);
    add("Album", tags.album);
    add("Anno", number(tags.year));
    add("Genere", tags.genre);
    add("Traccia", number(tags.track));
    // Minutes are not carried into hours, and seconds take two digits: 245 gives "4:05", 3725
    // gives "62:05".
    if (tags.seconds > 0)
        add("Durata", QStringLiteral("%1:%2").arg(tags.seconds / 60).arg(tags.seconds % 60, 2, 10, QLatin1Char('0')));
    add("Bitrate", tags.bitrate > 0 ? QStringLiteral("%1 kbit/s").arg(tags.bitrate) : QString());
    return lines.join(QLatin1Char('\n'));
}

QString searchSummary(std::size_t found, std::size_t searched)
{
    if (found == 0)
        return QStringLiteral("Nessun risultato trovato.");
    return QStringLiteral("Trovate %1 canzoni su %2").arg(found).arg(searched);
}

namespace {

// Rows the list is given at a time when it takes them by batches: more than
// any screen holds, few enough to cost nothing.
constexpr std::size_t kBatch = 2000;

} // namespace

void SearchResultsModel::setResults(std::shared_ptr<const Catalogue> catalogue, std::vector<std::uint32_t> rows)
{
    beginResetModel();
    catalogue_ = std::move(catalogue);
    rows_ = std::make_shared<const std::vector<std::uint32_t>>(std::move(rows));
    // No limit, so a later extendRows() would show all its rows at once.
    budget_ = SIZE_MAX;
    shown_ = rows_->size();
    endResetModel();
}

void SearchResultsModel::setResultsByBatches(std::shared_ptr<const Catalogue> catalogue, SharedRows rows)
{
    beginResetModel();
    catalogue_ = std::move(catalogue);
    rows_ = std::move(rows);
    budget_ = kBatch;
    shown_ = std::min(rows_->size(), budget_);
    endResetModel();
}

void SearchResultsModel::extendRows(SharedRows rows)
{
    // The new list must begin with the rows already shown and be no shorter: only rows past shown_
    // are announced, the earlier ones are not refreshed.
    rows_ = std::move(rows);
    // With a budget of 2000, growing from 500 to 1500 rows shows them all; growing on to 3000
    // stops at 2000 until the view fetches more.
    showUpTo(std::min(rows_->size(), budget_));
}

void SearchResultsModel::showUpTo(std::size_t rows)
{
    if (rows <= shown_)
        return;
    // Qt takes the last row inclusively: going from 2000 to 4000 shown rows announces 2000 to
    // 3999. The test above keeps the range from being empty.
    beginInsertRows(QModelIndex(), int(shown_), int(rows - 1));
    shown_ = rows;
    endInsertRows();
}

bool SearchResultsModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && shown_ < rows_->size();
}

void SearchResultsModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid() || shown_ >= rows_->size())
        return;
    // Counted from the rows shown, and kept even if the list is shorter: at 2000 of 2500 rows the
    // budget becomes 4000, so rows that extendRows() brings later appear up to there without
    // another fetch.
    budget_ = shown_ + kBatch;
    showUpTo(std::min(rows_->size(), budget_));
}

void SearchResultsModel::clear()
{
    // The null catalogue is never reached: with no rows, data() and song() return before using it.
    setResults(nullptr, {});
}

int SearchResultsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(shown_);
}

int SearchResultsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant SearchResultsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || std::size_t(index.row()) >= shown_)
        return {};
    const std::size_t song = (*rows_)[std::size_t(index.row())];
    // The tooltip is the same in every column of the row.
    if (role == Qt::ToolTipRole)
        return tagsText(catalogue_->tags(song));
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case 0:
        return kindWord(catalogue_->kind(song));
    case 1:
        return catalogue_->title(song);
    case 2:
        return catalogue_->path(song);
    }
    return {};
}

QVariant SearchResultsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case 0:
        return QStringLiteral("Posizione");
    case 1:
        return QStringLiteral("Titolo");
    case 2:
        return QStringLiteral("Canzone");
    }
    return {};
}

SongEntry SearchResultsModel::song(int row) const
{
    // Checked against the whole list, not shown_, so a row the view has not fetched yet also gives
    // its song.
    if (row < 0 || std::size_t(row) >= rows_->size())
        return {};
    return catalogue_->entry((*rows_)[std::size_t(row)]);
}
