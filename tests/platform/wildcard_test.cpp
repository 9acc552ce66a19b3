/*
 * Checks WildcardPattern, which matches file names against patterns with * and ? without regard to
 * case. A table runs through matchesUtf8 on raw bytes, including names that are not valid UTF-8,
 * and a second test goes through matches with QString names.
 */
#include "platform/FindFile.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct WildcardCase {
    const char *pattern;
    const char *name; // UTF-8 bytes, or other bytes where a case says so
    bool matches;
};

// A pattern must cover the whole name, so "exact.mp3" refuses "exact.mp3.bak". A ? takes exactly
// one character, never none, and a byte that is not valid UTF-8 counts as one character.
const WildcardCase kCases[] = {
    {"*.mp3", "brano.mp3", true},
    {"*.mp3", "BRANO.MP3", true},
    {"*.MP3", "brano.mp3", true},
    {"*.mp3", ".mp3", true},
    {"*.mp3", "mp3", false},
    {"*.mp3", "brano.mp3x", false},
    {"*.mp3", "brano.mp", false},
    {"*.*", "README", true}, // also a name without a dot
    {"*.*", ".hidden", true},
    {"*", "anything.at.all", true},
    {"**", "x", true},
    {"?.mp3", "a.mp3", true},
    {"?.mp3", "ab.mp3", false},
    {"?.mp3", ".mp3", false},
    {"brano?.ogg", "Brano1.OGG", true},
    {"a*b*c", "axxbyyc", true},
    {"a*b*c", "axxbyy", false},
    {"*ab", "aab", true}, // the star gives back what it took
    {"*a*", "banana", true},
    {"*x*", "banana", false},
    {"a*", "A", true},
    {"traccia 0?.wma", "Traccia 07.wma", true},
    {"?.mp3", "\xc3\xa8.mp3", true}, // è: two bytes, one character
    {"??.mp3", "\xc3\xa8.mp3", false},
    {"?.mp3", "\xe8.mp3", true}, // è in Windows-1252: one byte
    {"*\xc3\xa8*", "caff\xc3\xa8.mp3", true},
    {"exact.mp3", "EXACT.mp3", true},
    {"exact.mp3", "exact.mp3.bak", false},
    {"", "x", false},
};

TEST(WildcardPattern, MatchesNamesWithoutRegardToCase)
{
    for (const WildcardCase &c : kCases) {
        const WildcardPattern pattern(QString::fromUtf8(c.pattern));
        EXPECT_EQ(pattern.matchesUtf8(c.name, std::strlen(c.name)), c.matches)
            << "pattern \"" << c.pattern << "\" name \"" << c.name << '"';
    }
}

TEST(WildcardPattern, MatchesTextNamesAsTheirUtf8Bytes)
{
    // In "caffè.mp3" the ? takes the "c" and the star takes "fè", three bytes in UTF-8. The second
    // name differs only in its extension, so that alone makes it fail.
    const WildcardPattern pattern(QStringLiteral("?af*.MP3"));
    EXPECT_TRUE(pattern.matches(QStringLiteral("caffè.mp3")));
    EXPECT_FALSE(pattern.matches(QStringLiteral("caffè.wma")));
}

} // namespace
