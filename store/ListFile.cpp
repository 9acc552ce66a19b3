#include "store/ListFile.h"

#include "store/FileError.h"
#include "platform/TextCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace listfile {

QByteArray readBytes(const QString &hostPath)
{
    // Opening a folder can succeed on some systems and then read nothing, so
    // a folder is refused before it is opened.
    if (QFileInfo(hostPath).isDir())
        throwCannotOpen(hostPath);
    QFile file(hostPath);
    if (!file.open(QIODevice::ReadOnly))
        throwCannotOpen(hostPath);
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throwCannotOpen(hostPath);
    return bytes;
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
