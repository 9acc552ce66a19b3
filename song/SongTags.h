#pragma once

#include <QString>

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

// A tag's text as SongTags keeps it: every control character (C0, DEL) a
// blank, and the blanks at either end taken off.
QString cleanTagText(const QString &text);
