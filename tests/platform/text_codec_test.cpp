/*
 * Checks how textcodec splits bytes into lines, validates UTF-8 and decodes a line. The splitter
 * runs beside a simple byte-by-byte reference on many generated texts, then on one fixed text
 * whose line ends sit at block seams. Validation is a table of named sequences, and decoding is
 * checked both for valid UTF-8 and for the fallback to Windows-1252.
 */
#include "platform/TextCodec.h"
#include "tests/store/StoreTestUtil.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// The line rule spelled out one byte at a time, to check the fast splitter.
std::vector<std::string> referenceLines(const std::string &bytes)
{
    std::vector<std::string> lines;
    std::string current;
    // Tells a last line without a line end from no line at all: "a\n" gives one line and not a
    // second empty one, while "a\n\nb" gives "a", "" and "b".
    bool open = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        // A NUL ends the whole text, not just the line. What came before it on the line still
        // counts: "ab", NUL, "cd" gives only "ab".
        if (c == '\0')
            break;
        if (c == '\r' || c == '\n') {
            lines.push_back(current);
            current.clear();
            open = false;
            // CR LF is one line end, so the LF is skipped; otherwise it would add an empty line.
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
            continue;
        }
        current += c;
        open = true;
    }
    if (open)
        lines.push_back(current);
    return lines;
}

std::vector<std::string> splitterLines(const std::string &bytes)
{
    std::vector<std::string> lines;
    textcodec::forEachLineMarked(bytes.data(), bytes.size(), [&](const char *data, std::size_t size, bool ascii) {
        lines.emplace_back(data, size);
        // The flag has to be right both ways, and an empty line counts as ASCII because all_of is
        // true for an empty range.
        const bool plain =
            std::all_of(data, data + size, [](char c) { return (static_cast<unsigned char>(c) & 0x80) == 0; });
        EXPECT_EQ(ascii, plain) << lines.back();
    });
    return lines;
}

TEST(TextCodec, LineSplitterMatchesTheRuleAcrossBlockBoundaries)
{
    // Line ends and NULs at every position of texts up to three 16-byte blocks
    // long, and at the seams between blocks.
    const char alphabet[] = {'a', 'b', '\r', '\n', '\0', '\xe9'};
    // The fixed seed makes a failing round come back on the next run.
    std::mt19937 random(20240601);
    std::uniform_int_distribution<int> pick(0, 5);
    std::uniform_int_distribution<int> rare(0, 15);
    for (int round = 0; round < 4000; ++round) {
        // Lengths go round from 0 to 49, so each is tried 80 times and the longest pass the end of
        // the third block at 48.
        const std::size_t length = std::size_t(round % 50);
        std::string bytes;
        for (std::size_t i = 0; i < length; ++i)
            bytes += rare(random) == 0 ? alphabet[pick(random)] : char('a' + i % 26);
        ASSERT_EQ(splitterLines(bytes), referenceLines(bytes))
            << ::testing::PrintToString(QByteArray::fromStdString(bytes));
    }
}

TEST(TextCodec, LineEndAtTheLastByteOfABlock)
{
    // The CR is byte 15 and its LF byte 16, so the pair straddles the first seam. The lone CR is
    // byte 31, the last of the second block, and the z's fill the third block with no line end
    // after them.
    const std::string text = std::string(15, 'x') + "\r\n" + std::string(14, 'y') + "\r" + std::string(16, 'z');
    EXPECT_THAT(splitterLines(text),
                ::testing::ElementsAre(std::string(15, 'x'), std::string(14, 'y'), std::string(16, 'z')));
}

struct Utf8Case {
    const char *name;
    QByteArray bytes;
    bool valid;
};

class TextCodecUtf8 : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(TextCodecUtf8, ValidatesUtf8)
{
    const QByteArray &b = GetParam().bytes;
    EXPECT_EQ(textcodec::isValidUtf8(b.constData(), std::size_t(b.size())), GetParam().valid);
}

// The overlong C0 AF would be a slash in two bytes, ED A0 80 is U+D800, and F4 90 80 80 is
// U+110000, one past the last code point. The last case puts its bad byte at offset 40, behind two
// full 16-byte blocks of ASCII.
INSTANTIATE_TEST_SUITE_P(
    Sequences, TextCodecUtf8,
    ::testing::Values(Utf8Case{"Ascii", "C:\\Musica\\a.mp3", true}, Utf8Case{"Empty", "", true},
                      Utf8Case{"TwoBytes", "caff\xc3\xa8", true}, Utf8Case{"ThreeBytes", "\xe2\x82\xac", true},
                      Utf8Case{"FourBytes", "\xf0\x9f\x8e\xb5", true}, Utf8Case{"Latin1Byte", "caff\xe8", false},
                      Utf8Case{"CutShort", "\xe2\x82", false}, Utf8Case{"LoneContinuation", "\x80", false},
                      Utf8Case{"Overlong", "\xc0\xaf", false}, Utf8Case{"Surrogate", "\xed\xa0\x80", false},
                      Utf8Case{"BeyondUnicode", "\xf4\x90\x80\x80", false},
                      Utf8Case{"LongAsciiThenBad", QByteArray(40, 'a') + "\xff", false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TextCodec, DecodesInvalidUtf8AsWindows1252)
{
    // 0x80 becomes the euro sign and 0x93 and 0x94 the curly quotes. Windows-1252 has no character
    // for 0x81, which comes out as U+0081.
    EXPECT_EQ(textcodec::decodeLine(QByteArray("\x80 \x93x\x94 \xe8 \x81")),
              QString::fromUtf8("\xe2\x82\xac \xe2\x80\x9cx\xe2\x80\x9d \xc3\xa8 \xc2\x81"));
    EXPECT_EQ(textcodec::decodeLine(QByteArray("caff\xc3\xa8")), QString::fromUtf8("caff\xc3\xa8"));
}

} // namespace
