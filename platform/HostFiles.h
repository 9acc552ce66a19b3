#pragma once

#include <QByteArray>
#include <QString>

// The archive's own files (config.ini and the list files of the data folder),
// by host path: what a command that moves them needs. A rename never replaces
// anything already at the new name.
class IHostFiles {
public:
    virtual ~IHostFiles() = default;
    // True for a regular file; a folder is no file.
    virtual bool isFile(const QString &hostPath) const = 0;
    // True when anything, a file or a folder, has that name.
    virtual bool exists(const QString &hostPath) const = 0;
    // False when the file cannot be renamed or something is at `to` already.
    virtual bool rename(const QString &from, const QString &to) = 0;
    virtual bool remove(const QString &hostPath) = 0;
};

// The files of this machine.
class SystemHostFiles : public IHostFiles {
public:
    bool isFile(const QString &hostPath) const override;
    bool exists(const QString &hostPath) const override;
    bool rename(const QString &from, const QString &to) override;
    bool remove(const QString &hostPath) override;
};

// Renames without replacing anything at `to` (encoded host paths). Where the
// file system cannot refuse atomically, the destination is tested just before.
bool renameWithoutReplacing(const QByteArray &from, const QByteArray &to);
