#pragma once

#include "platform/TagReader.h"

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

// A tag file: the tags of a list file's songs, line for line, beside the
// archive ("tags/cdfile_3.tags" for "data/cdfile_3.dat"). UTF-8, LF:
//
//   verlindo-tags 2 TAB list file's size TAB hash of its bytes TAB hash of the lines below
//   artist TAB title TAB album TAB year TAB genre TAB track TAB seconds TAB bitrate
//   ...
//
// (hashes in 16 hex digits, ContentHash) one line per line of the list file,
// in its order; a song with no tags read is an empty line, a number unknown
// an empty field. The first line ties the file to the exact bytes of its
// list file, and to its own lines: a tag file whose list file was changed
// since (by hand, by a build that knows no tags), or whose lines were
// damaged, taken out or moved, is ignored whole, never read against the
// wrong songs. Files of version 1, which has no hash of its lines, are read
// as they were written (the tags kept by earlier builds).
class Archive;
class ArchiveChange;
class QString;

namespace tagfile {

// The fields of a tag file's line.
constexpr int kTagFields = 8;

// The fields of a line of the auto-scan folder's stamps: size TAB
// modification time, as the song's file had them when its tags were read.
constexpr int kStampFields = 2;
QByteArray stampLineOf(const std::optional<FileStamp> &stamp);

// One song's line: its tags, TAB between them (an empty line for none).
QByteArray lineOf(const SongTags &tags);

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
// Whether the file at `file`, in the tag file's form, belongs to exactly
// these list bytes: its first line alone is read.
bool belongsTo(const Archive &archive, const QString &file, const QByteArray &listBytes);

// Where the lines of a file in the tag file's form begin, and the hash they
// must have (none for version 1), when its first line ties it to a list file
// of this size and ContentHash; nothing otherwise. Only the first line is
// looked at.
struct BodyStart {
    std::size_t offset = 0;
    std::optional<std::uint64_t> bodyHash;
};
std::optional<BodyStart> bodyStart(std::string_view file, std::size_t listSize, std::uint64_t listHash);

// The lines of a tag file after its first, when that first line ties it to
// exactly these list bytes and to these lines, and the file ends with a line
// end; nothing otherwise. The lines' fields are not looked at.
std::optional<std::string_view> bodyOf(const QByteArray &tagBytes, const QByteArray &listBytes);


// The lines of a file in the tag file's form whose lines hold `fields`
// fields (a tag file's 8, or another file kept line for line with a list
// file), when it belongs to exactly these list bytes and is whole: one view
// into `fileBytes` per song, empty for a song without. Nothing otherwise.
std::optional<std::vector<std::string_view>> lines(const QByteArray &fileBytes, const QByteArray &listBytes,
                                                   int fields = 8);

// A file in the tag file's form for `listBytes`, from its lines as they are.
QByteArray formatLines(const QByteArray &listBytes, const std::vector<std::string_view> &lines);

// The lines of a list file `oldList` carried over to its new bytes
// `newList`: each song gets the line of the same path (the same bytes) in
// the old list, a path it did not hold an empty line. The views are those
// of `oldLines`.
std::vector<std::string_view> carriedLines(const std::vector<std::string_view> &oldLines, const QByteArray &oldList,
                                           const QByteArray &newList);

// Puts into `change` the file `file`, in the tag file's form with `fields`
// fields a line, of a list file whose bytes go from `oldList` to `newList`:
// its lines carried over by path, then `set` (new line number -> line)
// written over them. A file that does not belong to `oldList` is put as if
// it had held no line; without a file and without `set`, nothing is put.
void carryOver(ArchiveChange &change, const QString &file, int fields, const QByteArray &oldList,
               const QByteArray &newList, const std::map<std::size_t, QByteArray> &set = {});

// The number of songs (lines) of a list file's bytes, as the catalogue
// counts them.
std::size_t lineCount(const QByteArray &listBytes);

} // namespace tagfile
