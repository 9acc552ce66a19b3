#pragma once

#include "platform/FileSystem.h"

#include <QByteArray>

#include <sys/stat.h>

class PathMapping;

// Opens the file at `hostPath` (links followed) for reading, only when it is a
// regular file: a FIFO would block the reader for ever and a device such as
// /dev/zero never ends. Anything else is refused before it is opened, the open
// itself never waits, and the opened descriptor is checked again, so nothing
// swapped in between is read. The descriptor (close-on-exec, blocking reads),
// or -1; `info` gets the file's status.
int openRegularFileForReading(const QByteArray &hostPath, struct stat &info);

// The file system of this machine. Every archive path is mapped to the host
// first; a path whose drive maps to nothing names no file, and every
// operation on it fails.
class SystemFileSystem : public IFileSystem {
public:
    explicit SystemFileSystem(const PathMapping &paths);

    bool fileExists(const QString &path) const override;
    bool directoryExists(const QString &path) const override;
    bool createDir(const QString &path) override;
    bool deleteFile(const QString &path) override;
    // Never replaces an existing file or folder at `to`.
    bool renameFile(const QString &from, const QString &to) override;
    bool copyFile(const QString &from, const QString &to) override;

private:
    QByteArray hostPath(const QString &archivePath) const; // empty when unmapped

    const PathMapping &paths_;
};
