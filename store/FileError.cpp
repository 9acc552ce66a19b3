/*
 * Words the file errors, with paths in the platform's separators, and throws them as FileError.
 */
#include "store/FileError.h"

#include <QDir>

// The base class gets a UTF-8 copy for what().
FileError::FileError(const QString &message)
    : std::runtime_error(message.toStdString())
    , message_(message)
{
}

QString cannotOpenMessage(const QString &hostPath)
{
    return QStringLiteral("Cannot open file %1").arg(QDir::toNativeSeparators(hostPath));
}

QString cannotCreateMessage(const QString &hostPath)
{
    return QStringLiteral("Cannot create file %1").arg(QDir::toNativeSeparators(hostPath));
}

QString cannotRenameMessage(const QString &from, const QString &to)
{
    // Both paths go in through one arg call: with two chained calls, a "%2" inside the first path
    // would be replaced as well.
    return QStringLiteral("Cannot rename file %1 to %2")
        .arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to));
}

void throwCannotOpen(const QString &hostPath)
{
    throw FileError(cannotOpenMessage(hostPath));
}

void throwCannotCreate(const QString &hostPath)
{
    throw FileError(cannotCreateMessage(hostPath));
}

void throwCannotRename(const QString &from, const QString &to)
{
    throw FileError(cannotRenameMessage(from, to));
}
