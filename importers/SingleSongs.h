#pragma once

#include "song/SongTags.h"

#include <QString>
#include <QStringList>

#include <optional>

class Archive;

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

// The most characters (UTF-16 code units, as a line edit counts them) the
// addition's song and title boxes take.
constexpr int kMaxTextLength = 255;

// What an addition gave: a refusal, or the new song's line number (from 1).
struct Addition {
    std::optional<Refusal> refusal;
    int line = 0;
};

// Adds `song` (stored as typed) with `title` after the tests: the titles
// file, the song list and "IsList" on, in one change of the archive (all of
// it or, on a failure, none; a FileError is raised then). The title goes on
// the new song's own line: surplus title lines are dropped and missing ones
// added empty, so every song keeps its title. `tags`, read by the caller
// from the song's file, go into the songs' tag file in the same change; the
// other songs keep theirs.
Addition addSong(Archive &archive, const QStringList &patterns, const QString &song, const QString &title,
                 const SongTags &tags = {});

} // namespace singlesongs
