#pragma once

#include "platform/FileSystem.h"

#include <QByteArray>

class PathMapping;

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
    bool writeFile(const QString &path, const QByteArray &bytes) override;

private:
    QByteArray hostPath(const QString &archivePath) const; // empty when unmapped

    const PathMapping &paths_;
};
