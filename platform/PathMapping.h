#pragma once

#include <QString>

class IDriveTable;

// Turns the archive's Windows paths into host paths and back, through the drive
// table. The only place where the two forms meet.
class PathMapping {
public:
    explicit PathMapping(const IDriveTable &drives);

    // "C:\Musica\a.mp3" -> "/home/u/Musica/a.mp3". Backslashes and forward
    // slashes both separate; letters compare without case. Empty when the
    // path has no drive letter or its letter maps to nothing. When the exact
    // host path does not exist, a path whose components differ only in case
    // resolves to the existing one, as on Windows.
    QString toHost(const QString &archivePath) const;

    // The longest host root that holds the path gives the letter:
    // "/home/u/Musica/a.mp3" -> "C:\Musica\a.mp3". Empty when no root holds it.
    QString toArchive(const QString &hostPath) const;

    const IDriveTable &driveTable() const { return drives_; }

private:
    const IDriveTable &drives_;
};
