#pragma once

#include <QByteArray>
#include <QHash>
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
    // resolves to the existing one, as on Windows. A name on disk that is not
    // UTF-8 (Latin-1 names on old discs) is given decoded as Windows-1252,
    // as the lists and the finder show it, and is found by that name.
    QString toHost(const QString &archivePath) const;

    // The same host path as the bytes the file system knows it by. Every
    // file operation uses these: a name that is not UTF-8 has no text that
    // encodes back to its bytes.
    QByteArray toHostBytes(const QString &archivePath) const;

    // The drive table's roots by letter (upper case), read once: for many
    // paths at a time, since reading the table is dearer than mapping one.
    using Roots = QHash<QChar, QByteArray>;
    Roots roots() const;
    // toHostBytes through `roots`. Without `lookOnDisk`, the path exactly as
    // the archive spells it, never looked for on disk (for a caller that
    // finds out itself whether the file is there); uses nothing but its
    // arguments, so any thread may call it.
    static QByteArray toHostBytes(const QString &archivePath, const Roots &roots, bool lookOnDisk = true);

    // The longest host root that holds the path gives the letter:
    // "/home/u/Musica/a.mp3" -> "C:\Musica\a.mp3". Empty when no root holds it.
    QString toArchive(const QString &hostPath) const;

    const IDriveTable &driveTable() const { return drives_; }

private:
    const IDriveTable &drives_;
};
