#include "store/ListFile.h"

#include "platform/TextCodec.h"

namespace listfile {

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

} // namespace listfile
