/*
 * Writes and reads files that hold one line per line of a list file, tied to that list by its size
 * and hash. Writing joins the lines into a body, and withFirstLine puts the tie and the body's
 * hash before it. Reading goes in layers: bodyStart checks the tie, bodyOf the hash, checkedBody
 * the number of lines and fields, and lines hands out views that parse decodes and forEachTagLine
 * passes on. carryOver uses both halves to move lines to a changed list. The views point into the
 * caller's bytes, which must outlive them.
 */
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

// Version 1 tied a file to its list file alone; version 2 ties its body
// too, so that lines taken out or moved are never read against other songs.
const QByteArray kMagic1 = "verlindo-tags 1";
// Written by withFirstLine, while kMagic1 is only looked for on reading. Both are 15 bytes long,
// and belongsTo counts on the equal length.
const QByteArray kMagic2 = "verlindo-tags 2";

// Zeros fill the left, so 0x2af becomes 00000000000002af: bodyStart takes exactly 16 characters
// for the hash and accepts lower-case digits only.
QByteArray hex16(std::uint64_t value)
{
    return QByteArray::number(qulonglong(value), 16).rightJustified(16, '0');
}

// What follows the version in the first line: the list's size and hash.
QByteArray listPart(std::size_t listSize, std::uint64_t listHash)
{
    return '\t' + QByteArray::number(qulonglong(listSize)) + '\t' + hex16(listHash);
}

std::uint64_t listHashOf(const QByteArray &listBytes)
{
    return ContentHash::of(listBytes.constData(), std::size_t(listBytes.size()));
}

std::uint64_t bodyHashOf(std::string_view body)
{
    return ContentHash::of(body.data(), body.size());
}

// A whole file: its first line for these list bytes, then its body.
QByteArray withFirstLine(const QByteArray &listBytes, const QByteArray &body)
{
    return kMagic2 + listPart(std::size_t(listBytes.size()), listHashOf(listBytes)) + '\t'
        + hex16(bodyHashOf(std::string_view(body.constData(), std::size_t(body.size())))) + '\n' + body;
}

std::string_view viewOf(const QByteArray &bytes)
{
    return std::string_view(bytes.constData(), std::size_t(bytes.size()));
}

// Zero and below count as unknown and leave the field empty; numberOf turns an empty or unreadable
// field back into 0.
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
    // Text after the last LF is not passed on. For "a\n\nb\n" the calls are (0, "a"), (1, "") and
    // (2, "b"): an empty line keeps its number.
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
    QByteArray body;
    // One LF per entry, an empty one included: with fewer or more entries than the list has lines,
    // checkedBody would refuse the file on reading.
    for (const SongTags &t : tags)
        body += lineOf(t) + '\n';
    return withFirstLine(listBytes, body);
}

namespace {

// The body of a file in the tag file's form (every line after the first),
// when it belongs to exactly these list bytes and is whole: a line per song,
// each empty or of `fields` fields. Every line is checked, so that a damaged
// file gives nothing at all.
std::optional<std::string_view> checkedBody(const QByteArray &fileBytes, const QByteArray &listBytes, int fields)
{
    const std::optional<std::string_view> body = bodyOf(fileBytes, listBytes);
    // Counting LFs is enough because bodyOf has made sure that the file ends with one. An empty
    // list goes with an empty body, 0 against 0.
    if (!body || std::size_t(std::count(body->begin(), body->end(), '\n')) != lineCount(listBytes))
        return std::nullopt;
    const auto tabs = std::ptrdiff_t(fields - 1);
    bool whole = true;
    forEachBodyLine(*body, [&](std::size_t, std::string_view text) {
        // Eight fields need 7 tabs, the two of a stamp line need 1. `whole` stays false after the
        // first bad line, though the remaining lines are still walked.
        whole = whole && std::count(text.begin(), text.end(), '\t') == (text.empty() ? 0 : tabs);
    });
    return whole ? body : std::nullopt;
}

} // namespace

bool belongsTo(const Archive &archive, const QString &file, const QByteArray &listBytes)
{
    // The first line up to the body's hash, which only the whole body can check.
    const QByteArray tie = listPart(std::size_t(listBytes.size()), listHashOf(listBytes));
    // The magic, the tie and one closing character, LF in version 1 and TAB in version 2. For a
    // list of 120 bytes this is 15 + 21 + 1 = 37 bytes.
    const qsizetype wanted = kMagic2.size() + tie.size() + 1;
    std::vector<char> buffer(static_cast<std::size_t>(wanted));
    QByteArray head;
    archive.readBlocks(file, buffer, [&](const char *data, std::size_t size) {
        head.append(data, qsizetype(size));
        return head.size() < wanted;
    });
    return head.startsWith(kMagic2 + tie + '\t') || head.startsWith(kMagic1 + tie + '\n');
}

std::optional<BodyStart> bodyStart(std::string_view file, std::size_t listSize, std::uint64_t listHash)
{
    const QByteArray tie = listPart(listSize, listHash);
    const QByteArray first1 = kMagic1 + tie + '\n';
    if (file.starts_with(viewOf(first1)))
        return BodyStart{std::size_t(first1.size()), std::nullopt};
    const QByteArray start2 = kMagic2 + tie + '\t';
    const std::size_t length2 = std::size_t(start2.size()) + 17; // the body's hash and LF
    // For a list of 120 bytes start2 is 37 bytes long, so length2 is 54, the hash stands at 37 to
    // 52 and the LF at 53. The size is tested first, so that file[length2 - 1] stays inside the
    // file.
    if (!file.starts_with(viewOf(start2)) || file.size() < length2 || file[length2 - 1] != '\n')
        return std::nullopt;
    const std::string_view hash = file.substr(std::size_t(start2.size()), 16);
    std::uint64_t value = 0;
    for (char c : hash) {
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0)
            return std::nullopt;
        // Each digit moves the value up by 4 bits, "2af" going 0x2, 0x2a, 0x2af; 16 digits fill
        // the 64 bits exactly, so none is pushed out.
        value = value << 4 | std::uint64_t(digit);
    }
    return BodyStart{length2, value};
}

std::optional<std::string_view> bodyOf(const QByteArray &tagBytes, const QByteArray &listBytes)
{
    const std::string_view all = viewOf(tagBytes);
    const std::optional<BodyStart> start = bodyStart(all, std::size_t(listBytes.size()), listHashOf(listBytes));
    // Refuses a file cut inside its last line; for version 1, which carries no body hash, this is
    // the one check of the body made here.
    if (!start || !all.ends_with('\n'))
        return std::nullopt;
    const std::string_view body = all.substr(start->offset);
    if (start->bodyHash && bodyHashOf(body) != *start->bodyHash)
        return std::nullopt;
    return body;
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
    QByteArray body;
    for (std::string_view line : lines) {
        body.append(line.data(), qsizetype(line.size()));
        body += '\n';
    }
    return withFirstLine(listBytes, body);
}

std::vector<std::string_view> carriedLines(const std::vector<std::string_view> &oldLines, const QByteArray &oldList,
                                           const QByteArray &newList)
{
    std::unordered_map<std::string_view, std::string_view> byPath;
    byPath.reserve(oldLines.size());
    std::size_t line = 0;
    textcodec::forEachLine(oldList.constData(), std::size_t(oldList.size()), [&](const char *data, std::size_t size) {
        // try_emplace keeps the first line met for a path: when a path stands twice in the old
        // list, each copy of it in the new one gets the first one's line. With fewer old lines
        // than paths, as when the old file was refused, the rest get no entry.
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
    const std::optional<std::vector<std::string_view>> all = lines(tagBytes, listBytes, kTagFields);
    if (!all)
        return std::nullopt;
    std::vector<SongTags> tags(all->size());
    for (std::size_t i = 0; i < all->size(); ++i) {
        const std::string_view line = (*all)[i];
        if (line.empty())
            continue;
        const QList<QByteArray> f = QByteArray(line.data(), qsizetype(line.size())).split('\t');
        // f[7] is there because lines lets through only empty lines and lines of 8 fields.
        // SongTags takes its texts before its numbers, so the genre, f[4], comes before the year,
        // f[3].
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
    // A missing file gives empty bytes, which bodyStart refuses just as it does a file tied to
    // another list: both go on with no old lines.
    const std::vector<std::string_view> oldLines =
        lines(oldBytes, oldList, fields).value_or(std::vector<std::string_view>());
    std::vector<std::string_view> newLines = carriedLines(oldLines, oldList, newList);
    for (const auto &[line, text] : set) {
        // A line number past the new list is passed over, and an empty text clears what was
        // carried over. The text is written as it is, so it must be empty or have `fields` fields,
        // or the whole file is refused when next read.
        if (line < newLines.size())
            newLines[line] = std::string_view(text.constData(), std::size_t(text.size()));
    }
    // newLines points into oldBytes and `set`; formatLines copies the text into bytes of its own
    // before oldBytes goes.
    change.put(file, formatLines(newList, newLines));
}

} // namespace tagfile
