// This process and this machine, as the archive's lock and journal name them.

#include "platform/HostFiles.h"

#include <QDateTime>
#include <QFile>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

QString firstLineOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(file.readLine(256)).trimmed();
}

// When process `pid` started, in clock ticks since the boot: the 22nd field
// of /proc/PID/stat, counted after the name in brackets (which may hold
// anything); nothing when there is no such process.
std::optional<quint64> startOf(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray stat = file.read(4096);
    const qsizetype name = stat.lastIndexOf(')');
    if (name < 0)
        return std::nullopt;
    const QList<QByteArray> fields = stat.mid(name + 2).split(' ');
    // After the name come the state (field 3) and the others up to field 22.
    if (fields.size() < 20)
        return std::nullopt;
    bool ok = false;
    const quint64 started = fields[19].toULongLong(&ok);
    return ok ? std::optional<quint64>(started) : std::nullopt;
}

HostProcess thisProcess()
{
    HostProcess self;
    self.host = QSysInfo::machineHostName();
    self.machine = firstLineOf(QStringLiteral("/etc/machine-id"));
    if (self.machine.isEmpty())
        self.machine = firstLineOf(QStringLiteral("/var/lib/dbus/machine-id"));
    self.boot = firstLineOf(QStringLiteral("/proc/sys/kernel/random/boot_id"));
    self.pid = ::getpid();
    self.started = startOf(self.pid).value_or(0);
    return self;
}

// The file systems that live on this machine's own disks (and memory): a
// lock on them reaches every process that can reach them.
bool isLocal(unsigned long type)
{
    switch (type) {
    case 0xEF53:     // ext2, ext3, ext4
    case 0x58465342: // xfs
    case 0x9123683E: // btrfs
    case 0x01021994: // tmpfs
    case 0x858458F6: // ramfs
    case 0x4D44:     // FAT
    case 0x2011BAB0: // exFAT
    case 0x7366746E: // NTFS (ntfs3)
    case 0x5346544E: // NTFS (old driver)
    case 0xF2F52010: // f2fs
    case 0x3153464A: // jfs
    case 0x52654973: // reiserfs
    case 0x9660:     // ISO 9660
    case 0x15013346: // UDF
    case 0x73717368: // squashfs
    case 0x794C7630: // overlayfs
    case 0x2FC12FC1: // zfs
    case 0x482B:     // HFS+
    case 0x3434:     // nilfs
    case 0xCA451A4E: // bcachefs
        return true;
    default:
        return false;
    }
}

// The type of the file system `path` lies on, as /proc/self/mountinfo names
// it ("ext4"); empty when it cannot be told.
QByteArray mountType(const QByteArray &path)
{
    struct stat info;
    QFile mounts(QStringLiteral("/proc/self/mountinfo"));
    if (::stat(path.constData(), &info) != 0 || !mounts.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray device = QByteArray::number(major(info.st_dev)) + ':' + QByteArray::number(minor(info.st_dev));
    // Read whole: a file of /proc tells no size.
    for (const QByteArray &line : mounts.readAll().split('\n')) {
        // ID PARENT MAJOR:MINOR ROOT POINT OPTIONS [TAGS...] - TYPE SOURCE OPTIONS
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype dash = fields.indexOf("-");
        if (fields.size() > 2 && fields[2] == device && dash > 0 && dash + 1 < fields.size())
            return fields[dash + 1];
    }
    return QByteArray();
}

} // namespace

bool SystemHostFiles::keepsRenameOrder(const QString &hostPath) const
{
    const QByteArray path = QFile::encodeName(hostPath);
    struct statfs info;
    if (::statfs(path.constData(), &info) != 0)
        return false;
    switch ((unsigned long)(info.f_type)) {
    case 0x58465342: // xfs
    case 0x9123683E: // btrfs
    case 0x01021994: // tmpfs
    case 0x858458F6: // ramfs
    case 0x2FC12FC1: // zfs
        return true;
    case 0xEF53: { // ext2 has no journal; ext3 and ext4 keep the order
        const QByteArray type = mountType(path);
        return type == "ext3" || type == "ext4";
    }
    default:
        return false;
    }
}

HostProcess SystemHostFiles::self() const
{
    static const HostProcess self = thisProcess();
    return self;
}

bool SystemHostFiles::isRunning(const HostProcess &process) const
{
    if (process.pid <= 0)
        return false;
    static const bool procMounted = startOf(::getpid()).has_value();
    if (procMounted) {
        const std::optional<quint64> started = startOf(process.pid);
        return started && *started == process.started;
    }
    // No /proc to ask: a process of that number is taken for that process.
    return ::kill(pid_t(process.pid), 0) == 0 || errno == EPERM;
}

qint64 SystemHostFiles::nowMs() const
{
    return QDateTime::currentMSecsSinceEpoch();
}

bool SystemHostFiles::mayBeShared(const QString &hostPath) const
{
    struct statfs info;
    if (::statfs(QFile::encodeName(hostPath).constData(), &info) != 0)
        return true;
    return !isLocal((unsigned long)(info.f_type));
}
