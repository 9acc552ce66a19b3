#include "store/FileError.h"

#include <QDir>

FileError::FileError(const QString &message)
    : std::runtime_error(message.toStdString())
    , message_(message)
{
}

void throwCannotOpen(const QString &hostPath)
{
    throw FileError(QStringLiteral("Cannot open file %1").arg(QDir::toNativeSeparators(hostPath)));
}

void throwCannotCreate(const QString &hostPath)
{
    throw FileError(QStringLiteral("Cannot create file %1").arg(QDir::toNativeSeparators(hostPath)));
}
