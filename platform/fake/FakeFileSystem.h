#pragma once

#include "platform/FileSystem.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// Files and folders in memory, by archive path without regard to case; "\"
// and "/" both separate. Drive roots ("C:\") exist unless the drive is set
// empty; any other folder exists once added or created. Copies need the
// destination's folder, as on disk, and never overwrite.
class FakeFileSystem : public IFileSystem {
public:
    void addFile(const QString &path, const QByteArray &contents = {});
    void addFolder(const QString &path);
    // A drive without a disc: nothing on it exists and nothing can be made there.
    void setDriveEmpty(QChar letter) { emptyDrives_.append(letter.toCaseFolded()); }
    QByteArray contents(const QString &path) const;
    QStringList files() const; // paths as added or copied, by key

    bool failCreateDir = false; // createDir makes nothing and fails
    bool failCopyFile = false;  // copyFile copies nothing and fails
    bool failWriteFile = false; // writeFile writes nothing and fails

    bool fileExists(const QString &path) const override;
    bool directoryExists(const QString &path) const override;
    bool createDir(const QString &path) override;
    bool deleteFile(const QString &path) override;
    bool renameFile(const QString &from, const QString &to) override;
    bool copyFile(const QString &from, const QString &to) override;
    bool writeFile(const QString &path, const QByteArray &bytes) override;

private:
    struct File {
        QString path;
        QByteArray contents;
    };

    static QString keyOf(const QString &path);
    bool onEmptyDrive(const QString &key) const;
    bool fileAt(const QString &key) const;
    bool folderAt(const QString &key) const;
    bool parentExists(const QString &key) const;
    bool taken(const QString &key) const;

    QMap<QString, File> files_;
    QMap<QString, QString> folders_;
    QString emptyDrives_;
};
