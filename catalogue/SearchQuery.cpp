#include "catalogue/SearchQuery.h"

#include "catalogue/Catalogue.h"
#include "catalogue/FoldedSearch.h"
#include "platform/TextCodec.h"

#include <QStringList>

#include <algorithm>
#include <iterator>

namespace {

// The plain letter of the two-byte UTF-8 letter 0xC3 `second`, or 0. The
// capitals 0x80-0x9F sit 0x20 below their small letters.
char plainLetterOf(unsigned char second)
{
    static const char small[32] = {
        'a', 'a', 'a', 0,   'a', 0, 0,   'c', 'e', 'e', 'e', 'e', 'i', 'i', 0, 0, // à á â ã ä å æ ç è é ê ë ì í î ï
        0,   'n', 'o', 'o', 'o', 0, 'o', 0,   0,   'u', 'u', 'u', 'u', 0,   0, 0, // ð ñ ò ó ô õ ö ÷ ø ù ú û ü ý þ ÿ
    };
    return second >= 0x80 && second <= 0xbf ? small[(second - 0x80) & 0x1f] : 0;
}

bool isAscii(std::string_view text)
{
    unsigned char high = 0;
    for (const char c : text)
        high |= static_cast<unsigned char>(c);
    return high < 0x80;
}

void appendFolded(std::string &out, std::string_view utf8)
{
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c == 0xc3 && i + 1 < utf8.size()) {
            if (const char plain = plainLetterOf(static_cast<unsigned char>(utf8[i + 1]))) {
                out += plain;
                ++i;
                continue;
            }
        }
        out += char(c);
    }
}

std::vector<std::string> wordsOf(const SearchQuery &query)
{
    std::vector<std::string> words;
    const QString text = query.words ? query.text.simplified() : query.text;
    const QStringList parts = query.words ? text.split(QLatin1Char(' '), Qt::SkipEmptyParts) : QStringList{text};
    for (const QString &part : parts) {
        const QByteArray utf8 = part.toUtf8();
        words.push_back(query.accents ? foldAccents(std::string_view(utf8.constData(), std::size_t(utf8.size())))
                                      : utf8.toStdString());
    }
    // The longest word first: it rules out most songs soonest.
    std::stable_sort(words.begin(), words.end(),
                     [](const std::string &a, const std::string &b) { return a.size() > b.size(); });
    return words;
}

// Whether the needle is in the line's artist, title, album or genre (its
// fields 0, 1, 2 and 4).
bool inTagTexts(const FoldedFinder &finder, std::string_view line)
{
    std::size_t from = 0;
    for (int field = 0; field <= 4 && from <= line.size(); ++field) {
        const std::size_t tab = std::min(line.find('\t', from), line.size());
        if (field != 3 && finder.find(line.substr(from, tab - from), 0) != std::string::npos)
            return true;
        from = tab + 1;
    }
    return false;
}

// The plain search of the paths, and of the tags: the songs either finds, in
// catalogue order.
std::vector<std::uint32_t> pathsOrTags(const Catalogue &catalogue, const SearchQuery &query)
{
    const std::vector<std::uint32_t> byPath = catalogue.search(query.text, query.all);
    std::vector<std::uint32_t> byTags;
    const QByteArray text = query.text.toUtf8();
    for (const std::uint32_t song : catalogue.searchTags(text.toStdString())) {
        if (query.all || catalogue.inStats(song))
            byTags.push_back(song);
    }
    std::vector<std::uint32_t> found;
    found.reserve(byPath.size() + byTags.size());
    std::set_union(byPath.begin(), byPath.end(), byTags.begin(), byTags.end(), std::back_inserter(found));
    return found;
}

} // namespace

std::string foldAccents(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    appendFolded(out, utf8);
    return out;
}

ListFileFilter::ListFileFilter(const SearchQuery &query)
{
    if (query.accents || query.tags)
        return;
    const std::vector<std::string> words = wordsOf(query);
    if (!words.empty() && !words.front().empty() && isAscii(words.front()))
        word_.emplace(words.front());
}

bool ListFileFilter::mayHold(std::string_view listBytes) const
{
    if (!word_)
        return true;
    const std::string_view text = listBytes.substr(0, textcodec::textEnd(listBytes.data(), listBytes.size()));
    return word_->find(text, 0) != std::string::npos;
}

std::vector<std::uint32_t> searchSongs(const Catalogue &catalogue, const SearchQuery &query)
{
    if (!query.words && !query.accents && !(query.tags && catalogue.hasTags()))
        return catalogue.search(query.text, query.all);
    if (!query.words && !query.accents)
        return pathsOrTags(catalogue, query);
    std::vector<std::uint32_t> found;
    std::vector<std::string> words = wordsOf(query);
    // A text of blanks alone, in words, is the plain text: it finds the
    // paths that hold it.
    if (words.empty())
        words.push_back(query.text.toUtf8().toStdString());
    for (const std::string &word : words) {
        // A path never holds a line end; an empty text is no search.
        if (word.empty() || word.find_first_of("\r\n") != std::string::npos)
            return found;
    }
    std::vector<FoldedFinder> finders(words.begin(), words.end());

    const bool tags = query.tags && catalogue.hasTags();
    std::string folded, foldedTags;
    for (std::size_t song = 0; song < catalogue.allCount(); ++song) {
        if (!query.all && !catalogue.inStats(song))
            continue;
        std::string_view path = catalogue.pathBytes(song);
        if (query.accents && !isAscii(path)) {
            folded.clear();
            appendFolded(folded, path);
            path = folded;
        }
        std::string_view tagLine = tags ? catalogue.tagLine(song) : std::string_view();
        if (query.accents && !isAscii(tagLine)) {
            foldedTags.clear();
            appendFolded(foldedTags, tagLine);
            tagLine = foldedTags;
        }
        const bool matches = std::all_of(finders.begin(), finders.end(), [&](const FoldedFinder &finder) {
            return finder.find(path, 0) != std::string::npos || inTagTexts(finder, tagLine);
        });
        if (matches)
            found.push_back(std::uint32_t(song));
    }
    return found;
}
