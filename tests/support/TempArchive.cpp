/*
 * Builds a real folder on disk for one test and reads it back. The raw writers and readers go
 * through path() and QFile, past the archive's own code, while commitConfig() and writeList() each
 * make an ArchiveChange and end it with commit(). Both routes work on the same folder, so a test
 * can prepare with one and check with the other.
 */
#include "tests/support/TempArchive.h"

#include "store/ListFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

// Members are built in the order the header declares them: the folder first, since the paths come
// from it, and the archive last, since it is handed the paths and the host files.
TempArchive::TempArchive()
    : paths_(dir_.path() + QLatin1Char('/'))
    , archive_(paths_, hostFiles_)
{
    if (!dir_.isValid())
        throw std::runtime_error("cannot create a temporary folder");
}

QString TempArchive::path(const QString &relative) const
{
    // Joined with no separator, so the root has to end in the slash the constructor adds.
    return paths_.root() + relative;
}

void TempArchive::writeFile(const QString &relative, const QByteArray &bytes) const
{
    const QString full = path(relative);
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile f(full);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write test file");
}

void TempArchive::writeConfig(const QByteArray &bytes) const
{
    writeFile(QStringLiteral("config.ini"), bytes);
}
void TempArchive::writeData(const QString &name, const QByteArray &bytes) const
{
    writeFile(QStringLiteral("data/") + name, bytes);
}
void TempArchive::makeFolder(const QString &relative) const
{
    QDir().mkpath(path(relative));
}

QByteArray TempArchive::file(const QString &relative) const
{
    QFile f(path(relative));
    // A missing file gives empty bytes, just as an empty one does; exists() tells them apart.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QByteArray TempArchive::config() const
{
    return file(QStringLiteral("config.ini"));
}
QByteArray TempArchive::data(const QString &name) const
{
    return file(QStringLiteral("data/") + name);
}
bool TempArchive::exists(const QString &relative) const
{
    return QFileInfo::exists(path(relative));
}

QMap<QString, QByteArray> TempArchive::files() const
{
    QMap<QString, QByteArray> all;
    // Without Hidden and System, dot files and broken links would be passed over and a leftover
    // could go unnoticed.
    QDirIterator it(paths_.root(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = it.next().mid(paths_.root().size());
        // Who holds the archive, or held it last, is no part of it.
        if (relative != QLatin1String("verlindo.lock") && relative != QLatin1String("verlindo.writer")
            && relative != QLatin1String("verlindo.written"))
            all.insert(relative, file(relative));
    }
    return all;
}

SnapshotIni TempArchive::readConfig() const
{
    return archive_.readConfig();
}

void TempArchive::commitConfig(const SnapshotIni &ini) const
{
    ArchiveChange change(archive_);
    change.putConfig(ini);
    change.commit();
}

void TempArchive::writeList(const QString &hostPath, const QStringList &lines) const
{
    ArchiveChange change(archive_);
    change.put(hostPath, listfile::format(lines));
    change.commit();
}
