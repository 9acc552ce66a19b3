#pragma once

#include "catalogue/Catalogue.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

class Archive;
class PathMapping;

// The songs whose key (the path's folder and file name, its last two
// components, A to Z folded; a song with no folder: its file name alone; a
// drive such as "C:" is no folder) occurs more than once. A path with no file
// name (empty, or ending in a separator) has no key, nor a line that is no
// song (listfile::isSong). Both "\" and "/" part
// components and compare alike.
struct DuplicateGroups {
    // The songs of every group, group after group; each group's songs in
    // catalogue order, the groups in the order of their first songs.
    std::vector<std::uint32_t> songs;
    // Where each group begins in `songs`, and one more entry: songs.size().
    std::vector<std::uint32_t> starts{0};

    std::size_t groupCount() const { return starts.size() - 1; }
    std::size_t groupOf(std::size_t row) const;
};

// The groups with their songs at hand: what the duplicates window shows and
// `verlindo-cli duplicates` prints, holding the songs of the groups alone.
struct FoundDuplicates {
    DuplicateGroups groups; // the songs numbered as in the whole catalogue
    // Row N is the song groups.songs[N], with its collection's kind and title.
    Catalogue rows;
};

// The key of a path as it spells it (no folding): the tail of the path.
std::string_view duplicateKey(std::string_view path);

// Every group of the songs that count in the statistics, or of every song
// when `all`.
DuplicateGroups findDuplicates(const Catalogue &catalogue, bool all);
// The same, with the groups' songs.
FoundDuplicates duplicatesOf(const Catalogue &catalogue, bool all);

// The same groups as findDuplicates over the archive's whole catalogue, read
// without making it (streamArchive, one core per worker): a first round
// keeps a 48-bit hash of each song's key, a second one, under the same hold,
// takes the songs whose hash occurs more than once (and only the list files
// that hold them), and those are grouped by their keys themselves. Ten
// million songs take some 100 MB besides the groups' songs. Reads again when
// a writer of another machine went through it.
FoundDuplicates streamDuplicates(Archive &archive, const PathMapping &mapping, bool all);
