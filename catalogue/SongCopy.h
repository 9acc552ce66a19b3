#pragma once

#include <QString>
#include <QStringList>

class IFileSystem;

// The path rules of copying and playing a song.
namespace songcopy {

// A stored path that holds ":\" is used as it is; any other is a path on the
// disc in the selected CD drive: the entry's letter and ":" + "\" + path. With
// no CD drive (empty entry) the path stays as stored.
QString sourcePath(const QString &storedPath, const QString &selectedDriveEntry);

// After the user picks another CD drive: when the source text begins with a
// letter that begins an entry of the selector (case counts), its first
// occurrence (case ignored) becomes the selected entry's letter. Any other
// text comes back unchanged.
QString retargetToDrive(const QString &source, const QStringList &driveEntries, const QString &selectedDriveEntry);

// Where a copy of `source` goes in `folder`: the folder, a "\" unless it ends
// in a separator, and the source's file name (the text after its last "\",
// "/" or ":").
QString destinationPath(const QString &folder, const QString &source);

// The folder copies go to by default: the stored one, or "C:\" when no
// folder of that path exists.
QString defaultCopyFolder(const QString &storedFolder, const IFileSystem &fs);

// The default CD drive: the stored text's first character ("C" for an empty text).
QChar defaultCdDrive(const QString &storedDrive);

} // namespace songcopy
