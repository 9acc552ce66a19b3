#pragma once

#include "importers/SongTagsRead.h"
#include "importers/UnreadableSongs.h"
#include "platform/TagReader.h"

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

class Archive;
class Catalogue;

namespace importers {

// The auto-scan folder's tags, brought up to date with its songs' files. A
// song whose file still has the size and modification time it had when its
// tags were read keeps them, so an unchanged file is never read twice; every
// other song is read again. Three steps, so that the reading and looking can
// run beside a window: where things are (`begin`); the folder's list as its
// last scan stored it, its tags and stamps read and every file looked at
// (`run`: no lock, any thread, since the archive's files are only ever
// replaced whole); the outcome stored (`store`: under the lock, and only
// while the folder's list is still the one `run` read).
class FolderTagCheck {
public:
    // Where the folder's list ("data\autfold.dat"), tags and stamps are, and
    // the drives' roots its songs are found by; nothing is read yet.
    static FolderTagCheck begin(const Archive &archive, const PathMapping &mapping);

    // Whether the folder has a list (a scan was stored) to look at.
    bool hasList() const { return hasList_; }
    // Whether the folder could not be reached (an unmounted disk): `run`
    // then looks at no file and its songs keep their stored tags.
    bool away() const { return away_; }

    // Reads the folder's list and its stored tags and stamps, looks at every
    // song's file and reads the songs that changed, a song whose file is gone
    // getting no tags. `progress` counts the songs read, of those to read;
    // `stopped`, asked as the files are looked at, stops it before any is
    // read. False when either stopped it: then nothing counts as changed.
    // When the reader cannot run, the songs it did not read keep their
    // stored tags and stamps (the report says why).
    bool run(ITagReader &reader, const TagProgress &progress = {}, const std::function<bool()> &stopped = {});

    // After `run`: the songs, those read, whether any was.
    std::size_t songs() const { return songs_; }
    std::size_t read() const { return read_; }
    bool changed() const { return changed_; }
    const TagReadReport &report() const { return report_; }
    // One tag line per song, as the catalogue keeps them.
    std::vector<std::string_view> tagLines() const;

    // Stores the tags and stamps in one change (the tags folder made when
    // there is none), when the list is still the one `run` read. False when
    // it was not, or nothing changed. The files that failed the reader are
    // remembered first (UnreadableSongs).
    bool store(Archive &archive) const;

    // Gives the songs of `catalogue`'s first collection their new tags, when
    // it is this folder's list; false otherwise.
    bool applyTo(Catalogue &catalogue) const;

private:
    bool hasList_ = false;
    bool away_ = false;
    QString listFile_, tagFile_, stampFile_;
    PathMapping::Roots roots_;
    QByteArray list_;
    QByteArray tagBytes_; // the tag file as stored: the unchanged songs' lines are views into it
    std::vector<QByteArray> newLines_;
    std::vector<std::string_view> tagLines_;
    std::vector<QByteArray> stampLines_;
    UnreadableSongs unreadable_;
    TagReadReport report_;
    std::size_t songs_ = 0;
    std::size_t read_ = 0;
    bool changed_ = false;
};

// The whole check at once, for a command that shows tags: begun, run and
// stored (unless the archive cannot be written now: a read-only one, a busy
// one), and `loaded`'s folder songs given their tags (a load leaves them to
// the check). How the reading went.
TagReadReport updateFolderTags(Archive &archive, const PathMapping &mapping, ITagReader &reader, Catalogue *loaded = nullptr);

} // namespace importers
