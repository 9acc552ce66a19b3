/*
 * Turns stored paths and drive selector entries into the source and destination texts of a song.
 * The functions share no state and work on text alone, except that defaultCopyFolder asks the file
 * system whether a folder exists.
 */
#include "catalogue/SongCopy.h"

#include "platform/FileSystem.h"

#include <algorithm>

namespace songcopy {

namespace {

bool isSeparator(QChar c)
{
    return c == QLatin1Char('\\') || c == QLatin1Char('/');
}

// Walks back from the end to the last separator or colon, so "D:song.mp3" gives "song.mp3"; a path
// that ends in a separator gives an empty name.
QString fileNamePart(const QString &path)
{
    qsizetype i = path.size();
    while (i > 0 && !isSeparator(path[i - 1]) && path[i - 1] != QLatin1Char(':'))
        --i;
    return path.mid(i);
}

} // namespace

QString sourcePath(const QString &storedPath, const QString &selectedDriveEntry)
{
    if (storedPath.contains(QLatin1String(":\\")) || selectedDriveEntry.isEmpty())
        return storedPath;
    // Only the entry's first two characters count: "E: [DISC]" with "a\b.mp3" gives "E:\a\b.mp3".
    return selectedDriveEntry.left(2) + QLatin1Char('\\') + storedPath;
}

QString retargetToDrive(const QString &source, const QStringList &driveEntries, const QString &selectedDriveEntry)
{
    if (source.isEmpty() || selectedDriveEntry.isEmpty())
        return source;
    const QChar c = source.front();
    const bool isDriveLetter = std::any_of(driveEntries.begin(), driveEntries.end(),
                                           [c](const QString &entry) { return entry.startsWith(c); });
    if (!isDriveLetter)
        return source;
    QString retargeted = source;
    // c is the front character itself, so the search stops at index 0 and cannot return -1.
    retargeted[retargeted.indexOf(c, 0, Qt::CaseInsensitive)] = selectedDriveEntry.front();
    return retargeted;
}

QString destinationPath(const QString &folder, const QString &source)
{
    const bool endsInSeparator = !folder.isEmpty() && isSeparator(folder.back());
    return folder + (endsInSeparator ? QString() : QStringLiteral("\\")) + fileNamePart(source);
}

QString defaultCopyFolder(const QString &storedFolder, const IFileSystem &fs)
{
    return fs.directoryExists(storedFolder) ? storedFolder : QStringLiteral("C:\\");
}

QChar defaultCdDrive(const QString &storedDrive)
{
    // An empty value (only possible by editing the file) counts as the default drive.
    return storedDrive.isEmpty() ? QLatin1Char('C') : storedDrive.front();
}

} // namespace songcopy
