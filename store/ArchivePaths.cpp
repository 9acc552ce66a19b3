/*
 * Builds every path by joining a fixed name to the root, which the constructor leaves ending in a
 * slash; nothing here checks that a file exists. List files go through dataFile, and a tag file
 * takes its name from its list file. isArchiveFile works the other way round: it needs no root and
 * tests a relative path against its own copy of the names, so a name changed in a getter has to be
 * changed there too.
 */
#include "store/ArchivePaths.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>

ArchivePaths::ArchivePaths(QString root)
    : root_(std::move(root))
{
    // "C:/music" becomes "C:/music/", while "C:/" stays as it is.
    if (!root_.endsWith(QLatin1Char('/')))
        root_ += QLatin1Char('/');
}

ArchivePaths ArchivePaths::besideExecutable()
{
    // Qt needs the QCoreApplication object to exist before this is called.
    return ArchivePaths(QCoreApplication::applicationDirPath());
}

QString ArchivePaths::configFile() const
{
    return root_ + QStringLiteral("config.ini");
}
QString ArchivePaths::dataFolder() const
{
    return root_ + QStringLiteral("data");
}
QString ArchivePaths::dataFile(const QString &name) const
{
    return root_ + QStringLiteral("data/") + name;
}
QString ArchivePaths::cdFile(int n) const
{
    return collectionFile(CollectionKind::Cd, n);
}
QString ArchivePaths::playlistFile(int n) const
{
    return collectionFile(CollectionKind::Playlist, n);
}

QString ArchivePaths::collectionFile(CollectionKind kind, int number) const
{
    return collectionFile(kind, QString::number(number));
}

QString ArchivePaths::collectionFile(CollectionKind kind, const QString &number) const
{
    // Any kind but Cd gets the playlist prefix, so File and Folder have to come through
    // listFileOf. Cd with "12" gives "data/cdfile_12.dat" under the root.
    const QLatin1String prefix = kind == CollectionKind::Cd ? QLatin1String("cdfile_") : QLatin1String("plfile_");
    return dataFile(prefix + number + QLatin1String(".dat"));
}
QString ArchivePaths::listFileOf(CollectionKind kind, int number) const
{
    switch (kind) {
    case CollectionKind::File:
        return fileList();
    case CollectionKind::Folder:
        return autoFolderList();
    default:
        return collectionFile(kind, number);
    }
}

QString ArchivePaths::tagsFolder() const
{
    return root_ + QStringLiteral("tags");
}
QString ArchivePaths::tagFileOf(const QString &listFile) const
{
    // Without a slash lastIndexOf gives -1, so mid(0) keeps the whole name.
    QString name = listFile.mid(listFile.lastIndexOf(QLatin1Char('/')) + 1);
    if (name.endsWith(QLatin1String(".dat")))
        name.chop(4);
    return root_ + QStringLiteral("tags/") + name + QStringLiteral(".tags");
}
QString ArchivePaths::folderStampFile() const
{
    return root_ + QStringLiteral("tags/autfold.seen");
}
QString ArchivePaths::folderRecordFile() const
{
    return root_ + QStringLiteral("autfold.scan");
}
QString ArchivePaths::unreadableSongsFile() const
{
    return root_ + QStringLiteral("tags/unreadable.lst");
}
QString ArchivePaths::fileList() const
{
    return dataFile(QStringLiteral("filelist.dat"));
}
QString ArchivePaths::fileTitles() const
{
    return dataFile(QStringLiteral("filetitle.dat"));
}
QString ArchivePaths::autoFolderList() const
{
    return dataFile(QStringLiteral("autfold.dat"));
}
QString ArchivePaths::lockFile() const
{
    return root_ + QStringLiteral("verlindo.lock");
}
QString ArchivePaths::journalFile() const
{
    return root_ + QStringLiteral("verlindo.journal");
}
QString ArchivePaths::readyJournalFile() const
{
    return root_ + QStringLiteral("verlindo.journal-ready");
}
QString ArchivePaths::finishedJournalFile() const
{
    return root_ + QStringLiteral("verlindo.journal-done");
}
QString ArchivePaths::writerFile() const
{
    return root_ + QStringLiteral("verlindo.writer");
}
QString ArchivePaths::writtenFile() const
{
    return root_ + QStringLiteral("verlindo.written");
}
QString ArchivePaths::breakFile() const
{
    return root_ + QStringLiteral("verlindo.writer-break");
}

namespace {

bool allDigits(QStringView text)
{
    // all_of is true for an empty range, hence the test for empty text. The comparison takes ASCII
    // digits only, where QChar::isDigit would also take those of other scripts.
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// A list file's name without its ending: "cdfile_12", "plfile_3",
// "filelist", "filetitle", "autfold".
bool isListStem(QStringView stem)
{
    for (const QLatin1String numbered : {QLatin1String("cdfile_"), QLatin1String("plfile_")}) {
        // A numbered prefix settles the answer: "cdfile_" and "cdfile_x" are refused here and
        // never reach the fixed names.
        if (stem.startsWith(numbered))
            return allDigits(stem.mid(numbered.size()));
    }
    return stem == u"filelist" || stem == u"filetitle" || stem == u"autfold";
}

} // namespace

bool ArchivePaths::isArchiveFile(QStringView relative)
{
    if (relative == u"config.ini" || relative == u"autfold.scan")
        return true;
    const qsizetype slash = relative.indexOf(u'/');
    // Exactly one slash may remain, so "data/../config.ini" and "/data/filelist.dat" stop here;
    // "/config.ini" passes but fails below on its empty folder.
    if (slash < 0 || relative.indexOf(u'/', slash + 1) >= 0)
        return false;
    const QStringView folder = relative.left(slash);
    const QStringView name = relative.mid(slash + 1);
    // chopped needs at least as many characters as it cuts, so endsWith has to be tested first.
    if (folder == u"data")
        return name.endsWith(u".dat") && isListStem(name.chopped(4));
    if (folder == u"tags")
        return name == u"autfold.seen" || name == u"unreadable.lst" || (name.endsWith(u".tags") && isListStem(name.chopped(5)));
    return false;
}
