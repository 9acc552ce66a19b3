/*
 * Turns a reading into one answer line and back. Both directions share the same field order and
 * the rule that an empty number field stands for zero, and the parser gives nothing for a line of
 * another shape.
 */
#include "platform/TagReaderWire.h"

#include <QList>

namespace tagwire {

namespace {

QByteArray numberField(int value)
{
    return value > 0 ? QByteArray::number(value) : QByteArray();
}

std::optional<int> numberOf(const QByteArray &field)
{
    // An unknown number travels as an empty field, which toInt would refuse.
    if (field.isEmpty())
        return 0;
    bool ok = false;
    const int value = field.toInt(&ok);
    return ok && value >= 0 ? std::optional<int>(value) : std::nullopt;
}

} // namespace

QByteArray answerOf(const TagReading &reading)
{
    if (reading.result == TagReadResult::NotAudio)
        return "N\n";
    const SongTags &t = reading.tags;
    return "R\t" + t.artist.toUtf8() + '\t' + t.title.toUtf8() + '\t' + t.album.toUtf8() + '\t' + t.genre.toUtf8()
        + '\t' + numberField(t.year) + '\t' + numberField(t.track) + '\t' + numberField(t.seconds) + '\t'
        + numberField(t.bitrate) + '\n';
}

std::optional<TagReading> readingOf(const QByteArray &line)
{
    if (line == "N")
        return TagReading{{}, TagReadResult::NotAudio};
    const QList<QByteArray> f = line.split('\t');
    // The R and its eight values make nine fields; split keeps empty parts, so missing tags do not
    // change the count.
    if (f.size() != 9 || f[0] != "R")
        return std::nullopt;
    TagReading reading;
    reading.tags.artist = cleanTagText(QString::fromUtf8(f[1]));
    reading.tags.title = cleanTagText(QString::fromUtf8(f[2]));
    reading.tags.album = cleanTagText(QString::fromUtf8(f[3]));
    reading.tags.genre = cleanTagText(QString::fromUtf8(f[4]));
    int *numbers[] = {&reading.tags.year, &reading.tags.track, &reading.tags.seconds, &reading.tags.bitrate};
    for (int i = 0; i < 4; ++i) {
        const std::optional<int> n = numberOf(f[5 + i]);
        // One malformed or negative number rejects the whole line.
        if (!n)
            return std::nullopt;
        *numbers[i] = *n;
    }
    return reading;
}

} // namespace tagwire
