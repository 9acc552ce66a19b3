#include "platform/HostFiles.h"

#include "platform/HugePages.h"
#include "platform/PosixFiles.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

QByteArray encoded(const QString &hostPath)
{
    return QFile::encodeName(hostPath);
}

// A read that goes on through interruptions; -1 on an error.
ssize_t readSome(int fd, char *data, std::size_t size)
{
    for (;;) {
        const ssize_t got = ::read(fd, data, size);
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

// Puts a file's bytes, or a folder's names, on the disk. A file system that
// cannot flush a folder (some network ones refuse) has nothing more to give.
bool flushToDisk(const QByteArray &path, bool folder)
{
    const Descriptor fd(::open(path.constData(), (folder ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC));
    if (fd.get() < 0)
        return false;
    const int result = folder ? ::fsync(fd.get()) : ::fdatasync(fd.get());
    return result == 0 || errno == EINVAL || errno == ENOTSUP || errno == ENOSYS;
}

} // namespace

std::optional<QByteArray> readWhole(const IHostFiles &files, const QString &hostPath)
{
    QByteArray bytes;
    const std::optional<std::size_t> size = files.read(hostPath, [&bytes](std::size_t, std::size_t capacity) {
        bytes.resize(qsizetype(capacity));
        adviseHugePages(bytes.data(), capacity);
        return bytes.data();
    });
    if (!size)
        return std::nullopt;
    bytes.truncate(qsizetype(*size));
    return bytes;
}

bool renameWithoutReplacing(const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    struct stat info;
    if (::lstat(to.constData(), &info) == 0)
        return false;
    return ::rename(from.constData(), to.constData()) == 0;
}

bool SystemHostFiles::isFile(const QString &hostPath) const
{
    struct stat info;
    return ::stat(encoded(hostPath).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

bool SystemHostFiles::exists(const QString &hostPath) const
{
    struct stat info;
    return ::lstat(encoded(hostPath).constData(), &info) == 0;
}

std::size_t SystemHostFiles::fileSize(const QString &hostPath) const
{
    struct stat info;
    return ::stat(encoded(hostPath).constData(), &info) == 0 ? std::size_t(info.st_size) : 0;
}

std::optional<FileIdentity> SystemHostFiles::identity(const QString &hostPath) const
{
    struct stat info;
    if (::stat(encoded(hostPath).constData(), &info) != 0)
        return std::nullopt;
    return FileIdentity{quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size),
                        qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

QStringList SystemHostFiles::names(const QString &folder) const
{
    QStringList found;
    DIR *dir = ::opendir(encoded(folder).constData());
    if (!dir)
        return found;
    while (const struct dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            found.append(QFile::decodeName(name));
    }
    ::closedir(dir);
    return found;
}

std::optional<std::size_t> SystemHostFiles::read(const QString &hostPath, const Room &room) const
{
    struct stat info;
    const Descriptor fd(openRegularFileForReading(encoded(hostPath), info));
    if (fd.get() < 0)
        return std::nullopt;
    // Room for the size known now and one byte more, so that a file that
    // keeps its size is read without growing the buffer.
    std::size_t capacity = std::size_t(info.st_size) + 1;
    std::size_t used = 0;
    char *data = room(used, capacity);
    for (;;) {
        if (used == capacity) {
            capacity *= 2;
            data = room(used, capacity);
        }
        const std::size_t left = capacity - used;
        const ssize_t got = readSome(fd.get(), data + used, left);
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        used += std::size_t(got);
        // A read that stops short of the room, past the size the file had,
        // has met its end: no further read is needed to learn it (a
        // thousand list files are read at every load).
        if (std::size_t(got) < left && used >= std::size_t(info.st_size))
            break;
    }
    return used;
}

bool SystemHostFiles::readBlocks(const QString &hostPath, char *buffer, std::size_t size, const Block &block) const
{
    struct stat info;
    const Descriptor fd(openRegularFileForReading(encoded(hostPath), info));
    if (fd.get() < 0)
        return false;
    for (;;) {
        const ssize_t got = readSome(fd.get(), buffer, size);
        if (got < 0)
            return false;
        if (got == 0 || !block(buffer, std::size_t(got)))
            return true;
    }
}

bool SystemHostFiles::write(const QString &hostPath, std::span<const QByteArrayView> pieces)
{
    const QByteArray path = encoded(hostPath);
    Descriptor fd(::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666));
    if (fd.get() < 0)
        return false;
    struct stat info;
    bool written = ::fstat(fd.get(), &info) == 0 && S_ISREG(info.st_mode);
    for (const QByteArrayView piece : pieces) {
        if (!written)
            break;
        written = writeAll(fd.get(), piece.data(), std::size_t(piece.size()));
    }
    written = ::close(fd.release()) == 0 && written;
    if (!written)
        ::unlink(path.constData());
    return written;
}

bool SystemHostFiles::flush(std::span<const QString> files, std::span<const QString> folders)
{
    if (!flushes_)
        return true;
    // Each file and folder flushed on its own, all at once: the file system
    // writes what they ask together, so that a change of four files and
    // three folders costs about what one flush does.
    std::vector<std::pair<QByteArray, bool>> targets; // path, whether a folder
    for (const QString &file : files)
        targets.emplace_back(encoded(file), false);
    for (const QString &folder : folders)
        targets.emplace_back(encoded(folder), true);
    // A change of thousands of files (a catalog of many discs) is flushed by
    // a few dozen threads taking the files in turn, never a thread a file.
    constexpr std::size_t kMostFlushers = 32;
    std::vector<char> flushed(targets.size(), 0);
    std::atomic<std::size_t> next = 0;
    const auto flushSome = [&targets, &flushed, &next] {
        for (std::size_t i = next++; i < targets.size(); i = next++)
            flushed[i] = flushToDisk(targets[i].first, targets[i].second);
    };
    std::vector<std::thread> helpers;
    for (std::size_t i = 1; i < std::min(targets.size(), kMostFlushers); ++i)
        helpers.emplace_back(flushSome);
    flushSome();
    for (std::thread &helper : helpers)
        helper.join();
    return std::all_of(flushed.begin(), flushed.end(), [](char ok) { return ok != 0; });
}

bool SystemHostFiles::rename(const QString &from, const QString &to)
{
    return renameWithoutReplacing(encoded(from), encoded(to));
}

bool SystemHostFiles::replace(const QString &from, const QString &to)
{
    return ::rename(encoded(from).constData(), encoded(to).constData()) == 0;
}

bool SystemHostFiles::remove(const QString &hostPath)
{
    return ::unlink(encoded(hostPath).constData()) == 0;
}

bool SystemHostFiles::makeFolder(const QString &hostPath)
{
    const QByteArray path = encoded(hostPath);
    ::mkdir(path.constData(), 0777);
    struct stat info;
    return ::stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}
