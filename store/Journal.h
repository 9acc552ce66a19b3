#pragma once

#include "platform/HostFiles.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// A change of several archive files made whole or not at all, even when the
// process dies or the power goes half-way.
//
// First the journal (who makes the change, and what it does, step by step)
// beside config.ini, and every new file in full under a staging name, all on
// the disk. Then the steps, each a rename, in two rounds: the way is cleared
// (an old file goes aside under a name of its own, never copied, so that
// putting it back needs no disk space), then the new files take their places
// and the moved files their new names. The journal's name says which round
// has begun: "verlindo.journal", "verlindo.journal-ready" once the way is
// clear, "verlindo.journal-done" once every file is in place; then the files
// kept aside go, and the journal.
//
// Each round is on the disk before the journal's name says the next has
// begun, and the change is reported done only once the done journal is on
// the disk. On a file system that may put a folder's renames on the disk in
// any order (FAT, exFAT, ext2, a network share), a moved file is parked
// under a name of its own in the first round, so that no rename of a round
// takes a name another one of that round leaves.
//
// Whoever opens the archive next finds a journal left behind: a first round
// is taken back, a second finished, a done journal's leftovers cleared; the
// archive is then wholly as before or wholly as after. Every path in a
// journal must be one of the archive's own files, inside its folder, each
// named by one step only, and every rename a recovery would make must find
// its file and a free name: otherwise the journal is refused whole and left
// in place, and nothing is touched.
namespace journal {

struct Step {
    enum class Kind {
        Put,
        Remove,
        Move
    };
    Kind kind = Kind::Put;
    QString path;         // the file a step puts or removes; the one a move takes
    QString to;           // where a move puts it
    bool existed = false; // a put: a file stood at `path` before
    // A put's new bytes: `pieces`, which may point into `owned` or into
    // buffers the caller keeps until the change is made.
    QByteArray owned;
    std::vector<QByteArrayView> pieces;
};

// Where a put's new file is written before it takes its place, where an old
// file waits while the change is made, and where a moved file is parked.
QString stagingName(const QString &path);
QString asideName(const QString &path);
QString parkingName(const QString &path);

// The names of the journal, where the change stands, and who makes it.
struct Files {
    QString root;     // the archive's folder, paths in the journal are relative to it
    QString journal;  // the first round
    QString ready;    // the way is clear: the new files go in
    QString finished; // made whole: only leftovers to clear
    HostProcess maker;
    // Whether the folders' renames may reach the disk in another order; and
    // whether, keeping it, they all lie on one disk: then a flush of one
    // folder puts every change made before it on the disk (a journaling
    // file system commits them in order), and fewer flushes are needed.
    bool reordering = false;
    bool oneOrderedDisk = false;
    // Asked before each round: whether this process holds the archive still.
    std::function<bool()> stillHeld;
};

// Whether the steps can make one journal: each path one of the archive's
// own files, named by one step only. The reason when not.
std::optional<QString> refusal(const QString &root, const std::vector<Step> &steps);

// Makes the steps. A step that cannot be made takes back those made before
// and raises FileError naming the file; the archive is then as before. One
// put alone needs no journal: its rename is the whole change.
void run(IHostFiles &files, const Files &names, std::vector<Step> &steps);

// Finishes or takes back a change a journal was left behind for; nothing
// when there is none. Raises JournalRefused for a journal that cannot be
// trusted, ArchiveBusy when its maker is still at work on this machine, and
// FileError when a file cannot be put back (the journal stays for the next
// try).
void recover(IHostFiles &files, const Files &names);

// Whether a journal was left behind.
bool pending(const IHostFiles &files, const Files &names);

// The largest journal read: a delete of a hundred thousand collections
// writes a few megabytes.
constexpr std::size_t kLargestJournal = 64 * 1024 * 1024;

} // namespace journal
