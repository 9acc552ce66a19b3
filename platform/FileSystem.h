#pragma once

#include <QByteArray>
#include <QString>

// File system operations on archive paths (mapped to the host inside).
class IFileSystem {
public:
    virtual ~IFileSystem() = default;
    virtual bool fileExists(const QString &path) const = 0;
    virtual bool directoryExists(const QString &path) const = 0;
    // Creates one folder level; true when it exists afterwards.
    virtual bool createDir(const QString &path) = 0;
    virtual bool deleteFile(const QString &path) = 0;
    virtual bool renameFile(const QString &from, const QString &to) = 0;
    // Copies without overwriting: an existing destination is left alone and
    // false is returned. A copy that fails leaves no partial destination.
    virtual bool copyFile(const QString &from, const QString &to) = 0;
    // Writes a whole file, replacing any file of that name; all of it or,
    // on failure, nothing changed.
    virtual bool writeFile(const QString &path, const QByteArray &bytes) = 0;
};
