#pragma once

#include "catalogue/FoldedSearch.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Catalogue;

// A search as the user asked for it. Without `words` and `accents` it is the
// plain search: the text, as typed, anywhere in the path, A to Z folded.
struct SearchQuery {
    QString text;
    bool all = false;   // every song, not only those that count in the statistics
    bool words = false; // every word of the text (split at blanks), in any order
    bool accents = false; // à á â ä è é ê ë ì í ò ó ô ö ù ú û ü, their capitals, ç and ñ match their plain letter
    bool tags = false; // a song's artist, title, album and genre are searched as well as its path
};

// UTF-8 text with the accented letters above turned into their plain letter,
// in lower case; every other byte unchanged.
std::string foldAccents(std::string_view utf8);

// Whether a list file's bytes may hold a song the query finds, told from the
// bytes as they are, without making them into songs: a search of the paths
// (in words or not) whose longest word is plain ASCII (once its accented
// letters are folded, when they are to be) finds in a song's path exactly
// what it finds in its line of the file, so a file where that word is nowhere
// before the text's end (its first NUL) holds none. With accented letters as
// plain ones, the bytes around each byte beyond ASCII are folded first, as
// either reading of their line (UTF-8, Windows-1252) would fold them; the
// rest, the most of a file, is looked at as it is. A search of the tags may find a
// song in any file.
class ListFileFilter {
public:
    explicit ListFileFilter(const SearchQuery &query);
    bool mayHold(std::string_view listBytes) const;

private:
    bool inFoldedLines(std::string_view text) const;

    bool accents_;
    std::optional<FoldedFinder> word_; // the longest word's; none when any file may hold a song found
};

// Whether one song matches a query, a song at a time: for a search over a
// part of the catalogue, or among the songs an earlier search found. Not to be
// shared between threads (it folds into buffers of its own).
class SongMatcher {
public:
    SongMatcher(const Catalogue &catalogue, const SearchQuery &query);
    bool matches(std::size_t song);

private:
    const Catalogue &catalogue_;
    bool all_;
    bool accents_;
    bool tags_;
    std::vector<FoldedFinder> finders_; // every word's; none when the query finds nothing
    std::string folded_, foldedTags_;
};

// The songs that match, in catalogue order.
std::vector<std::uint32_t> searchSongs(const Catalogue &catalogue, const SearchQuery &query);
// The same among the songs from `first` to before `end`.
std::vector<std::uint32_t> searchSongs(const Catalogue &catalogue, const SearchQuery &query, std::size_t first,
                                       std::size_t end);
