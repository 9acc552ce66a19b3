#include "platform/HostFiles.h"

#include "platform/PosixFiles.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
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

class Descriptor {
public:
    explicit Descriptor(int fd)
        : fd_(fd)
    {
    }
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return fd_; }
    int release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

// A read that goes on through interruptions; -1 on an error.
ssize_t readSome(int fd, char *data, std::size_t size)
{
    for (;;) {
        const ssize_t got = ::read(fd, data, size);
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

class FileLock : public IHostLock {
public:
    explicit FileLock(int fd)
        : fd_(fd)
    {
    }

    bool take(Mode mode, std::chrono::milliseconds wait) override
    {
        const int operation = (mode == Mode::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
        const auto deadline = std::chrono::steady_clock::now() + wait;
        for (;;) {
            if (::flock(fd_.get(), operation) == 0)
                return true;
            if (errno != EWOULDBLOCK && errno != EINTR)
                return false;
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    void release() override { ::flock(fd_.get(), LOCK_UN); }

private:
    Descriptor fd_;
};

} // namespace

std::optional<QByteArray> readWhole(const IHostFiles &files, const QString &hostPath)
{
    QByteArray bytes;
    const std::optional<std::size_t> size = files.read(hostPath, [&bytes](std::size_t, std::size_t capacity) {
        bytes.resize(qsizetype(capacity));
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

QString SystemHostFiles::linkTarget(const QString &hostPath) const
{
    struct stat info;
    if (::lstat(encoded(hostPath).constData(), &info) != 0 || !S_ISLNK(info.st_mode))
        return hostPath;
    const QString target = QFileInfo(hostPath).canonicalFilePath();
    // A dangling link: the name it points at, made whole.
    return target.isEmpty() ? QFileInfo(hostPath).symLinkTarget() : target;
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

bool SystemHostFiles::flush(std::span<const QString> hostPaths)
{
    // One file: its own bytes. Several: the whole file system each lies on,
    // once, which here costs about what one file's flush does (a change of
    // the archive writes two to four files and its journal).
    if (hostPaths.size() == 1) {
        const Descriptor fd(::open(encoded(hostPaths[0]).constData(), O_RDONLY | O_CLOEXEC));
        return fd.get() >= 0 && ::fdatasync(fd.get()) == 0;
    }
    std::vector<dev_t> flushed;
    for (const QString &path : hostPaths) {
        const Descriptor fd(::open(encoded(path).constData(), O_RDONLY | O_CLOEXEC));
        struct stat info;
        if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0)
            return false;
        if (std::find(flushed.begin(), flushed.end(), info.st_dev) != flushed.end())
            continue;
        if (::syncfs(fd.get()) != 0)
            return false;
        flushed.push_back(info.st_dev);
    }
    return true;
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

std::unique_ptr<IHostLock> SystemHostFiles::openLock(const QString &hostPath)
{
    const QByteArray path = encoded(hostPath);
    int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0)
        fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return nullptr;
    return std::make_unique<FileLock>(fd);
}
