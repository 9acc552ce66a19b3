#include "store/ListFile.h"

#include "store/FileError.h"
#include "platform/SystemFileSystem.h"
#include "platform/TextCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace listfile {

std::size_t readRegularFile(const QString &hostPath,
                            const std::function<char *(std::size_t used, std::size_t size)> &room)
{
    struct stat info;
    const int fd = openRegularFileForReading(QFile::encodeName(hostPath), info);
    if (fd < 0)
        throwCannotOpen(hostPath);
    const struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // Room for the size known now and one byte more, so that a file that
    // keeps its size is read without growing the buffer.
    std::size_t capacity = std::size_t(info.st_size) + 1;
    std::size_t used = 0;
    char *data = room(used, capacity);
    for (;;) {
        if (used == capacity) {
            capacity *= 2;
            data = room(used, capacity);
        }
        const std::size_t left = capacity - used;
        const ssize_t got = ::read(fd, data + used, left);
        if (got == 0)
            break;
        // A read that stops short of the room, past the size the file had,
        // has met its end: no further read is needed to learn it (a
        // thousand list files are read at every load).
        if (got > 0 && std::size_t(got) < left && used + std::size_t(got) >= std::size_t(info.st_size)) {
            used += std::size_t(got);
            break;
        }
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throwCannotOpen(hostPath);
        }
        used += std::size_t(got);
    }
    return used;
}

std::size_t fileSize(const QString &hostPath)
{
    struct stat info;
    return ::stat(QFile::encodeName(hostPath).constData(), &info) == 0 ? std::size_t(info.st_size) : 0;
}

QByteArray readBytes(const QString &hostPath)
{
    QByteArray bytes;
    const std::size_t size = readRegularFile(hostPath, [&bytes](std::size_t, std::size_t capacity) {
        bytes.resize(qsizetype(capacity));
        return bytes.data();
    });
    bytes.truncate(qsizetype(size));
    return bytes;
}

void readBytes(const QString &hostPath, RawBuffer<char> &into)
{
    into.clear();
    const std::size_t size = readRegularFile(hostPath, [&into](std::size_t used, std::size_t capacity) {
        into.setSize(used);
        into.reserveMore(capacity - used);
        return into.data();
    });
    into.setSize(size);
}

QStringList read(const QString &hostPath)
{
    return textcodec::splitLines(readBytes(hostPath));
}

QString singleLine(QString text)
{
    // Most texts hold no line break: they are returned as they are, unshared.
    const QString &chars = text;
    for (qsizetype i = 0; i < chars.size(); ++i) {
        if (chars[i] == QLatin1Char('\r') || chars[i] == QLatin1Char('\n'))
            text[i] = QLatin1Char(' ');
    }
    return text;
}

QByteArray format(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines) {
        bytes += textcodec::encode(singleLine(line));
        bytes += "\r\n";
    }
    return bytes;
}

void write(const QString &hostPath, const QStringList &lines)
{
    writeFileAtomically(hostPath, format(lines));
}

void append(const QString &hostPath, const QStringList &lines)
{
    QStringList all;
    if (QFileInfo::exists(hostPath))
        all = read(hostPath);
    all += lines;
    write(hostPath, all);
}

} // namespace listfile

void writeFileAtomically(const QString &hostPath, const QByteArray &bytes)
{
    writeFileAtomically(hostPath, {QByteArrayView(bytes)});
}

void writeFileAtomically(const QString &hostPath, std::initializer_list<QByteArrayView> pieces)
{
    // The new file takes the place of the one the path names, a link
    // followed: only a regular file is replaced, never a device (a link to
    // /dev/zero would become a plain file in /dev) or a FIFO.
    struct stat info;
    if (::stat(QFile::encodeName(hostPath).constData(), &info) == 0 && !S_ISREG(info.st_mode))
        throwCannotCreate(hostPath);
    QSaveFile file(hostPath);
    if (!file.open(QIODevice::WriteOnly))
        throwCannotCreate(hostPath);
    // QSaveFile buffers the data and its commit does not notice a flush that
    // wrote only part of it (a full disk), so the flush is checked here.
    for (const QByteArrayView piece : pieces) {
        if (!piece.isEmpty() && file.write(piece.data(), piece.size()) != piece.size()) {
            file.cancelWriting();
            throwCannotCreate(hostPath);
        }
    }
    if (!file.flush()) {
        file.cancelWriting();
        throwCannotCreate(hostPath);
    }
    if (!file.commit())
        throwCannotCreate(hostPath);
}
