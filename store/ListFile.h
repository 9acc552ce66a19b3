#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <string_view>

// Song list files: one line per song, CR LF after every line (the last one
// included), an empty list is a 0-byte file. Reading accepts CR LF, lone LF and
// lone CR, stops at a NUL byte, and counts every line, an empty one included
// (textcodec::splitLines). Files are read and written through the Archive.
namespace listfile {

// The exact bytes of a list file of these lines. A line break inside a line
// (a title pasted with one) is written as a blank, so that no text ever
// becomes two lines and shifts the lines after it.
QByteArray format(const QStringList &lines);

// The text with every CR and LF turned into a blank.
QString singleLine(QString text);

// Whether a list file's line names a song. An empty line, or one that
// begins with "#" (the "#EXTM3U" header a playlist import keeps, a playlist's
// remarks), stays in the catalogue, the search and the counts, but is no song
// for the duplicates, the disc comparison, a collection's export, the tags
// and their charts.
inline bool isSong(std::string_view line)
{
    return !line.empty() && line.front() != '#';
}

} // namespace listfile
