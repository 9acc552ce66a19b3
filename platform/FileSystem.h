#pragma once

#include <QString>

// File system operations on archive paths (mapped to the host inside).
class IFileSystem {
public:
    virtual ~IFileSystem() = default;
    virtual bool FileExists(const QString &path) const = 0;
    virtual bool DirectoryExists(const QString &path) const = 0;
    // Creates one folder level; true when it exists afterwards.
    virtual bool CreateDir(const QString &path) = 0;
    virtual bool DeleteFile(const QString &path) = 0;
    virtual bool RenameFile(const QString &from, const QString &to) = 0;
    // Copies without overwriting: an existing destination is left alone and
    // false is returned. A copy that fails leaves no partial destination.
    virtual bool CopyFile(const QString &from, const QString &to) = 0;
};
