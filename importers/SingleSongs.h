#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class ArchivePaths;

// The songs added one at a time: "data\filelist.dat" holds their paths and
// "data\filetitle.dat", line for line, their titles; "IsList" says they exist.
namespace singlesongs {

// Why a song is not added; the tests run in this order and the first that
// fails gives the only message.
enum class Refusal {
    Extension, // its ending is no recognised pattern
    Title,     // no title
    Duplicate, // already among the single songs
    LineBreak, // a path a list file cannot hold as one line
};

// The text of the error box for a refusal.
QString refusalMessage(Refusal refusal);

// What an addition gave: a refusal, or the new song's line number (from 1).
struct Addition {
    std::optional<Refusal> refusal;
    int line = 0;
};

// Adds `song` (stored as typed) with `title` after the tests. The titles
// file is written first, then the song list, then "IsList" by direct access;
// if a step fails the steps made are undone and the FileError is raised, so
// the archive stays as it was (should undoing fail too, the titles file is
// left one line longer, never the song list). The title goes on the new
// song's own line: surplus title lines are dropped and missing ones added
// empty, so every song keeps its title.
Addition addSong(const ArchivePaths &paths, const QStringList &patterns, const QString &song, const QString &title);

} // namespace singlesongs
