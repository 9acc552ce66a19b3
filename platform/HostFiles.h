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

// A lock on a file that the operating system drops when its process ends.
// Readers share it; one writer holds it alone.
class IHostLock {
public:
    enum class Mode {
        Shared,
        Exclusive
    };
    virtual ~IHostLock() = default;
    // Takes the lock in `mode` (or turns the one held into it), waiting at
    // most `wait`; false when somebody else held it all that time. Turning a
    // lock into another may let a waiting writer go first.
    virtual bool take(Mode mode, std::chrono::milliseconds wait) = 0;
    virtual void release() = 0;
};

// The archive's own files (config.ini, the list files of the data folder,
// its lock and its journal) and the files the user hands in to be read, by
// host path: the few operations the archive is kept with. Every change is one
// step that is made whole or not at all.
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
    // The path a chain of links ends at, or `hostPath` itself when it is no link.
    virtual QString linkTarget(const QString &hostPath) const = 0;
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

    // Writes a new file whole, replacing a regular file of that name; on
    // failure nothing of it is left.
    virtual bool write(const QString &hostPath, std::span<const QByteArrayView> pieces) = 0;
    // Puts the bytes of these files, and every name made or changed before,
    // on the disk: what must be there before the next rename.
    virtual bool flush(std::span<const QString> hostPaths) = 0;
    // Renames; false when `from` cannot be renamed or something is at `to`.
    virtual bool rename(const QString &from, const QString &to) = 0;
    // Renames over whatever file is at `to`, in one step.
    virtual bool replace(const QString &from, const QString &to) = 0;
    virtual bool remove(const QString &hostPath) = 0;
    // Creates one folder level; true when it is there afterwards.
    virtual bool makeFolder(const QString &hostPath) = 0;

    // The lock file at `hostPath`, created when missing; nothing when it can
    // neither be created nor opened (a folder on a read-only disc).
    virtual std::unique_ptr<IHostLock> openLock(const QString &hostPath) = 0;
};

// A whole regular file's bytes; nothing when IHostFiles::read gives nothing.
std::optional<QByteArray> readWhole(const IHostFiles &files, const QString &hostPath);

// The files of this machine, through POSIX calls.
class SystemHostFiles : public IHostFiles {
public:
    bool isFile(const QString &hostPath) const override;
    bool exists(const QString &hostPath) const override;
    std::size_t fileSize(const QString &hostPath) const override;
    QString linkTarget(const QString &hostPath) const override;
    QStringList names(const QString &folder) const override;
    std::optional<std::size_t> read(const QString &hostPath, const Room &room) const override;
    bool readBlocks(const QString &hostPath, char *buffer, std::size_t size, const Block &block) const override;
    bool write(const QString &hostPath, std::span<const QByteArrayView> pieces) override;
    bool flush(std::span<const QString> hostPaths) override;
    bool rename(const QString &from, const QString &to) override;
    bool replace(const QString &from, const QString &to) override;
    bool remove(const QString &hostPath) override;
    bool makeFolder(const QString &hostPath) override;
    std::unique_ptr<IHostLock> openLock(const QString &hostPath) override;
};

// Renames without replacing anything at `to` (encoded host paths). Where the
// file system cannot refuse atomically, the destination is tested just before.
bool renameWithoutReplacing(const QByteArray &from, const QByteArray &to);
