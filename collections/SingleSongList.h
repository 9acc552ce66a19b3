#pragma once

#include "store/FileError.h"

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>

#include <vector>

class Archive;
class IDialogs;

namespace collections {

// The single songs being edited: the paths of "data\filelist.dat" and, line
// for line, the titles of "data\filetitle.dat". Every change stays here until
// `apply` writes both files. As a table: "N." (the position from 1),
// "Nome del file", "Titolo".
// Another program changed the single songs while they were being edited.
class SingleSongsChanged : public FileError {
public:
    SingleSongsChanged();
};

class SingleSongList : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Reads both files. A file that is missing is named by its error text
    // (the titles file first); when there is any, the list stays empty. A
    // titles file shorter than the song list gives empty titles, one longer
    // has its extra lines dropped. Throws FileError for a file that exists
    // but cannot be read.
    QStringList load(const Archive &archive);

    int count() const { return paths_.count(); }
    // The path and the title of row `row` (from 0).
    QString path(int row) const { return paths_.at(row); }
    QString title(int row) const { return titles_.at(row); }

    // The commands on the song numbered `number` (from 1); a number beyond the
    // list does nothing. Each asks through `dialogs`, changes the list and the
    // table, and ends with the reminder to apply; true when the list changed.
    // The prompts start from the path and title the song has now.
    bool edit(int number, IDialogs &dialogs, const QStringList &patterns);
    bool remove(int number, IDialogs &dialogs);
    bool removeAll(IDialogs &dialogs);

    // Writes the titles file and the song list file, each with one line per
    // song (a line never changed keeps its bytes), in one change of the
    // archive: both or, on a failure, neither. When another program changed
    // either file since `load`, nothing is written and SingleSongsChanged
    // says so.
    void apply(Archive &archive) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    // The lines of one file kept as its bytes and where each line stands in
    // them, decoded only when shown or compared: 100,000 songs open at once.
    // A changed line is added at the end of the bytes.
    class Lines {
    public:
        void read(const Archive &archive, const QString &hostPath);
        // Whether the file holds what `read` found in it.
        bool stillAsRead(const Archive &archive, const QString &hostPath) const;
        int count() const { return int(spans_.size()); }
        QString at(int row) const;
        void set(int row, const QString &text);
        void resize(int rows); // empty lines added, or the last ones dropped
        void removeAt(int row);
        void clear();
        QByteArray fileBytes() const; // every line with CR LF after it

    private:
        struct Span {
            qsizetype offset;
            qsizetype size;
        };
        QByteArray bytes_;
        QByteArray read_; // the file as read
        std::vector<Span> spans_;
    };

    void clear();
    bool listed(const QString &path) const; // exactly, case counts

    Lines paths_;
    Lines titles_;
};

} // namespace collections
