#pragma once

#include <QChar>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

// The program's one comparison without case: the letters A to Z and a to z
// alike, every other byte or character as it is. No locale and no accented
// letters, so that the search, the file finder, config.ini's names and the
// tag charts agree on every machine.
namespace asciifold {

constexpr char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

constexpr char upper(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - ('a' - 'A')) : c;
}

constexpr bool isLetter(char c)
{
    return lower(c) >= 'a' && lower(c) <= 'z';
}

inline QChar lower(QChar c)
{
    return c >= QLatin1Char('A') && c <= QLatin1Char('Z') ? QChar(c.unicode() + ('a' - 'A')) : c;
}

// The text with A to Z lowered; the same shared string when it holds none.
inline QString lower(const QString &text)
{
    const auto isUpper = [](QChar c) { return c >= QLatin1Char('A') && c <= QLatin1Char('Z'); };
    if (std::none_of(text.cbegin(), text.cend(), isUpper))
        return text;
    QString folded = text;
    for (QChar &c : folded)
        c = lower(c);
    return folded;
}

inline bool equal(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// Eight bytes at once with A to Z lowered; a byte of 0x80 and up (a part of
// a UTF-8 sequence) stays as it is.
constexpr std::uint64_t lowerWord(std::uint64_t word)
{
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    const std::uint64_t seven = word & (0x7f * ones);
    const std::uint64_t atLeastA = seven + (0x80 - 'A') * ones;  // top bit set from 'A' on
    const std::uint64_t beyondZ = seven + (0x80 - 'Z' - 1) * ones; // top bit set past 'Z'
    const std::uint64_t upperCase = atLeastA & ~beyondZ & ~word & (0x80 * ones);
    return word | (upperCase >> 2);
}

// Up to eight bytes from `at` as one word, zeros past the end.
inline std::uint64_t wordAt(std::string_view text, std::size_t at)
{
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + at, std::min<std::size_t>(8, text.size() - at));
    return word;
}

inline bool equal(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t at = 0; at < a.size(); at += 8) {
        if (lowerWord(wordAt(a, at)) != lowerWord(wordAt(b, at)))
            return false;
    }
    return true;
}

} // namespace asciifold
