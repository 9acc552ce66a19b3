#pragma once

#include "platform/HostFiles.h"
#include "store/CollectionKind.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class Archive;

namespace stats {

// One collection excluded from the statistics, as the exclusions list shows it.
struct ExcludedTitleRow {
    QString number;      // "N.": the key without its first two characters
    CollectionKind kind; // "Tipo": CD or Playlist, by the section
    QString title;       // "Titolo": everything after the first "="
    int songs = 0;       // "N. canzoni": the lines of its list file
    QString key;         // the key as the file spells it
    std::optional<FileIdentity> list; // its list file as it was read
};

// The filter that shows the excluded collections of both kinds.
inline const QString kAllKinds = QStringLiteral("[tutti]");

// Appends the rows that `filter` ("[tutti]", "CD" or "Playlist") shows:
// the playlists' entries, then the CDs', each in file order. A row whose list
// file cannot be opened throws FileError, leaving the rows before it; the
// list file of an entry that names no collection of the archive may be
// missing (0 songs), so that the entry can still be shown and removed.
// `knownLines` gives the line counts of list files already read (by host path).
void readExcludedTitles(const Archive &archive, const QString &filter, QList<ExcludedTitleRow> &into,
                        const QHash<QString, int> &knownLines = {});

// The songs of the rows shown ("Totale canzoni").
int excludedSongCount(const QList<ExcludedTitleRow> &rows);

// Brings the row's collection back into the statistics: its entry, under the
// row's own key so that any entry the list shows can be removed, leaves
// config.ini. With `shown`, what a window shows now under the row's key: only
// while the entry still bears its title and the list file is the one read
// for it; false, and nothing written, when another program has changed them
// since.
bool restoreExcludedTitle(Archive &archive, const ExcludedTitleRow &row, const ExcludedTitleRow *shown = nullptr);

// The rows of the exclusions list: "N.", "Tipo", "Titolo", "N. canzoni".
class ExcludedTitlesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRows(QList<ExcludedTitleRow> rows);
    const ExcludedTitleRow &row(int index) const { return rows_[index]; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<ExcludedTitleRow> rows_;
};

} // namespace stats
