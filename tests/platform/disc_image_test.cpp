#include "platform/FindFile.h"
#include "platform/PathMapping.h"
#include "platform/SystemDriveTable.h"
#include "tests/platform/TempTree.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using ::testing::ElementsAre;

namespace {

bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(QStandardPaths::findExecutable(program), arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

bool listsMountPoint(const QList<MountEntry> &mounts, const QString &mountPoint)
{
    for (const MountEntry &mount : mounts) {
        if (mount.mountPoint == mountPoint)
            return true;
    }
    return false;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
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
    const int fuse = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (fuse < 0)
        return QStringLiteral("/dev/fuse cannot be opened");
    ::close(fuse);
    return {};
}

// Unmounts the image however the test ends.
class Unmount {
public:
    explicit Unmount(QString mountPoint)
        : mountPoint_(std::move(mountPoint))
    {
    }
    ~Unmount()
    {
        run(QStringLiteral("fusermount"), {QStringLiteral("-u"), mountPoint_});
        waitUntil([this] { return !isMounted(mountPoint_); });
    }

private:
    QString mountPoint_;
};

// A disc image mounted with fuseiso is a CD-ROM drive with its volume label,
// and the finder reaches its songs through the drive's letter.
TEST(DiscImage, MountedImageIsACdRomDriveTheFinderCanScan)
{
    const QString missing = missingTool();
    if (!missing.isEmpty())
        GTEST_SKIP() << qPrintable(missing);

    TempTree tree;
    tree.writeFile(QStringLiteral("content/Musica/Brano uno.mp3"), "song");
    tree.writeFile(QStringLiteral("content/leggimi.txt"), "text");
    tree.makeFolder(QStringLiteral("mnt"));
    const QString image = tree.path(QStringLiteral("disc.iso"));
    const QString mountPoint = QFileInfo(tree.path(QStringLiteral("mnt"))).canonicalFilePath();
    if (!run(QStringLiteral("genisoimage"), {QStringLiteral("-quiet"), QStringLiteral("-V"), QStringLiteral("MUSICA"),
                                             QStringLiteral("-R"), QStringLiteral("-J"), QStringLiteral("-o"), image,
                                             tree.path(QStringLiteral("content"))}))
        GTEST_SKIP() << "genisoimage could not build the image";
    if (!run(QStringLiteral("fuseiso"), {image, mountPoint}) || !waitUntil([&] { return isMounted(mountPoint); }))
        GTEST_SKIP() << "fuseiso could not mount the image";
    const Unmount unmount(mountPoint);
    waitUntil([&] { return fuseisoRecorded(mountPoint); });

    const SystemDriveTable drives;
    Drive disc;
    for (const Drive &drive : drives.drives()) {
        if (drive.hostRoot == mountPoint)
            disc = drive;
    }
    ASSERT_FALSE(disc.letter.isNull()) << "the mounted image is not in the drive table";
    EXPECT_TRUE(disc.cdRom);
    EXPECT_EQ(disc.label, "MUSICA");
    EXPECT_GE(disc.letter, u'D');
    EXPECT_LE(disc.letter, u'Y');

    const PathMapping mapping(drives);
    TFindFile finder(mapping);
    const QString root = disc.letter.toLower() + QStringLiteral(":\\");
    finder.Directory = root;
    finder.Filter = QStringLiteral("*.mp3");
    finder.Recurse = true;
    finder.Execute();
    EXPECT_THAT(finder.Files, ElementsAre(root + QStringLiteral("Musica\\Brano uno.mp3")));
}

} // namespace
