#pragma once

#include <QString>

#include <cstdint>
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

// The songs that match, in catalogue order.
std::vector<std::uint32_t> searchSongs(const Catalogue &catalogue, const SearchQuery &query);
