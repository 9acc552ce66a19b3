/*
 * Keeps a file tree in two maps, one of files and one of folders, keyed by a normalised path while
 * the values keep the spelling given. Public methods turn paths into keys with keyOf() and then
 * ask the private checks, which expect keys. addFile() and addFolder() insert without any check,
 * so a test can set up files whose folder does not exist.
 */
#include "platform/fake/FakeFileSystem.h"

// "C:/Docs/" and "c:\docs" both become "c:\docs". Trailing separators go too, so the root "C:\"
// becomes "c:", the form folderAt() looks for.
QString FakeFileSystem::keyOf(const QString &path)
{
    QString key = path.toCaseFolded();
    key.replace(u'/', u'\\');
    while (key.endsWith(u'\\'))
        key.chop(1);
    return key;
}

// Keys and the stored letters are both case-folded, so the first character can be compared
// directly.
bool FakeFileSystem::onEmptyDrive(const QString &key) const
{
    return !key.isEmpty() && emptyDrives_.contains(key[0]);
}

bool FakeFileSystem::fileAt(const QString &key) const
{
    return files_.contains(key) && !onEmptyDrive(key);
}

bool FakeFileSystem::folderAt(const QString &key) const
{
    const bool driveRoot = key.size() == 2 && key[1] == u':';
    return (driveRoot || folders_.contains(key)) && !onEmptyDrive(key);
}

// For "c:\docs\a.txt" the last separator is at 7 and the parent is "c:\docs". A key without a
// separator, such as "c:", has no parent.
bool FakeFileSystem::parentExists(const QString &key) const
{
    const qsizetype slash = key.lastIndexOf(u'\\');
    return slash > 0 && folderAt(key.left(slash));
}

bool FakeFileSystem::taken(const QString &key) const
{
    return fileAt(key) || folderAt(key);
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

bool FakeFileSystem::fileExists(const QString &path) const
{
    return fileAt(keyOf(path));
}

bool FakeFileSystem::directoryExists(const QString &path) const
{
    return folderAt(keyOf(path));
}

bool FakeFileSystem::createDir(const QString &path)
{
    const QString key = keyOf(path);
    if (failCreateDir)
        return false;
    // Makes one level only. An existing folder still counts as success below, an existing file
    // does not.
    if (!taken(key) && parentExists(key))
        folders_.insert(key, path);
    return folderAt(key);
}

bool FakeFileSystem::deleteFile(const QString &path)
{
    const QString key = keyOf(path);
    // Checking fileAt() first keeps files on an empty drive in the map.
    return fileAt(key) && files_.remove(key) > 0;
}

bool FakeFileSystem::renameFile(const QString &from, const QString &to)
{
    const QString source = keyOf(from);
    const QString destination = keyOf(to);
    if (!fileAt(source) || taken(destination) || !parentExists(destination))
        return false;
    // take() removes the source entry while handing over its contents.
    files_.insert(destination, {to, files_.take(source).contents});
    return true;
}

bool FakeFileSystem::copyFile(const QString &from, const QString &to)
{
    const QString source = keyOf(from);
    const QString destination = keyOf(to);
    if (failCopyFile || !fileAt(source) || taken(destination) || !parentExists(destination))
        return false;
    files_.insert(destination, {to, files_.value(source).contents});
    return true;
}

bool FakeFileSystem::writeFile(const QString &path, const QByteArray &bytes)
{
    const QString key = keyOf(path);
    // Unlike a copy, a write replaces an existing file, and the entry takes the new spelling of
    // the path.
    if (failWriteFile || folderAt(key) || !parentExists(key))
        return false;
    files_.insert(key, {path, bytes});
    return true;
}
