#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// What a song file says of itself in its tags. Texts hold no control
// characters (a TAB, a line end or a NUL in a tag is a blank here); a number
// unknown is 0.
struct SongTags {
    QString artist;
    QString title;
    QString album;
    QString genre;
    int year = 0;
    int track = 0;
    int seconds = 0; // the playing time
    int bitrate = 0; // kbit/s

    bool empty() const
    {
        return artist.isEmpty() && title.isEmpty() && album.isEmpty() && genre.isEmpty() && year == 0 && track == 0
            && seconds == 0 && bitrate == 0;
    }
    // Whether the file carried any tag, beyond what its audio says.
    bool hasTags() const
    {
        return !artist.isEmpty() || !title.isEmpty() || !album.isEmpty() || !genre.isEmpty() || year != 0 || track != 0;
    }
    bool operator==(const SongTags &other) const = default;
};

// What says whether a file changed since it was last looked at: its size and
// its modification time (nanoseconds since the epoch).
struct FileStamp {
    qint64 size = 0;
    qint64 modified = 0;
    bool operator==(const FileStamp &other) const = default;
};

// Reads a song file's tags. A file that cannot be read, is no regular file
// (a folder, a FIFO, a device), or whose tags are broken gives empty tags:
// never an error, never a wait on something that is not a file.
class ITagReader {
public:
    virtual ~ITagReader() = default;
    virtual SongTags read(const QByteArray &hostPath) = 0;
    // The stamp of the regular file at `hostPath` (a link followed); nothing
    // for no file, or for anything else there.
    virtual std::optional<FileStamp> stamp(const QByteArray &hostPath);
};

// A tag's text as SongTags keeps it: every control character (C0, DEL) a
// blank, and the blanks at either end taken off.
QString cleanTagText(const QString &text);
