#pragma once

#include "catalogue/ArchiveLoad.h"
#include "catalogue/Catalogue.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

class Archive;
class PathMapping;

// The archive's songs for a caller that looks at each of them once and keeps
// none (the command-line search): the same songs in the same order as
// loadArchive gives, in parts of a few whole collections. Each part is made
// and looked at (`select`) in one of the machine's cores, into memory used
// again from part to part, and given to `each` in the calling thread in
// catalogue order. Ten million songs thus take the memory of a few parts,
// and no page of it is fresh after the first parts.
struct StreamedPart {
    const Catalogue &songs;               // the part's collections and songs, counted from 0
    std::vector<std::uint32_t> &selected; // what `select` gave for them
    std::size_t number = 0;               // the part's place among the parts, counted from 0
    // The songs of list files that `mayHold` ruled out: counted, not made.
    std::size_t skipped = 0;
    std::size_t skippedInStats = 0;
    // All the part's songs, or those that count in the statistics.
    std::size_t count(bool all) const { return songs.count(all) + (all ? skipped : skippedInStats); }
};

struct StreamOptions {
    LoadTags tags = LoadTags::Left;
    // Called in one of the workers with each part: what it takes from the
    // part's songs (the search: the songs it matches; the duplicates: each
    // song's key hash), given to `each` with the part.
    std::function<std::vector<std::uint32_t>(const Catalogue &part)> select;
    // Called in one of the workers with a list file's bytes: false when the
    // file holds no song `select` would pick (it looks at the paths alone),
    // so that its songs are only counted.
    std::function<bool(std::string_view listBytes)> mayHold;
    // Called in the calling thread once the auto-scan folder is scanned
    // (when it is on), before any part is made: the folder's tag check.
    std::function<void()> scanned;
    // Called in the calling thread with the scan, when it is on.
    std::function<void(const FolderScan &scan)> folderScanned;
    // Called in one of the workers with each list file's bytes, and whether
    // its songs count in the statistics, before they are made: true when it
    // took what it wants from the lines itself (added to `taken`, which
    // `each` gets as the part's `selected`), so that they are not made.
    std::function<bool(std::string_view listBytes, bool inStats, std::vector<std::uint32_t> &taken)> look;
    // Called in one of the workers with a part's number: false when the
    // caller needs none of its songs, so that it is neither read nor made
    // and `each` gets it empty.
    std::function<bool(std::size_t part)> wanted;
    // Called in the calling thread once every part is given: true to give
    // them all once more, from the same list files under the same hold, so
    // that a second look (at the songs the first one picked) finds the very
    // songs, numbered alike.
    std::function<bool()> again;
};

// Settings read and the auto-scan folder scanned as loadArchive does, then
// the parts made and given under the lock for the whole stream, so that the
// songs are the archive's at one moment. A list file that cannot be read
// raises FileError "Cannot open file" when its part is reached: the parts
// before it have been given. When a writer of another machine went through
// the stream all the same (a network share whose locks stay on each
// machine), ArchiveChangedMeanwhile is raised once every part is given: a
// caller that held them back can stream again (after every round `again`
// asked for). Gives the settings read.
ArchiveSettings streamArchive(Archive &archive, const PathMapping &mapping, const StreamOptions &options,
                              const std::function<void(const StreamedPart &part)> &each);
