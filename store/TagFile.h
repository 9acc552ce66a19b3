#pragma once

#include "platform/TagReader.h"

#include <QByteArray>

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

// A tag file: the tags of a list file's songs, line for line, beside the
// archive ("tags/cdfile_3.tags" for "data/cdfile_3.dat"). UTF-8, LF:
//
//   verlindo-tags 1 TAB list file's size TAB hash of its bytes (16 hex digits)
//   artist TAB title TAB album TAB year TAB genre TAB track TAB seconds TAB bitrate
//   ...
//
// one line per line of the list file, in its order; a song with no tags read
// is an empty line, a number unknown an empty field. The first line ties the
// file to the exact bytes of its list file: a tag file whose list file was
// changed since (by hand, by a build that knows no tags) is ignored, never
// read against the wrong songs.
namespace tagfile {

// The tags of `listBytes`' songs, as a tag file's bytes. `tags` holds one
// entry per line of the list file.
QByteArray format(const QByteArray &listBytes, const std::vector<SongTags> &tags);

// The tags of the tag file, when it belongs to exactly these list bytes and
// is whole; nothing otherwise.
std::optional<std::vector<SongTags>> parse(const QByteArray &tagBytes, const QByteArray &listBytes);

// Calls fn(std::size_t song, std::string_view line) for the line of every
// song that has tags, in order, when the tag file belongs to exactly these
// list bytes and is whole; false (and no call) otherwise. No text is decoded:
// the catalogue keeps the lines as they are.
bool forEachTagLine(const QByteArray &tagBytes, const QByteArray &listBytes,
                    const std::function<void(std::size_t, std::string_view)> &fn);

// The number of songs (lines) of a list file's bytes, as the catalogue
// counts them.
std::size_t lineCount(const QByteArray &listBytes);

} // namespace tagfile
