#include "store/TagFile.h"

#include "platform/ContentHash.h"
#include "platform/TextCodec.h"
#include "store/Archive.h"

#include <QList>

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace tagfile {

namespace {

const QByteArray kMagic = "verlindo-tags 1";

QByteArray headerOf(std::size_t listSize, std::uint64_t listHash)
{
    return kMagic + '\t' + QByteArray::number(qulonglong(listSize)) + '\t'
        + QByteArray::number(qulonglong(listHash), 16).rightJustified(16, '0');
}

QByteArray headerOf(const QByteArray &listBytes)
{
    const auto size = std::size_t(listBytes.size());
    return headerOf(size, ContentHash::of(listBytes.constData(), size));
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

// Calls fn(line, text) for each LF-ended line of a body.
template <typename Fn>
void forEachBodyLine(std::string_view body, Fn &&fn)
{
    for (std::size_t line = 0, from = 0, end; (end = body.find('\n', from)) != std::string_view::npos; ++line) {
        fn(line, body.substr(from, end - from));
        from = end + 1;
    }
}

} // namespace

std::size_t lineCount(const QByteArray &listBytes)
{
    std::size_t lines = 0;
    textcodec::forEachLine(listBytes.constData(), std::size_t(listBytes.size()),
                           [&](const char *, std::size_t) { ++lines; });
    return lines;
}

QByteArray stampLineOf(const std::optional<FileStamp> &stamp)
{
    return stamp ? QByteArray::number(stamp->size) + '\t' + QByteArray::number(stamp->modified) : QByteArray();
}

QByteArray lineOf(const SongTags &t)
{
    if (t.empty())
        return {};
    return cleanTagText(t.artist).toUtf8() + '\t' + cleanTagText(t.title).toUtf8() + '\t'
        + cleanTagText(t.album).toUtf8() + '\t' + numberField(t.year) + '\t' + cleanTagText(t.genre).toUtf8() + '\t'
        + numberField(t.track) + '\t' + numberField(t.seconds) + '\t' + numberField(t.bitrate);
}

QByteArray format(const QByteArray &listBytes, const std::vector<SongTags> &tags)
{
    QByteArray out = firstLineFor(listBytes);
    for (const SongTags &t : tags)
        out += lineOf(t) + '\n';
    return out;
}

namespace {

// The body of a file in the tag file's form (every line after the first),
// when it belongs to exactly these list bytes and is whole: a line per song,
// each empty or of `fields` fields. Every line is checked, so that a damaged
// file gives nothing at all.
std::optional<std::string_view> checkedBody(const QByteArray &fileBytes, const QByteArray &listBytes, int fields)
{
    const std::optional<std::string_view> body = bodyOf(fileBytes, listBytes);
    if (!body || std::size_t(std::count(body->begin(), body->end(), '\n')) != lineCount(listBytes))
        return std::nullopt;
    const auto tabs = std::ptrdiff_t(fields - 1);
    bool whole = true;
    forEachBodyLine(*body, [&](std::size_t, std::string_view text) {
        whole = whole && std::count(text.begin(), text.end(), '\t') == (text.empty() ? 0 : tabs);
    });
    return whole ? body : std::nullopt;
}

} // namespace

bool belongsTo(const Archive &archive, const QString &file, const QByteArray &listBytes)
{
    const QByteArray firstLine = firstLineFor(listBytes);
    std::vector<char> buffer(std::size_t(firstLine.size()));
    QByteArray head;
    archive.readBlocks(file, buffer, [&](const char *data, std::size_t size) {
        head.append(data, qsizetype(size));
        return head.size() < firstLine.size();
    });
    return head.startsWith(firstLine);
}

QByteArray firstLineFor(const QByteArray &listBytes)
{
    return headerOf(listBytes) + '\n';
}

QByteArray firstLineFor(std::size_t listSize, std::uint64_t listHash)
{
    return headerOf(listSize, listHash) + '\n';
}

std::optional<std::string_view> bodyOf(const QByteArray &tagBytes, const QByteArray &listBytes)
{
    const QByteArray firstLine = firstLineFor(listBytes);
    const std::string_view all(tagBytes.constData(), std::size_t(tagBytes.size()));
    if (!all.starts_with(std::string_view(firstLine.constData(), std::size_t(firstLine.size())))
        || !all.ends_with('\n'))
        return std::nullopt;
    return all.substr(std::size_t(firstLine.size()));
}

bool forEachTagLine(const QByteArray &tagBytes, const QByteArray &listBytes,
                    const std::function<void(std::size_t, std::string_view)> &fn)
{
    const std::optional<std::vector<std::string_view>> all = lines(tagBytes, listBytes, kTagFields);
    if (!all)
        return false;
    for (std::size_t line = 0; line < all->size(); ++line) {
        if (!(*all)[line].empty())
            fn(line, (*all)[line]);
    }
    return true;
}

std::optional<std::vector<std::string_view>> lines(const QByteArray &fileBytes, const QByteArray &listBytes, int fields)
{
    const std::optional<std::string_view> body = checkedBody(fileBytes, listBytes, fields);
    if (!body)
        return std::nullopt;
    std::vector<std::string_view> all;
    all.reserve(lineCount(listBytes));
    forEachBodyLine(*body, [&](std::size_t, std::string_view text) { all.push_back(text); });
    return all;
}

QByteArray formatLines(const QByteArray &listBytes, const std::vector<std::string_view> &lines)
{
    QByteArray out = firstLineFor(listBytes);
    for (std::string_view line : lines) {
        out.append(line.data(), qsizetype(line.size()));
        out += '\n';
    }
    return out;
}

std::vector<std::string_view> carriedLines(const std::vector<std::string_view> &oldLines, const QByteArray &oldList,
                                           const QByteArray &newList)
{
    std::unordered_map<std::string_view, std::string_view> byPath;
    byPath.reserve(oldLines.size());
    std::size_t line = 0;
    textcodec::forEachLine(oldList.constData(), std::size_t(oldList.size()), [&](const char *data, std::size_t size) {
        if (line < oldLines.size())
            byPath.try_emplace(std::string_view(data, size), oldLines[line]);
        ++line;
    });
    std::vector<std::string_view> carried;
    carried.reserve(lineCount(newList));
    textcodec::forEachLine(newList.constData(), std::size_t(newList.size()), [&](const char *data, std::size_t size) {
        const auto found = byPath.find(std::string_view(data, size));
        carried.push_back(found == byPath.end() ? std::string_view() : found->second);
    });
    return carried;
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

void carryOver(ArchiveChange &change, const QString &file, int fields, const QByteArray &oldList,
               const QByteArray &newList, const std::map<std::size_t, QByteArray> &set)
{
    const bool there = change.exists(file);
    if (!there && set.empty())
        return;
    const QByteArray oldBytes = there ? change.archive().readBytes(file) : QByteArray();
    const std::vector<std::string_view> oldLines =
        lines(oldBytes, oldList, fields).value_or(std::vector<std::string_view>());
    std::vector<std::string_view> newLines = carriedLines(oldLines, oldList, newList);
    for (const auto &[line, text] : set) {
        if (line < newLines.size())
            newLines[line] = std::string_view(text.constData(), std::size_t(text.size()));
    }
    change.put(file, formatLines(newList, newLines));
}

} // namespace tagfile
