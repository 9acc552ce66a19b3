#pragma once

#include "platform/PathMapping.h"
#include "platform/TagReader.h"
#include "store/CollectionKind.h"

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <vector>

class Archive;

namespace importers {
class UnreadableSongs;
}

// Reading the songs' tags from where the songs are, and the tags stored
// beside the archive.
namespace importers {

// Asked in the calling thread at least every tenth of a second while songs
// are read: how many are done of how many. False stops the reading within a
// tenth of a second more; the songs not read keep empty tags.
using TagProgress = std::function<bool(std::size_t done, std::size_t total)>;

// How a reading of many songs went.
struct TagReadReport {
    bool whole = true;            // false when the progress stopped it, or the reader could not run
    std::vector<TagReadResult> results; // one per song: Stopped for a song not read
    std::size_t notAudio = 0;     // given up: no audio where the song begins
    std::size_t skipped = 0;      // not read: they crashed or stalled the reader before
    std::vector<QByteArray> failed; // they crashed or stalled the reader now
    QString noReader;             // why the reader could not run; empty when it ran
};

// The tags of the songs at `hostPaths` into `tags`, one entry per path, in
// order; an empty path gives empty tags, and so does a path in `unreadable`
// (the reader is not asked). The songs are shared out over the machine's
// cores (`reader` is asked from several threads at once, never from the
// calling thread, which only reports the progress). When the reader cannot
// run, the reading stops there.
TagReadReport readSongTags(ITagReader &reader, const QList<QByteArray> &hostPaths, std::vector<SongTags> &tags,
                           const TagProgress &progress = {}, const UnreadableSongs *unreadable = nullptr);

// The same for songs going into `archive` or in it: the files the archive
// remembers as unreadable are skipped, those that crashed or stalled the
// reader now are remembered (UnreadableSongs).
TagReadReport readSongTagsFor(Archive &archive, ITagReader &reader, const QList<QByteArray> &hostPaths,
                              std::vector<SongTags> &tags, const TagProgress &progress = {});

// What a reading gave beyond its tags, in sentences for a message: the
// files given up, skipped or that failed, and a reader that could not run
// (`withoutTags`: what became of the songs then). Empty when all went well.
QString tagReadNotes(const TagReadReport &report, const QString &withoutTags = {});

// Where a song the archive names ("C:\\Musica\\a.mp3") is on this machine;
// nothing for a path with no drive, which names no place. Through roots read
// once, any thread may ask; without `lookOnDisk`, the path as the archive
// spells it (PathMapping::toHostBytes).
QByteArray hostPathOf(const PathMapping &mapping, const QString &archivePath);
QByteArray hostPathOf(const PathMapping::Roots &roots, const QString &archivePath, bool lookOnDisk = true);

// The song each line of a list file's bytes names on this machine, in the
// archive's form: a CD song on the disc in `drive` (none: an empty path,
// nowhere), any other song as its path says; a line that is no song
// (listfile::isSong) an empty path.
QStringList sourcePathsOf(const QByteArray &listBytes, CollectionKind kind, QChar drive);

// The tags of the song the archive names so; empty when it names no place.
TagReading songTagsAt(ITagReader &reader, const PathMapping &mapping, const QString &archivePath);
// What became of a single song's tags, when it is worth a word: a song
// that is no audio, one that failed the reader, a reader that cannot run.
QString tagReadingNote(const TagReading &reading);

// Where each line of a list file's bytes is on this machine: a CD song on
// the disc in `drive` (none: nowhere), any other song where its path says.
QList<QByteArray> hostPathsOf(const PathMapping &mapping, const QByteArray &listBytes, CollectionKind kind,
                              QChar drive);

// Where each of these archive paths (a scan's, "d:\\Musica\\a.mp3") is on this machine.
QList<QByteArray> hostPathsOf(const PathMapping &mapping, const QStringList &archivePaths);

// How many songs carry any tag (a length alone is no tag).
std::size_t taggedCount(const std::vector<SongTags> &tags);

// A collection's stored tags, one entry per song of its list file; all empty
// when it has no tag file, or one that belongs to other list bytes.
std::vector<SongTags> storedTags(const Archive &archive, const QString &listFile, const QByteArray &listBytes);

struct TagReadOutcome {
    std::size_t tagged = 0;
    std::size_t songs = 0;
    bool stopped = false; // by the progress: nothing was stored
    bool changed = false; // the list file changed while its songs were read: nothing was stored
    TagReadReport report; // report.noReader: nothing was stored
};

// Reads a collection's tags again from where its songs are (a CD's on the
// disc in `drive`) and stores them, unless stopped or the reader could not
// run (the stored tags are then left as they were). The list file is read
// before and checked again under the lock after: a collection changed
// meanwhile stores nothing (FileError "Cannot open file" when it is gone).
TagReadOutcome rereadTags(Archive &archive, const PathMapping &mapping, ITagReader &reader, CollectionKind kind,
                          int number, QChar drive, const TagProgress &progress = {});

// "N canzoni con tag su M", and the reading's notes after it.
QString tagReadSummary(const TagReadOutcome &outcome);

} // namespace importers
