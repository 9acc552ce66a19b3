#include "store/ArchivePaths.h"

#include <QCoreApplication>
#include <QDir>

ArchivePaths::ArchivePaths(QString root)
    : root_(std::move(root))
{
    if (!root_.endsWith(QLatin1Char('/')))
        root_ += QLatin1Char('/');
}

ArchivePaths ArchivePaths::besideExecutable()
{
    return ArchivePaths(QCoreApplication::applicationDirPath());
}

QString ArchivePaths::configFile() const { return root_ + QStringLiteral("config.ini"); }
QString ArchivePaths::dataFolder() const { return root_ + QStringLiteral("data"); }
QString ArchivePaths::dataFile(const QString &name) const { return root_ + QStringLiteral("data/") + name; }
QString ArchivePaths::cdFile(int n) const { return dataFile(QStringLiteral("cdfile_%1.dat").arg(n)); }
QString ArchivePaths::playlistFile(int n) const { return dataFile(QStringLiteral("plfile_%1.dat").arg(n)); }
QString ArchivePaths::fileList() const { return dataFile(QStringLiteral("filelist.dat")); }
QString ArchivePaths::fileTitles() const { return dataFile(QStringLiteral("filetitle.dat")); }
QString ArchivePaths::autoFolderList() const { return dataFile(QStringLiteral("autfold.dat")); }
