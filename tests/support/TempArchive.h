#pragma once

#include "platform/HostFiles.h"
#include "store/Archive.h"
#include "store/ArchivePaths.h"
#include "store/IniFile.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QTemporaryDir>

// A temporary archive folder for a test: config.ini, data/ and list files made
// from strings, and their bytes read back.
class TempArchive {
public:
    TempArchive();

    const ArchivePaths &paths() const { return paths_; }
    // The archive in the folder, on this machine's files.
    Archive &archive() const { return archive_; }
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
    // Every file under the folder (relative path -> bytes), folders, the
    // lock file and the writer files left out: the archive as a whole, to
    // compare.
    QMap<QString, QByteArray> files() const;

    // config.ini as a snapshot, and a snapshot committed as config.ini.
    SnapshotIni readConfig() const;
    void commitConfig(const SnapshotIni &ini) const;
    // A list file of these lines written whole through the archive.
    void writeList(const QString &hostPath, const QStringList &lines) const;

private:
    QTemporaryDir dir_;
    ArchivePaths paths_;
    mutable SystemHostFiles hostFiles_;
    mutable Archive archive_;
};
