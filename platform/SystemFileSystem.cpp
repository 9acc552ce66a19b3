/*
 * Carries out file operations on archive paths by turning each into host bytes and calling POSIX
 * or Qt on the result; an empty result means the path has no host file, and the operation fails.
 * Renaming and copying refuse an existing destination, whereas writing replaces it. A copy is
 * built under a temporary name in the destination's folder, flushed to disc, and only then given
 * its final name. Failures come back as false or -1, without a reason.
 */
#include "platform/SystemFileSystem.h"

#include "platform/HostFiles.h"
#include "platform/PathMapping.h"
#include "platform/PosixFiles.h"

#include <QRandomGenerator>
#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool statPath(const QByteArray &path, struct stat &info)
{
    return !path.isEmpty() && ::stat(path.constData(), &info) == 0;
}

// lstat() does not follow links, so a link whose target is missing still counts as an entry and
// blocks a copy.
bool entryExists(const QByteArray &path)
{
    struct stat info;
    return ::lstat(path.constData(), &info) == 0;
}

bool copyContents(int in, int out)
{
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got == 0)
            return true;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (!writeAll(out, buffer, std::size_t(got)))
            return false;
    }
}

// "a.mp3" gives ".", "/a.mp3" gives "/" and "/x/a.mp3" gives "/x".
QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

// A new, empty file beside `destination`, hidden by its leading dot; -1 when
// none can be made. Created like any new file, so the umask applies.
int createTemporaryBeside(const QByteArray &destination, QByteArray &temporaryPath)
{
    const QByteArray folder = folderOf(destination);
    const QByteArray name = destination.mid(destination.lastIndexOf('/') + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporaryPath =
            folder + "/." + name + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 16) + ".part";
        // O_EXCL makes the open fail if the name is taken, and only then is another random name
        // tried; other errors would just repeat.
        const int fd = ::open(temporaryPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Writes the whole copy under a temporary name, then gives it the destination
// name without replacing anything there, so the destination is either absent
// or complete. A hard link refuses an existing name atomically; file systems
// without hard links rename instead.
bool publishWithoutReplacing(const QByteArray &temporaryPath, const QByteArray &destination)
{
    if (::link(temporaryPath.constData(), destination.constData()) == 0) {
        ::unlink(temporaryPath.constData());
        return true;
    }
    // Read before any further call can overwrite errno. When the name is taken, the rename is not
    // tried at all.
    const bool exists = errno == EEXIST;
    if (!exists && renameWithoutReplacing(temporaryPath, destination))
        return true;
    ::unlink(temporaryPath.constData());
    return false;
}

bool copyWithoutReplacing(const QByteArray &source, const QByteArray &destination)
{
    // Only spares a useless copy; a destination that appears later is still refused when the copy
    // is published.
    if (entryExists(destination))
        return false;
    struct stat info;
    const int in = openRegularFileForReading(source, info);
    if (in < 0)
        return false;
    QByteArray temporaryPath;
    const int out = createTemporaryBeside(destination, temporaryPath);
    if (out < 0) {
        ::close(in);
        return false;
    }
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    bool written = copyContents(in, out);
    // The times are set after the last write, which would otherwise move the modification time
    // again. fsync() comes before publishing, so the final name is not given to contents that
    // failed to reach the disc.
    written = written && ::futimens(out, times) == 0 && ::fsync(out) == 0;
    // close() stands first so that it runs even after a failure; its own error also spoils the
    // copy.
    written = (::close(out) == 0) && written;
    ::close(in);
    if (!written) {
        ::unlink(temporaryPath.constData());
        return false;
    }
    return publishWithoutReplacing(temporaryPath, destination);
}

} // namespace

bool writeAll(int fd, const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // write() may take fewer bytes than asked, so the loop goes on with the rest.
        data += written;
        size -= std::size_t(written);
    }
    return true;
}

int openRegularFileForReading(const QByteArray &hostPath, struct stat &info)
{
    if (!statPath(hostPath, info) || !S_ISREG(info.st_mode))
        return -1;
    // Without blocking, in case the path became a FIFO since; a regular
    // file's reads do not heed the flag, so it stays set.
    const int fd = ::open(hostPath.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    // Checked again on the open descriptor, as the path may have changed since the first look;
    // `info` then describes the file actually opened.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

SystemFileSystem::SystemFileSystem(const PathMapping &paths)
    : paths_(paths)
{
}

QByteArray SystemFileSystem::hostPath(const QString &archivePath) const
{
    return paths_.toHostBytes(archivePath);
}

bool SystemFileSystem::fileExists(const QString &path) const
{
    struct stat info;
    // Anything but a folder counts, a device or FIFO included; a link is judged by its target.
    return statPath(hostPath(path), info) && !S_ISDIR(info.st_mode);
}

bool SystemFileSystem::directoryExists(const QString &path) const
{
    struct stat info;
    return statPath(hostPath(path), info) && S_ISDIR(info.st_mode);
}

bool SystemFileSystem::createDir(const QString &path)
{
    const QByteArray host = hostPath(path);
    if (host.isEmpty())
        return false;
    ::mkdir(host.constData(), 0777);
    // The outcome of mkdir() is not used: a folder that was already there counts as success, while
    // a missing parent or a file of that name gives false.
    return directoryExists(path);
}

bool SystemFileSystem::deleteFile(const QString &path)
{
    const QByteArray host = hostPath(path);
    return !host.isEmpty() && ::unlink(host.constData()) == 0;
}

bool SystemFileSystem::renameFile(const QString &from, const QString &to)
{
    const QByteArray source = hostPath(from);
    const QByteArray destination = hostPath(to);
    return !source.isEmpty() && !destination.isEmpty() && renameWithoutReplacing(source, destination);
}

bool SystemFileSystem::copyFile(const QString &from, const QString &to)
{
    const QByteArray source = hostPath(from);
    const QByteArray destination = hostPath(to);
    return !source.isEmpty() && !destination.isEmpty() && copyWithoutReplacing(source, destination);
}

bool SystemFileSystem::writeFile(const QString &path, const QByteArray &bytes)
{
    const QByteArray host = hostPath(path);
    if (host.isEmpty())
        return false;
    // Writes to a temporary file that commit() renames over the old one; after a failed or short
    // write, commit() is skipped and the old contents stay.
    QSaveFile file(QFile::decodeName(host));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}
