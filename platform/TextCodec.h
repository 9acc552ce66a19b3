#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <string>

// Archive text files are bytes in the system code page. Here that is the
// locale's UTF-8; a line that is not valid UTF-8 is read as Windows-1252 so that
// an archive brought over from Windows keeps its accented letters.
namespace textcodec {

// True when no byte is 0x80 or above (plain ASCII, so valid UTF-8 as it stands).
bool allAscii(const char *data, std::size_t size);
// Where the first byte of 0x80 or above stands from `from` on, or `size`.
std::size_t firstBeyondAscii(const char *data, std::size_t from, std::size_t size);

bool isValidUtf8(const char *data, std::size_t size);

// Writes one line at `out` as UTF-8: unchanged when it is valid UTF-8,
// converted from Windows-1252 otherwise. `out` has room for three bytes a
// byte; returns the end of what was written.
char *writeLineAsUtf8(char *out, const char *data, std::size_t size);

QString decodeLine(const char *data, std::size_t size);
inline QString decodeLine(const QByteArray &bytes)
{
    return decodeLine(bytes.constData(), std::size_t(bytes.size()));
}

// The bytes written for a text: the system code page (UTF-8).
QByteArray encode(const QString &text);

namespace detail {

// Bits of the 64 bytes at `p`: `breaks` where a CR, LF or NUL stands,
// `high` where a byte beyond ASCII stands.
void scan64(const char *p, std::uint64_t &breaks, std::uint64_t &high);
// Bits of the 64 bytes at `p` where `c` stands.
std::uint64_t bytesEqual64(const char *p, char c);

// Bits from `from` up (none when `from` is 64 or more).
inline std::uint64_t bitsFrom(std::size_t from)
{
    return from >= 64 ? 0 : ~std::uint64_t(0) << from;
}

} // namespace detail

// Calls fn(const char *data, std::size_t size, bool ascii) for every line of
// `bytes`, `ascii` telling whether the line is plain ASCII (so valid UTF-8 as
// it stands). A line ends at CR LF, at a lone LF or at a lone CR; a NUL byte
// ends the text; a last line without its end still counts; an empty text has
// no line. List files are scanned whole at every load: the bytes are looked
// at 64 at a time, for line ends and bytes beyond ASCII together.
//
// `onBlock`, when given, is called with each whole block of 64 bytes looked
// at, in order, while it is at hand (a hash worked out in the same pass); the
// blocks end where the lines do, at a NUL or before the last few bytes.
struct NoBlock {
    void operator()(const char *) const {}
};
template <typename Fn, typename OnBlock = NoBlock>
void forEachLineMarked(const char *data, std::size_t size, Fn &&fn, OnBlock &&onBlock = OnBlock())
{
    std::size_t start = 0; // where the current line begins
    bool high = false;     // a byte beyond ASCII in the current line, before the block at hand
    // Ends the line at `at` (a CR, LF or NUL); false when the text ends there.
    auto endLine = [&](std::size_t at, bool ascii) {
        if (data[at] == '\0') {
            if (at > start)
                fn(data + start, at - start, ascii);
            return false;
        }
        fn(data + start, at - start, ascii);
        start = at + 1;
        if (data[at] == '\r' && start < size && data[start] == '\n')
            ++start;
        high = false;
        return true;
    };
    std::size_t i = 0;
    for (; i + 64 <= size; i += 64) {
        std::uint64_t breaks;
        std::uint64_t highs;
        detail::scan64(data + i, breaks, highs);
        onBlock(data + i);
        for (; breaks != 0; breaks &= breaks - 1) {
            const std::size_t at = i + std::size_t(__builtin_ctzll(breaks));
            if (at < start)
                continue; // the LF of a CR LF
            const std::uint64_t line = detail::bitsFrom(start > i ? start - i : 0) & ~detail::bitsFrom(at - i);
            if (!endLine(at, !high && (highs & line) == 0))
                return;
        }
        high = high || (highs & detail::bitsFrom(start > i ? start - i : 0)) != 0;
    }
    for (; i < size; ++i) {
        const char c = data[i];
        if (i < start)
            continue;
        if (c == '\r' || c == '\n' || c == '\0') {
            if (!endLine(i, !high))
                return;
        } else if (static_cast<unsigned char>(c) & 0x80) {
            high = true;
        }
    }
    if (size > start)
        fn(data + start, size - start, !high);
}

// Calls fn(const char *data, std::size_t size) for every line, by the same rule.
template <typename Fn>
void forEachLine(const char *data, std::size_t size, Fn &&fn)
{
    forEachLineMarked(data, size, [&fn](const char *line, std::size_t length, bool) { fn(line, length); });
}

// The number of lines by the same rule, and where the text ends (its
// size, or its first NUL).
std::size_t countLines(const char *data, std::size_t size);
std::size_t textEnd(const char *data, std::size_t size);

QStringList splitLines(const QByteArray &bytes);

} // namespace textcodec
