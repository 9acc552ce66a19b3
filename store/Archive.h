#pragma once

#include "platform/HostFiles.h"
#include "platform/RawBuffer.h"
#include "store/ArchiveErrors.h"
#include "store/ArchivePaths.h"
#include "store/FileError.h"
#include "store/WriterFile.h"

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
struct Files;
}

// The archive's own files: config.ini and the list files of the data folder,
// with the lock and the journal beside them. It is the one way to them: every
// read, and every change through an ArchiveChange.
//
// Readers share the lock file's lock, a writer holds it alone, so that on
// one machine a load never sees a change half made; the operating system
// lets go of it when its process ends. A writer also makes the writer file
// (store/WriterFile.h), which keeps out writers and readers of other
// machines where a network share's locks stay on each machine; and a reader
// looks, when it has done, whether a writer went through it meanwhile
// (ArchiveLock::whole), so that it can read again. Whoever writes first
// finishes or takes back a change that a crash left half made (see
// store/Journal.h); a reader that finds one does so before it reads.
class Archive {
public:
    // How long a reader or a writer waits for the lock before giving up.
    static constexpr std::chrono::milliseconds kLockWait{5000};

    Archive(ArchivePaths paths, IHostFiles &files, std::chrono::milliseconds lockWait = kLockWait);
    ~Archive();
    Archive(const Archive &) = delete;
    Archive &operator=(const Archive &) = delete;

    const ArchivePaths &paths() const { return paths_; }

    // How long a writer file's lease lasts (tests make it short).
    void setLease(const writerfile::Lease &lease) { lease_ = lease; }
    const writerfile::Lease &lease() const { return lease_; }

    // Whether the folder holds an archive: config.ini, or the journal of a
    // change that a crash cut short (which the first lock mends).
    bool exists() const;
    // Creates the data folder (one level) when it is missing; reports nothing.
    void makeDataFolder();
    void makeTagsFolder();
    // Whether the archive keeps any tags: a load without them looks for no tag file.
    bool hasTagsFolder() const;
    // Whether programs of other machines may reach the archive (a network
    // share), which this machine's locks may not keep out.
    bool mayBeShared() const;
    // Where config.ini and the data and tags folders stand now (their
    // identity, size and last change), and, but for a quick look, every file
    // in the two folders: what differs once another program changed any of
    // them (a quick look misses a file written in place).
    enum class Look {
        Quick,
        Whole
    };
    QByteArray stamp(Look look = Look::Whole) const;
    // Told around every change this program makes, while the archive is held
    // for it: `before` once it is held (before anything is finished or
    // taken back), `after` once the change is made. A window tells its own
    // changes from other programs' by them.
    struct OwnChanges {
        std::function<void()> before;
        std::function<void()> after;
    };
    void watchOwnChanges(OwnChanges watch) { ownChanges_ = std::move(watch); }

    // Reading, each under the shared lock (unless one is held already). A
    // file that is missing, unreadable, or no regular file (a FIFO, a
    // device) raises FileError "Cannot open file". Any host path may be read
    // this way, a playlist the user chose included.
    bool isFile(const QString &hostPath) const;
    std::size_t fileSize(const QString &hostPath) const; // 0 when there is none
    // Where a file stands: it differs once the file was replaced, moved in
    // from another name or written; nothing when there is no file.
    std::optional<FileIdentity> identity(const QString &hostPath) const;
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

    using Clock = std::chrono::steady_clock;

    void hold(IHostLock::Mode mode) const;
    void letGo(IHostLock::Mode mode) const;
    void begin(IHostLock::Mode mode) const;
    void becomeWriter() const;
    void openLock() const;
    void takeLock(IHostLock::Mode mode, Clock::time_point deadline) const;
    [[noreturn]] void throwNotWritable(int error) const;
    void takeWriterFile(Clock::time_point deadline) const;
    void releaseWriterFile() const;
    void letGoOfEverything() const;
    void waitForNoWriter(Clock::time_point deadline) const;
    void recoverFirst(Clock::time_point deadline) const;
    bool readStillWhole() const;
    ArchiveUser holderSeen(bool writing) const;
    journal::Files journalFiles() const;
    void clearLeftovers() const;

    ArchivePaths paths_;
    IHostFiles &files_;
    std::chrono::milliseconds lockWait_;
    writerfile::Lease lease_;
    // The lock, held while any ArchiveLock lives: alone while one of them is
    // exclusive. None where no lock file can be made (a read-only disc).
    mutable std::unique_ptr<IHostLock> lock_;
    mutable std::optional<LockOpening> opening_;
    mutable int shared_ = 0;
    mutable int exclusive_ = 0;
    // While the lock is alone: the writer file, and whether anything changed.
    mutable std::unique_ptr<writerfile::Hold> writer_;
    mutable bool changed_ = false;
    // While the outermost hold is a read: the mark the last writer had left
    // when it began, and whether a writer went through it since.
    mutable QByteArray mark_;
    mutable bool torn_ = false;
    mutable std::optional<bool> sharedFileSystem_;
    OwnChanges ownChanges_;
    mutable std::optional<bool> keepsOrder_;
    mutable bool oneDisk_ = false;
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

    // Whether this hold took the lock (it is held by no other in this program).
    bool outermost() const { return outermost_; }
    // For the outermost read: whether no writer went through it since it
    // began (one of another machine, where the locks of a network share do
    // not reach it), so that what it read is the archive at one moment.
    bool whole() const;

private:
    const Archive &archive_;
    IHostLock::Mode mode_;
    bool outermost_;
};

// Runs `read` as one reading of the archive at one moment: under the lock
// shared with other readers, and once more whenever a writer of another
// machine went through it (a few times at most, then ArchiveBusy). `read`
// starts afresh each time. Within another hold it simply runs.
void readArchive(const Archive &archive, const std::function<void()> &read);

// One change of the archive: the lock alone from its creation, so that what
// it reads (counts, titles, list files) stands until it is made; then the
// files it puts, removes and moves, in the order given, all at once at
// `commit`: wholly made, or, on a failure, a crash or a power cut, wholly
// not. Only the archive's own files may be changed (ArchivePaths::isArchiveFile).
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

    // A file with these bytes in place of anything there, a link included
    // (never written through: it may lead out of the archive); a FIFO, a
    // device or a folder there raises "Cannot create file".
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

    // Makes every step, on the disk before it returns; on failure raises
    // FileError with the archive as before.
    void commit();

private:
    journal::Step &addPut(const QString &hostPath);
    void setPresent(const QString &hostPath, bool present);
    void checkOwn(const QString &hostPath) const;

    Archive &archive_;
    ArchiveLock lock_;
    std::vector<journal::Step> steps_;
    QHash<QString, std::size_t> putAt_; // where in steps_ each file's put is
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
