/*
 * Decodes, converts and scans the bytes of text lines. Validity is settled for a whole line at
 * once: either it is valid UTF-8 and stays as it is, or each of its bytes is taken as
 * Windows-1252. Both the check and the conversion first skip plain ASCII with firstBeyondAscii,
 * sixteen bytes at a time where SSE2 exists. The 64-byte scans give bit masks that the line walker
 * in the header uses to find line ends.
 */
#include "platform/TextCodec.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace textcodec {

namespace {

// Windows-1252 bytes 0x80 to 0x9F; the rest of the high half is Latin-1.
// The five undefined bytes map to the C1 control with the same number.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t cp1252ToUnicode(unsigned char b)
{
    if (b >= 0x80 && b < 0xA0)
        return kCp1252High[b - 0x80];
    return b;
}

// The UTF-8 form of every Windows-1252 byte beyond ASCII.
struct Utf8Form {
    char bytes[3];
    unsigned char size;
};

constexpr Utf8Form utf8FormOf(char16_t c)
{
    // Two bytes hold up to eleven bits: 0xE9 gives 0xC3 0xA9.
    if (c < 0x800)
        return {{char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F)), 0}, 2};
    // Three bytes hold any other 16-bit value: 0x20AC gives 0xE2 0x82 0xAC. No surrogates come
    // from the table, so no fourth byte is needed.
    return {{char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))}, 3};
}

struct Cp1252Forms {
    Utf8Form high[128];
    constexpr Cp1252Forms()
        : high()
    {
        for (int b = 0x80; b <= 0xFF; ++b)
            high[b - 0x80] = utf8FormOf(b < 0xA0 ? kCp1252High[b - 0x80] : char16_t(b));
    }
};

// Worked out at compile time, so that converting a byte is a single lookup.
constexpr Cp1252Forms kCp1252Forms;

// Whether the bytes from `i` on are valid UTF-8.
bool validUtf8From(const unsigned char *p, std::size_t i, std::size_t size)
{
    while (i < size) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t need;
        // The smallest code point that needs this many bytes. It exposes overlong forms: 0xC0 0x80
        // decodes to 0, which is below 0x80, and is refused.
        std::uint32_t min;
        std::uint32_t cp;
        if ((c & 0xE0) == 0xC0) {
            need = 1;
            min = 0x80;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            need = 2;
            min = 0x800;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            need = 3;
            min = 0x10000;
            cp = c & 0x07;
        } else
            return false;
        // The remaining size counts the lead byte too, so it must be greater than the number of
        // continuation bytes; this keeps the loop below inside the data.
        if (size - i <= need)
            return false;
        for (std::size_t k = 1; k <= need; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += need + 1;
    }
    return true;
}

} // namespace

namespace detail {

void scan64(const char *p, std::uint64_t &breaks, std::uint64_t &high)
{
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i nul = _mm_setzero_si128();
    breaks = 0;
    high = 0;
    for (int k = 0; k < 4; ++k) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * k));
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, cr), _mm_cmpeq_epi8(chunk, lf)),
                                         _mm_cmpeq_epi8(chunk, nul));
        // Each movemask yields sixteen bits, bit 0 for the lowest address, so chunk k lands at
        // bits 16k to 16k+15. A line feed at p[20] sets bit 4 of chunk 1, which is bit 20 of the
        // result.
        breaks |= std::uint64_t(unsigned(_mm_movemask_epi8(hit))) << (16 * k);
        // movemask collects the top bit of each byte, which is just what marks a byte beyond
        // ASCII, so no comparison is needed.
        high |= std::uint64_t(unsigned(_mm_movemask_epi8(chunk))) << (16 * k);
    }
#else
    breaks = 0;
    high = 0;
    for (int k = 0; k < 64; ++k) {
        const char c = p[k];
        if (c == '\r' || c == '\n' || c == '\0')
            breaks |= std::uint64_t(1) << k;
        if (static_cast<unsigned char>(c) & 0x80)
            high |= std::uint64_t(1) << k;
    }
#endif
}

std::uint64_t bytesEqual64(const char *p, char c)
{
    std::uint64_t bits = 0;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(c);
    for (int k = 0; k < 4; ++k) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * k));
        bits |= std::uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, wanted)))) << (16 * k);
    }
#else
    for (int k = 0; k < 64; ++k) {
        if (p[k] == c)
            bits |= std::uint64_t(1) << k;
    }
#endif
    return bits;
}

} // namespace detail

std::size_t firstBeyondAscii(const char *data, std::size_t from, std::size_t size)
{
    std::size_t i = from;
#if defined(__SSE2__)
    for (; i + 16 <= size; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i));
        // The lowest set bit is the earliest such byte in the chunk.
        if (const int high = _mm_movemask_epi8(bytes))
            return i + std::size_t(__builtin_ctz(unsigned(high)));
    }
#endif
    while (i < size && !(static_cast<unsigned char>(data[i]) & 0x80))
        ++i;
    return i;
}

bool allAscii(const char *data, std::size_t size)
{
    return firstBeyondAscii(data, 0, size) == size;
}

bool isValidUtf8(const char *data, std::size_t size)
{
    const std::size_t first = firstBeyondAscii(data, 0, size);
    // Checking can start at `first`, because everything before it is ASCII and so no sequence is
    // cut in two.
    return first == size || validUtf8From(reinterpret_cast<const unsigned char *>(data), first, size);
}

char *writeLineAsUtf8(char *out, const char *data, std::size_t size)
{
    auto copy = [&out](const char *from, std::size_t count) {
        std::memcpy(out, from, count);
        out += count;
    };
    std::size_t i = firstBeyondAscii(data, 0, size);
    if (i == size || validUtf8From(reinterpret_cast<const unsigned char *>(data), i, size)) {
        copy(data, size);
        return out;
    }
    // Windows-1252: runs of ASCII as they stand, each byte beyond it as its UTF-8 form.
    copy(data, i);
    // On each pass data[i] is a byte of 0x80 or above, since firstBeyondAscii stopped there; the
    // table index therefore stays within 0 to 127.
    while (i < size) {
        const Utf8Form &form = kCp1252Forms.high[static_cast<unsigned char>(data[i]) - 0x80];
        copy(form.bytes, form.size);
        // Steps past the converted byte before searching; when two such bytes are adjacent the run
        // between them is empty and nothing is copied.
        const std::size_t next = firstBeyondAscii(data, ++i, size);
        copy(data + i, next - i);
        i = next;
    }
    return out;
}

QString decodeLine(const char *data, std::size_t size)
{
    if (isValidUtf8(data, size))
        return QString::fromUtf8(data, qsizetype(size));
    // Every Windows-1252 byte becomes exactly one UTF-16 unit, so the length is known beforehand
    // and each unit is filled in by the loop.
    QString text(qsizetype(size), Qt::Uninitialized);
    for (std::size_t i = 0; i < size; ++i)
        text[qsizetype(i)] = QChar(cp1252ToUnicode(static_cast<unsigned char>(data[i])));
    return text;
}

QByteArray encode(const QString &text)
{
    return text.toUtf8();
}

std::size_t countLines(const char *data, std::size_t size)
{
    std::size_t lines = 0;
    // Counting goes through the same walker as splitting, so both agree on CR LF pairs, NUL and a
    // last line without its end.
    forEachLineMarked(data, size, [&lines](const char *, std::size_t, bool) { ++lines; });
    return lines;
}

std::size_t textEnd(const char *data, std::size_t size)
{
    const void *nul = std::memchr(data, '\0', size);
    return nul ? std::size_t(static_cast<const char *>(nul) - data) : size;
}

QStringList splitLines(const QByteArray &bytes)
{
    QStringList lines;
    forEachLine(bytes.constData(), std::size_t(bytes.size()),
                [&](const char *data, std::size_t size) { lines.append(decodeLine(data, size)); });
    return lines;
}

} // namespace textcodec
