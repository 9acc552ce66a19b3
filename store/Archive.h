#pragma once

#include "platform/HostFiles.h"
#include "platform/RawBuffer.h"
#include "store/ArchivePaths.h"
#include "store/FileError.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class SnapshotIni;
namespace journal {
struct Step;
}

// The archive is busy: another program (a window of Verlindo, verlindo-cli)
// holds its lock and did not let go within the wait. Nothing was read or
// written.
class ArchiveBusy : public FileError {
public:
    explicit ArchiveBusy(bool writing);
};

// The archive's own files: config.ini and the list files of the data folder,
// with the lock and the journal beside them. It is the one way to them: every
// read, and every change through an ArchiveChange.
//
// Readers share the lock, a writer holds it alone, so a load never sees a
// change half made; the operating system lets go of it when its process
// ends. Whoever takes the lock first finishes or takes back a change that a
// crash left half made (see store/Journal.h).
class Archive {
public:
    // How long a reader or a writer waits for the lock before giving up.
    static constexpr std::chrono::milliseconds kLockWait{5000};

    Archive(ArchivePaths paths, IHostFiles &files, std::chrono::milliseconds lockWait = kLockWait);
    ~Archive();
    Archive(const Archive &) = delete;
    Archive &operator=(const Archive &) = delete;

    const ArchivePaths &paths() const { return paths_; }

    // Whether the folder holds an archive: config.ini, or the journal of a
    // change that a crash cut short (which the first lock mends).
    bool exists() const;
    // Creates the data folder (one level) when it is missing; reports nothing.
    void makeDataFolder();
    void makeTagsFolder();
    // Whether the archive keeps any tags: a load without them looks for no tag file.
    bool hasTagsFolder() const;

    // Reading, each under the shared lock (unless one is held already). A
    // file that is missing, unreadable, or no regular file (a FIFO, a
    // device) raises FileError "Cannot open file". Any host path may be read
    // this way, a playlist the user chose included.
    bool isFile(const QString &hostPath) const;
    std::size_t fileSize(const QString &hostPath) const; // 0 when there is none
    std::size_t read(const QString &hostPath, const IHostFiles::Room &room) const;
    QByteArray readBytes(const QString &hostPath) const;
    // The same for another thread of a reader that holds the lock for it
    // meanwhile: no lock is taken or counted and nothing is raised; nothing
    // when the file cannot be read.
    std::optional<std::size_t> readWhileHeld(const QString &hostPath, const IHostFiles::Room &room) const;
    // The same into `into`, its room taken whole (on huge pages when big).
    void readBytes(const QString &hostPath, RawBuffer<char> &into) const;
    QStringList readLines(const QString &hostPath) const;
    // Block by block through `buffer` (reused by the caller).
    void readBlocks(const QString &hostPath, std::vector<char> &buffer, const IHostFiles::Block &block) const;
    // config.ini's bytes; empty when there is none.
    QByteArray readConfigBytes() const;
    SnapshotIni readConfig() const;

private:
    friend class ArchiveLock;
    friend class ArchiveChange;

    void hold(IHostLock::Mode mode) const;
    void letGo(IHostLock::Mode mode) const;
    void takeLock(IHostLock::Mode mode) const;
    void recover() const;
    void clearLeftovers() const;

    ArchivePaths paths_;
    IHostFiles &files_;
    std::chrono::milliseconds lockWait_;
    // The lock, held while any ArchiveLock lives: alone while one of them is
    // exclusive.
    mutable std::unique_ptr<IHostLock> lock_;
    mutable bool lockOpened_ = false;
    mutable int shared_ = 0;
    mutable int exclusive_ = 0;
};

// Holds the archive's lock while it lives: shared for a reader, alone for a
// writer. Holds nest; an inner exclusive hold within a shared one turns the
// lock exclusive until it ends (another writer may go first then).
class ArchiveLock {
public:
    ArchiveLock(const Archive &archive, IHostLock::Mode mode);
    ~ArchiveLock();
    ArchiveLock(const ArchiveLock &) = delete;
    ArchiveLock &operator=(const ArchiveLock &) = delete;

    // Turns this shared hold into the lock alone, for a reader that finds it
    // must write (a load that scans the auto-scan folder). Another writer may
    // go first: what was read before is to be read again.
    void makeExclusive();

private:
    const Archive &archive_;
    IHostLock::Mode mode_;
};

// One change of the archive: the lock alone from its creation, so that what
// it reads (counts, titles, list files) stands until it is made; then the
// files it puts, removes and moves, in the order given, all at once at
// `commit`: wholly made, or, on a failure or a crash, wholly not.
class ArchiveChange {
public:
    // Waits for the lock (ArchiveBusy when it stays taken).
    explicit ArchiveChange(Archive &archive);
    ~ArchiveChange();
    ArchiveChange(const ArchiveChange &) = delete;
    ArchiveChange &operator=(const ArchiveChange &) = delete;

    const Archive &archive() const { return archive_; }
    const ArchivePaths &paths() const { return archive_.paths(); }
    SnapshotIni config() const;
    QByteArray configBytes() const;

    // A file with these bytes in place of any there (a link followed; a
    // FIFO or a device there raises "Cannot create file").
    void put(const QString &hostPath, QByteArray bytes);
    // The same from pieces, which are read at `commit`: the caller keeps
    // them until then.
    void put(const QString &hostPath, std::vector<QByteArrayView> pieces);
    // config.ini; nothing to do when its bytes stay as this change read them.
    void putConfig(const SnapshotIni &ini);
    void putConfig(QByteArray bytes);
    // A file that is not there is skipped.
    void remove(const QString &hostPath);
    // Raises "Cannot rename file" when something is at `to` (once the steps
    // before it are made): a move never replaces anything.
    void move(const QString &from, const QString &to);
    // Whether something is at `hostPath` once the steps so far are made.
    bool exists(const QString &hostPath) const;

    // Makes every step; on failure raises FileError with the archive as before.
    void commit();

private:
    journal::Step &addPut(const QString &hostPath);
    void setPresent(const QString &hostPath, bool present);

    Archive &archive_;
    ArchiveLock lock_;
    std::vector<journal::Step> steps_;
    // What the steps so far change, and the folders looked at many times,
    // listed once (a delete that renumbers asks about thousands of files).
    mutable QHash<QString, bool> planned_;
    mutable QHash<QString, QSet<QString>> listed_;
    mutable QHash<QString, int> asked_;
    mutable std::optional<QByteArray> config_; // config.ini as read under the lock
    std::optional<QByteArray> changedConfig_;  // as this change puts it
};

// Snapshot access as one change: config.ini read under the lock, changed by
// `edit`, committed whole (when its bytes changed).
void editConfig(Archive &archive, const std::function<void(SnapshotIni &)> &edit);
