#include "platform/HostFiles.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    return ::stat(QFile::encodeName(hostPath).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

bool SystemHostFiles::exists(const QString &hostPath) const
{
    struct stat info;
    return ::lstat(QFile::encodeName(hostPath).constData(), &info) == 0;
}

bool SystemHostFiles::rename(const QString &from, const QString &to)
{
    return renameWithoutReplacing(QFile::encodeName(from), QFile::encodeName(to));
}

bool SystemHostFiles::remove(const QString &hostPath)
{
    return ::unlink(QFile::encodeName(hostPath).constData()) == 0;
}
