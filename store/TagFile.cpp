#include "store/TagFile.h"

#include "platform/TextCodec.h"

#include <QList>

#include <algorithm>
#include <cstring>

namespace tagfile {

namespace {

const QByteArray kMagic = "verlindo-tags 1";

std::uint64_t hashBytes(const QByteArray &bytes)
{
    std::uint64_t h = std::uint64_t(bytes.size()) ^ 0x9e3779b97f4a7c15u;
    const char *data = bytes.constData();
    const std::size_t size = std::size_t(bytes.size());
    std::size_t i = 0;
    auto mix = [&h](std::uint64_t word) {
        h = (h ^ word) * 0x100000001b3u;
        h ^= h >> 31;
    };
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, data + i, 8);
        mix(word);
    }
    if (i < size) {
        std::uint64_t tail = 0;
        std::memcpy(&tail, data + i, size - i);
        mix(tail);
    }
    return h;
}

QByteArray headerOf(const QByteArray &listBytes)
{
    return kMagic + '\t' + QByteArray::number(listBytes.size()) + '\t'
        + QByteArray::number(qulonglong(hashBytes(listBytes)), 16).rightJustified(16, '0');
}

QByteArray numberField(int value)
{
    return value > 0 ? QByteArray::number(value) : QByteArray();
}

int numberOf(const QByteArray &field)
{
    bool ok = false;
    const int value = field.toInt(&ok);
    return ok && value > 0 ? value : 0;
}

QString textOf(const QByteArray &field)
{
    return cleanTagText(QString::fromUtf8(field));
}

} // namespace

std::size_t lineCount(const QByteArray &listBytes)
{
    std::size_t lines = 0;
    textcodec::forEachLine(listBytes.constData(), std::size_t(listBytes.size()),
                           [&](const char *, std::size_t) { ++lines; });
    return lines;
}

QByteArray format(const QByteArray &listBytes, const std::vector<SongTags> &tags)
{
    QByteArray out = headerOf(listBytes) + '\n';
    for (const SongTags &t : tags) {
        if (!t.empty()) {
            out += cleanTagText(t.artist).toUtf8() + '\t' + cleanTagText(t.title).toUtf8() + '\t'
                + cleanTagText(t.album).toUtf8() + '\t' + numberField(t.year) + '\t' + cleanTagText(t.genre).toUtf8()
                + '\t' + numberField(t.track) + '\t' + numberField(t.seconds) + '\t' + numberField(t.bitrate);
        }
        out += '\n';
    }
    return out;
}

bool forEachTagLine(const QByteArray &tagBytes, const QByteArray &listBytes,
                    const std::function<void(std::size_t, std::string_view)> &fn)
{
    const QByteArray header = headerOf(listBytes);
    const std::string_view all(tagBytes.constData(), std::size_t(tagBytes.size()));
    if (!all.starts_with(std::string_view(header.constData(), std::size_t(header.size())))
        || all.size() <= std::size_t(header.size()) || all[std::size_t(header.size())] != '\n' || !all.ends_with('\n'))
        return false;
    const std::string_view body = all.substr(std::size_t(header.size()) + 1);
    const std::size_t songs = std::size_t(std::count(body.begin(), body.end(), '\n'));
    if (songs != lineCount(listBytes))
        return false;
    // Every line checked first, so that a damaged file gives nothing at all.
    auto eachLine = [&](const std::function<bool(std::size_t, std::string_view)> &visit) {
        for (std::size_t line = 0, from = 0; line < songs; ++line) {
            const std::size_t end = body.find('\n', from);
            if (!visit(line, body.substr(from, end - from)))
                return false;
            from = end + 1;
        }
        return true;
    };
    const bool whole = eachLine([](std::size_t, std::string_view text) {
        return std::count(text.begin(), text.end(), '\t') == (text.empty() ? 0 : 7);
    });
    if (!whole)
        return false;
    eachLine([&](std::size_t line, std::string_view text) {
        if (!text.empty())
            fn(line, text);
        return true;
    });
    return true;
}

std::optional<std::vector<SongTags>> parse(const QByteArray &tagBytes, const QByteArray &listBytes)
{
    QList<QByteArray> lines = tagBytes.split('\n');
    // A whole file ends with its last line's LF: the split leaves one empty piece after it.
    if (lines.size() < 2 || !lines.last().isEmpty() || lines.first() != headerOf(listBytes))
        return std::nullopt;
    lines.removeLast();
    const std::size_t songs = std::size_t(lines.size() - 1);
    if (songs != lineCount(listBytes))
        return std::nullopt;
    std::vector<SongTags> tags(songs);
    for (std::size_t i = 0; i < songs; ++i) {
        const QByteArray &line = lines[qsizetype(i + 1)];
        if (line.isEmpty())
            continue;
        const QList<QByteArray> f = line.split('\t');
        if (f.size() != 8)
            return std::nullopt;
        tags[i] = SongTags{textOf(f[0]),   textOf(f[1]),   textOf(f[2]),   textOf(f[4]),
                           numberOf(f[3]), numberOf(f[5]), numberOf(f[6]), numberOf(f[7])};
    }
    return tags;
}

} // namespace tagfile
