#include "catalogue/FoldedSearch.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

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
    for (const std::string needle : {".mp3", "m", "3.", "mp3.mp3", ".MP3\xE0"}) {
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

} // namespace
