#pragma once

#include "store/ArchivePaths.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A temporary archive folder for a test: config.ini, data/ and list files made
// from strings, and their bytes read back.
class TempArchive {
public:
    TempArchive();

    const ArchivePaths &paths() const { return paths_; }
    QString root() const { return paths_.root(); }
    // A host path under the temporary folder (not necessarily in the archive).
    QString path(const QString &relative) const;

    void writeConfig(const QByteArray &bytes) const;
    void writeData(const QString &name, const QByteArray &bytes) const;
    void writeFile(const QString &relative, const QByteArray &bytes) const;
    void makeFolder(const QString &relative) const;

    QByteArray config() const;
    QByteArray data(const QString &name) const;
    QByteArray file(const QString &relative) const;
    bool exists(const QString &relative) const;

private:
    QTemporaryDir dir_;
    ArchivePaths paths_;
};
