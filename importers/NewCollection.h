#pragma once

#include "song/SongTags.h"
#include "store/CollectionKind.h"

#include <QByteArrayView>
#include <QString>

#include <stdexcept>
#include <vector>

class Archive;
class ArchiveChange;
class SnapshotIni;

namespace importers {

// An import that the user's input does not allow (no songs, no title, a
// playlist of the wrong format): its message goes to the error box, and
// nothing has been written.
class ImportRefused : public std::runtime_error {
public:
    explicit ImportRefused(const QString &message);
    const QString &message() const { return message_; }

private:
    QString message_;
};

// Stores a new CD or playlist collection in one change of the archive, and
// gives its number: the count of its kind's title keys in config.ini plus
// one, as they stand under the lock. Its list file (replacing any file of
// that number) and, in config.ini, its title key and its exclusion key
// (written when `excluded`, removed otherwise: a new collection starts as its
// import says, whatever an old key of its number said), all or nothing: no
// title ever names a missing list. A stale title key just above the new
// number, left beyond a gap, would now join the run of titles and name a
// list that is not the archive's: it goes in the same change.
// With `tags` (one per song) its tag file goes in the same change; without,
// a tag file left under its number goes.
int storeCollection(Archive &archive, CollectionKind kind, QByteArrayView listBytes, const QString &title,
                    bool excluded, const std::vector<SongTags> *tags = nullptr);

// The same within a change that stores several collections at once: puts
// collection `number` of its kind, the next one as `ini` counts them
// (nextNumber), into `change` and `ini`, which the caller commits. With
// `tags`, the caller has made the tags folder before the change.
int nextNumber(const SnapshotIni &ini, CollectionKind kind);
void stageCollection(ArchiveChange &change, SnapshotIni &ini, CollectionKind kind, int number,
                     QByteArrayView listBytes, const QString &title, bool excluded,
                     const std::vector<SongTags> *tags = nullptr);

} // namespace importers
