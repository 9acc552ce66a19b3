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
// bytes as they are, without making them into songs: a plain search of the
// paths (in words or not) whose text is plain ASCII finds in a song's path
// exactly what it finds in its line of the file, so a file where a word is
// nowhere before the text's end (its first NUL) holds none. Any other query
// may find a song in any file.
class ListFileFilter {
public:
    explicit ListFileFilter(const SearchQuery &query);
    bool mayHold(std::string_view listBytes) const;

private:
    std::optional<FoldedFinder> word_; // the longest word's; none when any file may hold a song found
};

// The songs that match, in catalogue order.
std::vector<std::uint32_t> searchSongs(const Catalogue &catalogue, const SearchQuery &query);
