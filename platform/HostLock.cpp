// The lock file and the files a process makes to say that it holds the
// archive, on this machine's files.

#include "platform/HostFiles.h"

#include "platform/PosixFiles.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>

namespace {

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

class FileLock : public IHostLock {
public:
    explicit FileLock(int fd)
        : fd_(fd)
    {
    }

    Outcome take(Mode mode, std::chrono::milliseconds wait) override
    {
        const int operation = (mode == Mode::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
        const auto deadline = std::chrono::steady_clock::now() + wait;
        for (;;) {
            if (::flock(fd_.get(), operation) == 0)
                return Outcome::Taken;
            if (errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS)
                return Outcome::Unsupported;
            if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline)
                return Outcome::Busy;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    void release() override { ::flock(fd_.get(), LOCK_UN); }

private:
    Descriptor fd_;
};

// Opens an existing lock file without waiting (a FIFO would) and without
// following a link; for reading only when the user may not write it, since a
// lock needs no more.
int openExisting(const QByteArray &path)
{
    const int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    int fd = ::open(path.constData(), O_RDWR | flags);
    if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS || errno == EISDIR || errno == ETXTBSY))
        fd = ::open(path.constData(), O_RDONLY | flags);
    return fd;
}

// A new lock file, readable and writable by whoever may read and write its
// folder, whatever the user's umask: another user of a shared archive must
// be able to open it.
int createNewLock(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0)
        return fd;
    struct stat folder;
    if (::stat(folderOf(path).constData(), &folder) == 0)
        ::fchmod(fd, (folder.st_mode & 0666) | S_IRUSR | S_IWUSR);
    return fd;
}

LockOpening refused(LockOpening::Problem problem, int error = 0)
{
    LockOpening opening;
    opening.problem = problem;
    opening.error = error;
    return opening;
}

} // namespace

LockOpening SystemHostFiles::openLock(const QString &hostPath)
{
    const QByteArray path = QFile::encodeName(hostPath);
    int fd = createNewLock(path);
    if (fd < 0) {
        const int created = errno;
        fd = openExisting(path);
        if (fd < 0) {
            const int opened = errno;
            if (opened == ENOENT || opened == ENOTDIR)
                return refused(LockOpening::Problem::NoFile, created);
            if (opened == ELOOP)
                return refused(LockOpening::Problem::Link, opened);
            if (opened == EISDIR || opened == ENXIO || opened == ENODEV)
                return refused(LockOpening::Problem::NotRegular, opened);
            if (opened == EACCES || opened == EPERM)
                return refused(LockOpening::Problem::Denied, opened);
            return refused(LockOpening::Problem::Failed, opened);
        }
    }
    Descriptor opened(fd);
    struct stat info;
    if (::fstat(fd, &info) != 0)
        return refused(LockOpening::Problem::Failed, errno);
    if (!S_ISREG(info.st_mode))
        return refused(LockOpening::Problem::NotRegular);
    LockOpening opening;
    opening.lock = std::make_unique<FileLock>(opened.release());
    return opening;
}

// ---- Files made by one process alone ----

namespace {

class OwnFile : public IOwnFile {
public:
    explicit OwnFile(int fd)
        : fd_(fd)
    {
    }

    bool rewrite(QByteArrayView bytes) override
    {
        const auto size = ssize_t(bytes.size());
        return ::pwrite(fd_.get(), bytes.data(), std::size_t(size), 0) == size && ::ftruncate(fd_.get(), size) == 0
            && ::fdatasync(fd_.get()) == 0;
    }

    bool isAt(const QString &hostPath) const override
    {
        struct stat mine;
        struct stat there;
        return ::fstat(fd_.get(), &mine) == 0 && ::lstat(QFile::encodeName(hostPath).constData(), &there) == 0
            && mine.st_dev == there.st_dev && mine.st_ino == there.st_ino;
    }

private:
    Descriptor fd_;
};

// A file made at `path` only when nothing has that name, with these bytes
// (flushed when `flush`): its descriptor, or -1 and `error`, nothing left.
int createWritten(const QByteArray &path, QByteArrayView bytes, bool flush, int &error)
{
    Descriptor fd(::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644));
    if (fd.get() < 0) {
        error = errno;
        return -1;
    }
    if (!writeAll(fd.get(), bytes.data(), std::size_t(bytes.size())) || (flush && ::fdatasync(fd.get()) != 0)) {
        error = errno;
        ::unlink(path.constData());
        return -1;
    }
    return fd.release();
}

// Whether `error` says the file system keeps no hard links, or renames
// without the choice of replacing nothing.
bool unsupported(int error)
{
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK || error == EXDEV
        || error == EINVAL;
}

} // namespace

std::unique_ptr<IOwnFile> SystemHostFiles::createNew(const QString &hostPath, QByteArrayView bytes, int &error)
{
    // The file is written whole and flushed under a name of its own, then
    // linked to its name, which fails when anything has it: whoever sees the
    // name sees the whole file, even after a power cut, and two processes,
    // even on two machines of a network share, cannot both make it.
    const QByteArray path = QFile::encodeName(hostPath);
    const QByteArray temporary =
        path + '-' + QByteArray::number(QRandomGenerator::global()->generate64(), 16) + QByteArrayLiteral(".new");
    Descriptor fd(createWritten(temporary, bytes, flushes_, error));
    if (fd.get() < 0)
        return nullptr;
    if (::link(temporary.constData(), path.constData()) == 0) {
        ::unlink(temporary.constData());
        return std::make_unique<OwnFile>(fd.release());
    }
    error = errno;
    if (!unsupported(error)) {
        ::unlink(temporary.constData());
        return nullptr;
    }
    // No hard links here (FAT, exFAT): renamed where the file system can
    // refuse a name that is taken.
    if (::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, path.constData(), RENAME_NOREPLACE) == 0)
        return std::make_unique<OwnFile>(fd.release());
    error = errno;
    ::unlink(temporary.constData());
    if (!unsupported(error))
        return nullptr;
    // Nothing better than a file made only when missing, written once made.
    const int made = createWritten(path, bytes, flushes_, error);
    return made < 0 ? nullptr : std::make_unique<OwnFile>(made);
}
