#pragma once

#include "platform/RawBuffer.h"
#include "song/SongTags.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <vector>

class Archive;

// The playlist import: a playlist file of a media player read by its line
// rule into a new playlist collection. The rules are functions of the file's
// bytes: lines end at CR LF, a lone LF or a lone CR, a NUL byte ends the text
// (as in a list file), and the lines taken are the file's own bytes, unchanged.
namespace importers {

// Views into the playlist's bytes, one per line taken, in file order.
using PlaylistLines = RawBuffer<QByteArrayView>;

// ".m3u": the first line must hold "#EXTM3U" (case counts, anywhere in the
// line), else ImportRefused "Formato del file *.m3u errato."; an empty file
// is refused too. Every line is taken except those beginning "#EXTINF:".
PlaylistLines m3uLines(QByteArrayView bytes);

// ".b4s": from each line that begins with four blanks and
// `<entry Playstring="file:`, the text after it up to the next double quote
// (or the line's end). Every other line gives nothing.
PlaylistLines b4sLines(QByteArrayView bytes);

// Which rules a file's path selects: ".m3u" and ".b4s" anywhere in it, case
// ignored (folder names included). Both marks: both rules, the .m3u one first.
struct PlaylistRules {
    bool m3u = false;
    bool b4s = false;
};
PlaylistRules playlistRules(const QString &path);

PlaylistLines playlistLines(QByteArrayView bytes, PlaylistRules rules);

// The list file's bytes: each line and CR LF.
RawBuffer<char> listFileBytes(const PlaylistLines &lines);

// The tags of a new collection's songs, one per line of its list bytes.
using ReadTagsOf = std::function<std::vector<SongTags>(const QByteArray &listBytes)>;

// Imports the playlist at `hostFile` (its path as the user chose it is
// `chosenPath`, which picks the rules) as the next playlist collection titled
// `title`: reads it, takes its lines, and stores them (storeCollection),
// with the tags `readTags` gives, when given. Gives the new collection's
// number. A file that cannot be read raises FileError, a refused .m3u
// ImportRefused; either way nothing is written.
int importPlaylist(Archive &archive, const QString &hostFile, const QString &chosenPath, const QString &title,
                   const ReadTagsOf &readTags = {});

} // namespace importers
