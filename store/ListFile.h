#pragma once

#include "platform/RawBuffer.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>

// Song list files: one line per song, CR LF after every line (the last one
// included), an empty list is a 0-byte file. Reading accepts CR LF, lone LF and
// lone CR, stops at a NUL byte, and counts every line, an empty one included.
namespace listfile {

// Reads the whole file at `hostPath` where `room(used, size)` says: the place
// for the file's bytes, once `used` of them are read, with room for `size` in
// all (asked again when the file outgrows it). Returns how many were read.
// Only a regular file is read: a folder, a FIFO (which would hang the reading)
// or a device (/dev/zero never ends) raises FileError ("Cannot open file"),
// as a missing or unreadable file does. Every reader of list files goes
// through it.
std::size_t readRegularFile(const QString &hostPath,
                            const std::function<char *(std::size_t used, std::size_t size)> &room);

// The size of the file at `hostPath` (a link followed), 0 when it cannot be
// found: room to reserve before reading many list files, with one stat each.
std::size_t fileSize(const QString &hostPath);

// The whole file; throws FileError ("Cannot open file") when it is missing,
// is not a regular file (a folder, a FIFO, a device) or cannot be read.
QByteArray readBytes(const QString &hostPath);
// The same into `into`, whose room is taken whole and on huge pages when the
// file is big: for a playlist of some hundred thousand lines, read once.
void readBytes(const QString &hostPath, RawBuffer<char> &into);

QStringList read(const QString &hostPath);

// Replaces the file whole, atomically; throws FileError ("Cannot create file").
void write(const QString &hostPath, const QStringList &lines);

// Reads the file (a missing file counts as empty), adds the lines and writes it back.
void append(const QString &hostPath, const QStringList &lines);

// The exact bytes `write` produces. A line break inside a line (a title
// pasted with one) is written as a blank, so that no text ever becomes two
// lines and shifts the lines after it.
QByteArray format(const QStringList &lines);

// The text with every CR and LF turned into a blank.
QString singleLine(QString text);

} // namespace listfile

// Writes `bytes` as the whole file through a temporary file and a rename, so an
// interrupted write never leaves a half-written file. A link is followed;
// anything but a regular file there (a folder, a FIFO, a device) is left
// alone. Throws FileError ("Cannot create file") on failure.
void writeFileAtomically(const QString &hostPath, const QByteArray &bytes);
// The same with the file's bytes given in pieces, one after the other, so a
// file that grows by a line is written without copying what it held.
void writeFileAtomically(const QString &hostPath, std::initializer_list<QByteArrayView> pieces);
