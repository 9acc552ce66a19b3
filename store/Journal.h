#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <vector>

class IHostFiles;

// A change of several archive files made whole or not at all, even when the
// process dies half-way. First the journal (what will be done, step by step)
// beside config.ini, and every new file in full under a staging name, all
// flushed to the disk together; then the steps, each a single rename: an old
// file is kept aside under a name of its own, never copied, so that putting
// it back needs no disk space. When every step is made, the journal is
// renamed "done" and the files kept aside go.
//
// Whoever opens the archive next finds a journal left behind and finishes
// the change (a "done" journal) or takes it back (any other), telling from
// the files which steps were made: the archive is then wholly as before or
// wholly as after.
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

// Where a put's new file is written before it takes its place, and where an
// old file waits while the change is made.
QString stagingName(const QString &path);
QString asideName(const QString &path);

// The names of the journal and where it stands.
struct Files {
    QString root;     // the archive's folder, paths in the journal are relative to it
    QString journal;  // being made
    QString finished; // made whole: only leftovers to clear
};

// Makes the steps. A step that cannot be made takes back those made before
// and raises FileError naming the file; the archive is then as before. One
// put alone needs no journal: its rename is the whole change.
void run(IHostFiles &files, const Files &names, std::vector<Step> &steps);

// Finishes or takes back a change a journal was left behind for; nothing
// when there is none. Raises FileError when a file cannot be put back (the
// journal stays for the next try).
void recover(IHostFiles &files, const Files &names);

// Whether a journal was left behind.
bool pending(const IHostFiles &files, const Files &names);

} // namespace journal
