#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>

// A process on a machine: who holds the archive for a change, or made a
// journal. Two processes of one machine and one boot are told apart by their
// number and when they started, so that a number used again later is not
// taken for the process that had it.
struct HostProcess {
    QString host;         // the machine's name
    QString machine;      // the machine's own id; may be empty
    QString boot;         // the machine's current boot; a power cut ends it
    qint64 pid = 0;       // the process's number
    quint64 started = 0;  // when it started, counted from the boot

    bool onMachineOf(const HostProcess &other) const { return host == other.host && machine == other.machine; }
    bool inBootOf(const HostProcess &other) const { return onMachineOf(other) && boot == other.boot; }
    bool operator==(const HostProcess &other) const = default;
};

// A lock on a file that the operating system drops when its process ends.
// Readers share it; one writer holds it alone.
class IHostLock {
public:
    enum class Mode {
        Shared,
        Exclusive
    };
    enum class Outcome {
        Taken,
        Busy,       // somebody else held it the whole wait
        Unsupported // the file system keeps no locks (ENOLCK)
    };
    virtual ~IHostLock() = default;
    // Takes the lock in `mode` (or turns the one held into it), waiting at
    // most `wait`. Turning a lock into another may let a waiting writer go
    // first.
    virtual Outcome take(Mode mode, std::chrono::milliseconds wait) = 0;
    virtual void release() = 0;
};

// What opening a lock file gave: the lock, or why there is none.
struct LockOpening {
    enum class Problem {
        None,
        // There is no lock file and none can be made here (a read-only disc
        // or share, a folder the user may not write, a full disk): `error`.
        NoFile,
        NotRegular, // a FIFO, a folder, a device in its place
        Link,       // a symbolic link in its place
        Denied,     // it is there but this user may not open it
        Failed      // any other error: `error`
    };
    std::unique_ptr<IHostLock> lock;
    Problem problem = Problem::None;
    int error = 0; // errno
};

// A file this process made, kept open: rewritten in place, and told apart
// from another put at its name since.
class IOwnFile {
public:
    virtual ~IOwnFile() = default;
    // The new bytes in place of the old, on the disk.
    virtual bool rewrite(QByteArrayView bytes) = 0;
    // Whether the file at `hostPath` is this one still.
    virtual bool isAt(const QString &hostPath) const = 0;
};

// Where a file stands: its identity on the disk, its size and its last change.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    bool operator==(const FileIdentity &other) const = default;
};

// The archive's own files (config.ini, the list files of the data folder,
// its lock and its journal) and the files the user hands in to be read, by
// host path: the few operations the archive is kept with. Every change is one
// step that is made whole or not at all. Also the process and the machine
// they are reached from, which the lock and the journal name.
class IHostFiles {
public:
    // Where a reader puts the file's bytes: room for `size` bytes in all,
    // `used` of them read already (asked again when the file outgrows it).
    using Room = std::function<char *(std::size_t used, std::size_t size)>;
    // A block of a file read piece by piece; false stops the reading.
    using Block = std::function<bool(const char *data, std::size_t size)>;

    virtual ~IHostFiles() = default;

    // True for a regular file, a link followed; a folder is no file.
    virtual bool isFile(const QString &hostPath) const = 0;
    // True when anything, a file, a folder or a link, has that name.
    virtual bool exists(const QString &hostPath) const = 0;
    // The size of a file (a link followed), 0 when there is none.
    virtual std::size_t fileSize(const QString &hostPath) const = 0;
    // What stands at `hostPath` (a link followed); nothing when nothing does.
    virtual std::optional<FileIdentity> identity(const QString &hostPath) const = 0;
    // The names of everything in a folder (files, folders, links), in no
    // order; empty when it cannot be listed.
    virtual QStringList names(const QString &folder) const = 0;

    // Reads a whole regular file where `room` says and gives how many bytes
    // it read; nothing when it is missing, cannot be read or is not a
    // regular file (a FIFO would hang the reader, a device never end).
    virtual std::optional<std::size_t> read(const QString &hostPath, const Room &room) const = 0;
    // Reads a regular file block by block into `buffer` of `size` bytes;
    // false when it cannot be opened or read.
    virtual bool readBlocks(const QString &hostPath, char *buffer, std::size_t size, const Block &block) const = 0;

    // Writes a new file whole, replacing a regular file of that name (never
    // writing through a link); on failure nothing of it is left.
    virtual bool write(const QString &hostPath, std::span<const QByteArrayView> pieces) = 0;
    // Puts on the disk the bytes of `files` and the names in `folders` (every
    // name made, renamed or removed there before): what must survive a power
    // cut before the next step. Only these files and folders, never the whole
    // file system.
    virtual bool flush(std::span<const QString> files, std::span<const QString> folders) = 0;
    // Renames; false when `from` cannot be renamed or something is at `to`.
    virtual bool rename(const QString &from, const QString &to) = 0;
    // Renames over whatever file is at `to`, in one step.
    virtual bool replace(const QString &from, const QString &to) = 0;
    virtual bool remove(const QString &hostPath) = 0;
    // Creates one folder level; true when it is there afterwards.
    virtual bool makeFolder(const QString &hostPath) = 0;
    // A new file with these bytes, whole on the disk before its name appears,
    // made only when nothing has that name; nothing, and `error` (errno:
    // EEXIST when something is there), otherwise.
    virtual std::unique_ptr<IOwnFile> createNew(const QString &hostPath, QByteArrayView bytes, int &error) = 0;

    // The lock file at `hostPath`, made when missing so that every user who
    // may write its folder can open it. It opens without waiting and takes
    // only a regular file.
    virtual LockOpening openLock(const QString &hostPath) = 0;
    // Whether the file system at `hostPath` may be reached from other
    // machines (a network share, a user-space file system), whose locks may
    // not reach them.
    virtual bool mayBeShared(const QString &hostPath) const = 0;
    // Whether the file system at `hostPath` puts its renames on the disk in
    // the order they were made (a journaling one: ext3, ext4, xfs, btrfs);
    // FAT, exFAT, ext2 and network shares may not.
    virtual bool keepsRenameOrder(const QString &hostPath) const = 0;

    // This process.
    virtual HostProcess self() const = 0;
    // Whether `process`, of this machine's current boot, is running.
    virtual bool isRunning(const HostProcess &process) const = 0;
    // The wall clock, in milliseconds since 1970: what the leases of other
    // machines are told by.
    virtual qint64 nowMs() const = 0;
};

// A whole regular file's bytes; nothing when IHostFiles::read gives nothing.
std::optional<QByteArray> readWhole(const IHostFiles &files, const QString &hostPath);

// The files of this machine, through POSIX calls.
class SystemHostFiles : public IHostFiles {
public:
    // Whether the flushes reach the disk: a test of many thousand power cuts
    // (which it models itself) turns them off.
    void setFlushes(bool flushes) { flushes_ = flushes; }

    bool isFile(const QString &hostPath) const override;
    bool exists(const QString &hostPath) const override;
    std::size_t fileSize(const QString &hostPath) const override;
    std::optional<FileIdentity> identity(const QString &hostPath) const override;
    QStringList names(const QString &folder) const override;
    std::optional<std::size_t> read(const QString &hostPath, const Room &room) const override;
    bool readBlocks(const QString &hostPath, char *buffer, std::size_t size, const Block &block) const override;
    bool write(const QString &hostPath, std::span<const QByteArrayView> pieces) override;
    bool flush(std::span<const QString> files, std::span<const QString> folders) override;
    bool rename(const QString &from, const QString &to) override;
    bool replace(const QString &from, const QString &to) override;
    bool remove(const QString &hostPath) override;
    bool makeFolder(const QString &hostPath) override;
    std::unique_ptr<IOwnFile> createNew(const QString &hostPath, QByteArrayView bytes, int &error) override;
    LockOpening openLock(const QString &hostPath) override;
    bool mayBeShared(const QString &hostPath) const override;
    bool keepsRenameOrder(const QString &hostPath) const override;
    HostProcess self() const override;
    bool isRunning(const HostProcess &process) const override;
    qint64 nowMs() const override;

private:
    bool flushes_ = true;
};

// Renames without replacing anything at `to` (encoded host paths). Where the
// file system cannot refuse atomically, the destination is tested just before.
bool renameWithoutReplacing(const QByteArray &from, const QByteArray &to);
