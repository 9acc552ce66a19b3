#pragma once

#include "platform/HostFiles.h"
#include "store/FileError.h"

#include <QString>

#include <optional>

// Why the archive could not be used, each told in Italian and naming what is
// in the way. All are FileErrors: a window shows them in its error box,
// verlindo-cli on standard error with exit status 1; nothing was written.

// Who else uses the archive, as a busy message names it.
struct ArchiveUser {
    bool writing = true;                // changing the archive, or reading it
    std::optional<HostProcess> process; // when known (a writer names itself)
};

// The archive is busy: another program held it the whole wait. `writing`
// says whether the one refused wanted to change it.
class ArchiveBusy : public FileError {
public:
    ArchiveBusy(bool writing, const ArchiveUser &holder);
    // Other programs changed the archive again and again while it was read.
    static ArchiveBusy changingAllTheTime();

private:
    explicit ArchiveBusy(const QString &message);
};

// The lock file cannot be used: no file in its place, a link, another
// user's, or a file system that keeps no locks.
class LockFileUnusable : public FileError {
public:
    LockFileUnusable(LockOpening::Problem problem, int error, const QString &lockFile);
    // The file system keeps no locks.
    static LockFileUnusable withoutLocks(const QString &lockFile);

private:
    explicit LockFileUnusable(const QString &message);
};

// The archive cannot be changed: a read-only disc or share, a folder the
// user may not write, a full disk (`error`, errno). Reading it works.
class ArchiveNotWritable : public FileError {
public:
    ArchiveNotWritable(const QString &root, int error);
    // Whether `error` says so: a read-only file system, no permission, no room.
    static bool says(int error);
};

// A writer of another machine went through a read that could not be read
// again (what it gave has been used): the command is to be run again.
class ArchiveChangedMeanwhile : public FileError {
public:
    ArchiveChangedMeanwhile();
};

// A journal that cannot be trusted: refused whole, left in place, the
// archive untouched.
class JournalRefused : public FileError {
public:
    JournalRefused(const QString &journal, const QString &reason);
};

// A change cut short that only a program that may write the archive can
// finish or take back; until then it is not read.
class ArchiveHalfChanged : public FileError {
public:
    ArchiveHalfChanged(const QString &journal, const QString &why);
};

// What the busy messages call another program's process.
QString describeProcess(const HostProcess &process);
