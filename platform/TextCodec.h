#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <string>

// Archive text files are bytes in the system code page. Here that is the
// locale's UTF-8; a line that is not valid UTF-8 is read as Windows-1252 so that
// an archive brought over from Windows keeps its accented letters.
namespace textcodec {

// True when no byte is 0x80 or above (plain ASCII, so valid UTF-8 as it stands).
bool allAscii(const char *data, std::size_t size);

bool isValidUtf8(const char *data, std::size_t size);

// Appends one line to `out` as UTF-8: unchanged when it is valid UTF-8,
// converted from Windows-1252 otherwise.
void appendLineAsUtf8(std::string &out, const char *data, std::size_t size);

QString decodeLine(const char *data, std::size_t size);
inline QString decodeLine(const QByteArray &bytes) { return decodeLine(bytes.constData(), std::size_t(bytes.size())); }

// The bytes written for a text: the system code page (UTF-8).
QByteArray encode(const QString &text);
// At least as many bytes as encode(text) gives, and seldom more: room to
// reserve before encoding many texts.
std::size_t encodedSizeBound(QStringView text);

// The index of the first CR, LF or NUL byte at or after `from`, or `size`.
// `ascii` tells whether every byte from `from` up to there is below 0x80.
std::size_t findLineBreak(const char *data, std::size_t from, std::size_t size, bool &ascii);
inline std::size_t findLineBreak(const char *data, std::size_t from, std::size_t size)
{
    bool ascii;
    return findLineBreak(data, from, size, ascii);
}

// Calls fn(const char *data, std::size_t size, bool ascii) for every line of
// `bytes`, `ascii` telling whether the line is plain ASCII (so valid UTF-8 as
// it stands). A line ends at CR LF, at a lone LF or at a lone CR; a NUL byte
// ends the text; a last line without its end still counts; an empty text has
// no line.
template <typename Fn>
void forEachLineMarked(const char *data, std::size_t size, Fn &&fn)
{
    std::size_t start = 0;
    std::size_t i = 0;
    bool ascii = true;
    for (;;) {
        i = findLineBreak(data, i, size, ascii);
        if (i == size || data[i] == '\0')
            break;
        fn(data + start, i - start, ascii);
        if (data[i] == '\r' && i + 1 < size && data[i + 1] == '\n')
            ++i;
        start = ++i;
    }
    if (i > start)
        fn(data + start, i - start, ascii);
}

// Calls fn(const char *data, std::size_t size) for every line, by the same rule.
template <typename Fn>
void forEachLine(const char *data, std::size_t size, Fn &&fn)
{
    forEachLineMarked(data, size, [&fn](const char *line, std::size_t length, bool) { fn(line, length); });
}

QStringList splitLines(const QByteArray &bytes);

} // namespace textcodec
