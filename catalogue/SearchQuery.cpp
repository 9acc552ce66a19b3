#include "catalogue/SearchQuery.h"

#include "catalogue/Catalogue.h"
#include "catalogue/FoldedSearch.h"
#include "platform/TextCodec.h"

#include <QStringList>

#include <algorithm>
#include <cstddef>
#include <cstring>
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

// Where the first byte beyond ASCII is from `from` on, or the text's size.
std::size_t firstHighByte(std::string_view text, std::size_t from)
{
    return textcodec::firstBeyondAscii(text.data(), from, text.size());
}

bool isAscii(std::string_view text)
{
    return firstHighByte(text, 0) == text.size();
}

void appendFolded(std::string &out, std::string_view utf8)
{
    std::size_t i = 0;
    for (;;) {
        // The ASCII bytes up to the next one beyond, as they are.
        const std::size_t high = firstHighByte(utf8, i);
        out.append(utf8.data() + i, high - i);
        if (high == utf8.size())
            return;
        i = high;
        const auto c = static_cast<unsigned char>(utf8[i]);
        const char plain = c == 0xc3 && i + 1 < utf8.size() ? plainLetterOf(static_cast<unsigned char>(utf8[i + 1])) : 0;
        out += plain ? plain : char(c);
        i += plain ? 2 : 1;
    }
}

// A list file's line folded as either of its readings may be: UTF-8 (an
// accented letter is two bytes, 0xC3 and another) or, when it is not valid
// UTF-8, Windows-1252 (one byte, 0xC0 to 0xFF, 0x40 above the second byte
// of its UTF-8 form). Every plain letter either reading folds to is there;
// where the readings differ, it may hold more.
void appendFoldedEither(std::string &out, std::string_view line)
{
    const std::size_t base = out.size();
    out.resize(base + line.size());
    char *to = out.data() + base;
    std::size_t i = 0;
    for (;;) {
        // The ASCII bytes up to the next one beyond, as they are.
        const std::size_t high = firstHighByte(line, i);
        std::memcpy(to, line.data() + i, high - i);
        to += high - i;
        if (high == line.size())
            break;
        i = high;
        const auto c = static_cast<unsigned char>(line[i]);
        if (c == 0xc3 && i + 1 < line.size()) {
            if (const char plain = plainLetterOf(static_cast<unsigned char>(line[i + 1]))) {
                *to++ = plain;
                i += 2;
                continue;
            }
        }
        const char plain = c >= 0xc0 ? plainLetterOf(static_cast<unsigned char>(c - 0x40)) : 0;
        *to++ = plain ? plain : char(c);
        ++i;
    }
    out.resize(std::size_t(to - out.data()));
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

// With accented letters as plain ones and the paths alone, an ASCII path
// holds the longest word (when it is ASCII) only where the plain search of
// the block finds it: the songs it finds, so that only they and the paths
// beyond ASCII are looked at one by one. Nothing for any other query.
std::optional<std::vector<std::uint32_t>> plainHitsOfLongestWord(const Catalogue &catalogue, const SearchQuery &query,
                                                                 std::size_t first, std::size_t end)
{
    if (!query.accents || (query.tags && catalogue.hasTags()))
        return std::nullopt;
    const std::vector<std::string> words = wordsOf(query);
    if (words.empty() || words.front().empty() || !isAscii(words.front()))
        return std::nullopt;
    return catalogue.search(QString::fromLatin1(words.front().data(), qsizetype(words.front().size())), true, first,
                            end);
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
    : accents_(query.accents)
{
    if (query.tags)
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
    if (word_->find(text, 0) != std::string::npos)
        return true;
    // A line all ASCII is its song's path as it is, and the word was not
    // there; only a line with a letter beyond ASCII may fold into it.
    return accents_ && inFoldedLines(text);
}

bool ListFileFilter::inFoldedLines(std::string_view text) const
{
    // A match the bytes as they are do not hold has a letter folded from
    // bytes beyond ASCII, the others within the word's length either side,
    // each of one or two bytes: only those stretches are folded, one after
    // the other (those that meet as one), and searched at once.
    const std::size_t reach = 2 * word_->size();
    // Its room kept from one list file to the next (files are read on
    // several threads).
    thread_local std::string folded;
    folded.clear();
    std::size_t high = firstHighByte(text, 0);
    while (high < text.size()) {
        const std::size_t from = high > reach ? high - reach : 0;
        std::size_t to = std::min(text.size(), high + 1 + reach);
        std::size_t next = firstHighByte(text, high + 1);
        for (; next < text.size() && next <= to + reach; next = firstHighByte(text, next + 1))
            to = std::min(text.size(), next + 1 + reach);
        appendFoldedEither(folded, text.substr(from, to - from));
        folded += '\n';
        high = next;
    }
    return word_->find(folded, 0) != std::string::npos;
}

SongMatcher::SongMatcher(const Catalogue &catalogue, const SearchQuery &query)
    : catalogue_(catalogue)
    , all_(query.all)
    , accents_(query.accents)
    , tags_(query.tags && catalogue.hasTags())
{
    std::vector<std::string> words = wordsOf(query);
    // A text of blanks alone, in words, is the plain text: it finds the
    // paths that hold it.
    if (words.empty())
        words.push_back(query.text.toUtf8().toStdString());
    for (const std::string &word : words) {
        // A path never holds a line end; an empty text is no search.
        if (word.empty() || word.find_first_of("\r\n") != std::string::npos)
            return;
    }
    for (const std::string &word : words)
        finders_.emplace_back(word);
}

bool SongMatcher::matches(std::size_t song)
{
    if (finders_.empty() || (!all_ && !catalogue_.inStats(song)))
        return false;
    std::string_view path = catalogue_.pathBytes(song);
    if (accents_ && !isAscii(path)) {
        folded_.clear();
        appendFolded(folded_, path);
        path = folded_;
    }
    std::string_view tagLine = tags_ ? catalogue_.tagLine(song) : std::string_view();
    if (accents_ && !isAscii(tagLine)) {
        foldedTags_.clear();
        appendFolded(foldedTags_, tagLine);
        tagLine = foldedTags_;
    }
    return std::all_of(finders_.begin(), finders_.end(), [&](const FoldedFinder &finder) {
        return finder.find(path, 0) != std::string::npos || inTagTexts(finder, tagLine);
    });
}

std::vector<std::uint32_t> searchSongs(const Catalogue &catalogue, const SearchQuery &query)
{
    if (!query.words && !query.accents && !(query.tags && catalogue.hasTags()))
        return catalogue.search(query.text, query.all);
    if (!query.words && !query.accents)
        return pathsOrTags(catalogue, query);
    return searchSongs(catalogue, query, 0, catalogue.allCount());
}

std::vector<std::uint32_t> searchSongs(const Catalogue &catalogue, const SearchQuery &query, std::size_t first,
                                       std::size_t end)
{
    if (!query.words && !query.accents && !(query.tags && catalogue.hasTags()))
        return catalogue.search(query.text, query.all, first, end);
    std::vector<std::uint32_t> found;
    SongMatcher matcher(catalogue, query);
    const std::optional<std::vector<std::uint32_t>> hits = plainHitsOfLongestWord(catalogue, query, first, end);
    if (!hits) {
        for (std::size_t song = first; song < end; ++song) {
            if (matcher.matches(song))
                found.push_back(std::uint32_t(song));
        }
        return found;
    }
    // Only the plain search's songs and those beyond ASCII may hold the word.
    const std::vector<std::uint32_t> beyond = catalogue.songsBeyondAscii(first, end);
    std::vector<std::uint32_t> candidates;
    candidates.reserve(hits->size() + beyond.size());
    std::set_union(hits->begin(), hits->end(), beyond.begin(), beyond.end(), std::back_inserter(candidates));
    std::copy_if(candidates.begin(), candidates.end(), std::back_inserter(found),
                 [&matcher](std::uint32_t song) { return matcher.matches(song); });
    return found;
}
