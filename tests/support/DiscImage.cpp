/*
 * Builds an ISO image from a folder, mounts it through FUSE and looks up the drive letter the
 * system gives it. The constructor works in stages: the first one that fails stores its reason and
 * returns with `mounted_` still false. That flag decides whether the destructor unmounts and
 * whether a letter can be found. Mounting and unmounting are both confirmed by polling the
 * kernel's mount list.
 */
#include "tests/support/DiscImage.h"

#include "platform/SystemDriveTable.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A tool that is not found gives an empty path, which fails to start and so returns false like a
// bad exit code or a run beyond 30 seconds.
bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(QStandardPaths::findExecutable(program), arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool listsMountPoint(const QList<MountEntry> &mounts, const QString &mountPoint)
{
    for (const MountEntry &mount : mounts) {
        if (mount.mountPoint == mountPoint)
            return true;
    }
    return false;
}

bool isMounted(const QString &mountPoint)
{
    return listsMountPoint(drivetable::parseMountInfo(readFile(QStringLiteral("/proc/self/mountinfo"))), mountPoint);
}

// fuseiso records its image in its own table just after the kernel lists the mount.
bool fuseisoRecorded(const QString &mountPoint)
{
    return listsMountPoint(drivetable::parseMountTable(readFile(QDir::homePath() + QStringLiteral("/.mtab.fuseiso"))),
                           mountPoint);
}

// The condition is tested before the first sleep, so one that already holds costs no delay;
// otherwise it is polled every 20 ms for about 5 seconds.
template <typename Condition>
bool waitUntil(Condition condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > 5000)
            return false;
        QThread::msleep(20);
    }
    return true;
}

QString missingTool()
{
    for (const char *tool : {"genisoimage", "fuseiso", "fusermount"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return QString::fromLatin1(tool) + QStringLiteral(" is not installed");
    }
    // Opening the device proves more than its presence, since a sandbox may show the node yet
    // refuse access.
    const int fuse = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (fuse < 0)
        return QStringLiteral("/dev/fuse cannot be opened (no FUSE in this sandbox)");
    ::close(fuse);
    return {};
}

} // namespace

MountedDiscImage::MountedDiscImage(const QString &contentFolder, const QString &label, const QString &imagePath,
                                   const QString &mountPoint)
{
    skipReason_ = missingTool();
    if (!skipReason_.isEmpty())
        return;
    QDir().mkpath(mountPoint);
    // The folder must exist by now, as `canonicalFilePath()` is empty for a missing path. Mount
    // points are compared as exact strings, so symbolic links have to be resolved first.
    mountPoint_ = QFileInfo(mountPoint).canonicalFilePath();
    if (!run(QStringLiteral("genisoimage"),
             {QStringLiteral("-quiet"), QStringLiteral("-V"), label, QStringLiteral("-R"), QStringLiteral("-J"),
              QStringLiteral("-o"), imagePath, contentFolder})) {
        skipReason_ = QStringLiteral("genisoimage could not build the image");
        return;
    }
    if (!run(QStringLiteral("fuseiso"), {imagePath, mountPoint_})
        || !waitUntil([&] { return isMounted(mountPoint_); })) {
        skipReason_ = QStringLiteral("fuseiso could not mount the image");
        return;
    }
    mounted_ = true;
    // A timeout here does not count as a failure, because the image is already mounted.
    waitUntil([&] { return fuseisoRecorded(mountPoint_); });
}

MountedDiscImage::~MountedDiscImage()
{
    if (!mounted_)
        return;
    run(QStringLiteral("fusermount"), {QStringLiteral("-u"), mountPoint_});
    waitUntil([this] { return !isMounted(mountPoint_); });
}

QChar MountedDiscImage::driveLetter() const
{
    for (const Drive &drive : SystemDriveTable().drives()) {
        // Without a mount, `mountPoint_` may be empty or a plain folder, so it must not be matched
        // against a drive.
        if (mounted_ && drive.hostRoot == mountPoint_)
            return drive.letter.toLower();
    }
    return QChar();
}
