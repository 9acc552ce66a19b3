#include "catalogue/FoldedSearch.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

char folded(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + 32) : c;
}

// The lines of `text` from `from` on holding `needle`, A to Z folded, by the plainest means.
int plainCount(const std::string &text, std::size_t from, const std::string &needle)
{
    std::string lower = text;
    std::string want = needle;
    for (char &c : lower)
        c = folded(c);
    for (char &c : want)
        c = folded(c);
    int found = 0;
    while (from < lower.size()) {
        std::size_t end = lower.find('\n', from);
        if (end == std::string::npos)
            end = lower.size();
        if (lower.substr(from, end - from).find(want) != std::string::npos)
            ++found;
        from = end + 1;
    }
    return found;
}

TEST(FoldedFinder, CountsEachLineOnce)
{
    const std::string text = "a.MP3.mp3\nnone\n.mp3\n\nx.Mp3y.mp3z.mP3\n.mp";
    const FoldedFinder finder(".mp3");
    EXPECT_EQ(finder.countLines(text, 0), 3);
    EXPECT_EQ(finder.countLines(text, 10), 2);
    EXPECT_EQ(finder.find(text, 0), 1u);
    EXPECT_EQ(FoldedFinder("\xE0").countLines("Citt\xE0\nCITT\xC0\n", 0), 1);
}

// Long texts, so that the wide passes run, with matches across their edges.
TEST(FoldedFinder, CountsAsThePlainCountOnRandomText)
{
    std::mt19937 random(42);
    const std::string alphabet = "abcMPmp3.\n\n\xE0 ";
    for (const std::string needle : {".mp3", "m", "3.", "mP3", "mp3.mp3", ".MP3\xE0"}) {
        const FoldedFinder finder(needle);
        for (int round = 0; round < 200; ++round) {
            std::string text(std::size_t(random() % 300), ' ');
            for (char &c : text)
                c = alphabet[random() % alphabet.size()];
            const std::size_t from = text.empty() ? 0 : random() % text.size();
            EXPECT_EQ(finder.countLines(text, from), plainCount(text, from, needle)) << needle << '|' << text;
        }
    }
}

// The numbers of the lines holding the needle, by the plainest means.
std::vector<std::uint32_t> plainLines(const std::string &text, std::uint32_t firstLine, const std::string &needle)
{
    std::vector<std::uint32_t> lines;
    std::uint32_t line = firstLine;
    for (std::size_t from = 0; from < text.size(); ++line) {
        const std::size_t end = text.find('\n', from);
        if (plainCount(text.substr(from, end + 1 - from), 0, needle) == 1)
            lines.push_back(line);
        from = end + 1;
    }
    return lines;
}

// Whole lines, long enough for the wide pass, with matches at every place:
// across the 32-byte steps, several in a line, the line's last bytes.
TEST(FoldedFinder, MatchingLinesAsThePlainSearchOnRandomText)
{
    std::mt19937 random(7);
    const std::string alphabet = "abcMPmp3.\n\n\xE0 ";
    for (const std::string needle : {".mp3", "m", "3.", "mP3", "mp3.mp3", ".MP3\xE0", "\xE0"}) {
        const FoldedFinder finder(needle);
        for (int round = 0; round < 200; ++round) {
            std::string text(std::size_t(random() % 400), ' ');
            for (char &c : text)
                c = alphabet[random() % alphabet.size()];
            text += '\n';
            const auto firstLine = std::uint32_t(random() % 1000);
            std::vector<std::uint32_t> lines{99999}; // what was there is kept
            finder.matchingLines(text, firstLine, lines);
            std::vector<std::uint32_t> expected{99999};
            for (const std::uint32_t line : plainLines(text, firstLine, needle))
                expected.push_back(line);
            EXPECT_EQ(lines, expected) << needle << '|' << text;
        }
    }
    std::vector<std::uint32_t> none;
    FoldedFinder("x").matchingLines("", 0, none);
    EXPECT_TRUE(none.empty());
}

} // namespace
