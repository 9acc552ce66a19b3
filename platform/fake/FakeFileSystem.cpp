#include "platform/fake/FakeFileSystem.h"

QString FakeFileSystem::keyOf(const QString &path)
{
    QString key = path.toCaseFolded();
    key.replace(u'/', u'\\');
    while (key.endsWith(u'\\'))
        key.chop(1);
    return key;
}

bool FakeFileSystem::onEmptyDrive(const QString &key) const
{
    return !key.isEmpty() && emptyDrives_.contains(key[0]);
}

bool FakeFileSystem::fileExists(const QString &key) const
{
    return files_.contains(key) && !onEmptyDrive(key);
}

bool FakeFileSystem::folderExists(const QString &key) const
{
    const bool driveRoot = key.size() == 2 && key[1] == u':';
    return (driveRoot || folders_.contains(key)) && !onEmptyDrive(key);
}

bool FakeFileSystem::parentExists(const QString &key) const
{
    const qsizetype slash = key.lastIndexOf(u'\\');
    return slash > 0 && folderExists(key.left(slash));
}

bool FakeFileSystem::taken(const QString &key) const
{
    return fileExists(key) || folderExists(key);
}

void FakeFileSystem::addFile(const QString &path, const QByteArray &contents)
{
    files_.insert(keyOf(path), {path, contents});
}

void FakeFileSystem::addFolder(const QString &path)
{
    folders_.insert(keyOf(path), path);
}

QByteArray FakeFileSystem::contents(const QString &path) const
{
    return files_.value(keyOf(path)).contents;
}

QStringList FakeFileSystem::files() const
{
    QStringList paths;
    for (const File &file : files_)
        paths.append(file.path);
    return paths;
}

bool FakeFileSystem::FileExists(const QString &path) const
{
    return fileExists(keyOf(path));
}

bool FakeFileSystem::DirectoryExists(const QString &path) const
{
    return folderExists(keyOf(path));
}

bool FakeFileSystem::CreateDir(const QString &path)
{
    const QString key = keyOf(path);
    if (failCreateDir)
        return false;
    if (!taken(key) && parentExists(key))
        folders_.insert(key, path);
    return folderExists(key);
}

bool FakeFileSystem::DeleteFile(const QString &path)
{
    const QString key = keyOf(path);
    return fileExists(key) && files_.remove(key) > 0;
}

bool FakeFileSystem::RenameFile(const QString &from, const QString &to)
{
    const QString source = keyOf(from);
    const QString destination = keyOf(to);
    if (!fileExists(source) || taken(destination) || !parentExists(destination))
        return false;
    files_.insert(destination, {to, files_.take(source).contents});
    return true;
}

bool FakeFileSystem::CopyFile(const QString &from, const QString &to)
{
    const QString source = keyOf(from);
    const QString destination = keyOf(to);
    if (failCopyFile || !fileExists(source) || taken(destination) || !parentExists(destination))
        return false;
    files_.insert(destination, {to, files_.value(source).contents});
    return true;
}
