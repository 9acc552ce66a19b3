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

    bool FileExists(const QString &path) const override;
    bool DirectoryExists(const QString &path) const override;
    bool CreateDir(const QString &path) override;
    bool DeleteFile(const QString &path) override;
    // Never replaces an existing file or folder at `to`.
    bool RenameFile(const QString &from, const QString &to) override;
    bool CopyFile(const QString &from, const QString &to) override;

private:
    QByteArray hostPath(const QString &archivePath) const; // empty when unmapped

    const PathMapping &paths_;
};
