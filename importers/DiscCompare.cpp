/*
 * Finds which CD collections hold the songs of a disc, by path. compareDisc ranks the CDs that
 * share songs with one disc, while sameDiscs looks for exact matches for many discs in one read of
 * the archive. Both load the archive into CdCollections and put a disc's paths into the DiscPaths
 * hash table. sameDiscs first narrows the CDs by a key of their path hashes and then confirms with
 * holdsExactly. Disc paths are taken as given, while archive paths must pass isSong, so callers
 * should pass songs only.
 */
#include "importers/DiscCompare.h"

#include "catalogue/ArchiveLoad.h"
#include "catalogue/Catalogue.h"
#include "catalogue/FoldedHash.h"
#include "store/Archive.h"
#include "store/ListFile.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace importers {

namespace {

// Ranks by songs in common, then by fewest differences, then by lowest number, so the order is the
// same at each run. For a disc of 12 songs, two CDs that share 10 both leave onlyDisc at 2; with
// onlyCollection 1 and 4 the sums are 3 and 6, and the first wins.
bool better(const DiscMatch &a, const DiscMatch &b)
{
    if (a.both != b.both)
        return a.both > b.both;
    const std::size_t aDiff = a.onlyDisc + a.onlyCollection;
    const std::size_t bDiff = b.onlyDisc + b.onlyCollection;
    if (aDiff != bDiff)
        return aDiff < bDiff;
    return a.number < b.number;
}

} // namespace

// The pointer leads into matches, so it holds only while that vector is alive and unchanged.
const DiscMatch *DiscComparison::sameAs() const
{
    const auto same = std::find_if(matches.begin(), matches.end(), [](const DiscMatch &m) { return m.same(); });
    return same == matches.end() ? nullptr : &*same;
}

QString DiscComparison::verdict() const
{
    if (discSongs == 0)
        return QStringLiteral("Nel disco non ci sono canzoni.");
    if (const DiscMatch *same = sameAs())
        return QStringLiteral("Il disco è già nell'archivio come CD %1 (\"%2\").").arg(same->number).arg(same->title);
    if (!matches.empty()) {
        // The first match is the best one because compareWith sorts them with better.
        const DiscMatch &best = matches.front();
        return QStringLiteral("Il disco somiglia al CD %1 (\"%2\"): %3 canzoni su %4 in comune.")
            .arg(best.number)
            .arg(best.title)
            .arg(best.both)
            .arg(discSongs);
    }
    return QStringLiteral("Il disco non è nell'archivio.");
}

namespace {

// Hashing and comparing must use the same mode, or paths that count as equal could land on
// different hashes and be missed.
constexpr folded::Slashes kSlashes = folded::Slashes::Apart;

// The disc's different paths (A to Z folded), found by hash.
class DiscPaths {
public:
    explicit DiscPaths(const QStringList &paths)
    {
        std::size_t size = 16;
        // The size stays a power of two, so that probe can mask instead of divide, and at least
        // twice the number of paths, so that an empty slot always ends a probe. 20 paths need 40,
        // so 16 grows to 64.
        while (size < 2 * std::size_t(paths.size()))
            size *= 2;
        slots_.assign(size, 0);
        for (const QString &path : paths) {
            QByteArray utf8 = path.toUtf8();
            const std::string_view text(utf8.constData(), std::size_t(utf8.size()));
            const std::uint64_t hash = folded::hash(text, kSlashes);
            // The text is a view of utf8's bytes, so the probe has to come before the move below.
            // A repeated path finds its slot taken and is not added, which makes size() count
            // different paths.
            std::uint32_t &slot = slots_[probe(text, hash)];
            if (slot == 0) {
                paths_.push_back(std::move(utf8));
                hashes_.push_back(hash);
                slot = std::uint32_t(paths_.size());
            }
        }
    }

    std::size_t size() const { return paths_.size(); }
    const std::vector<std::uint64_t> &hashes() const { return hashes_; }

    // The path's number, from 1, or 0 when the disc does not hold it.
    std::uint32_t find(std::string_view text) const { return slots_[probe(text, folded::hash(text, kSlashes))]; }

private:
    // The slot that holds the text, or the empty one where it would go.
    std::size_t probe(std::string_view text, std::uint64_t hash) const
    {
        const std::size_t mask = slots_.size() - 1;
        // Steps to the next slot on a collision and wraps at the end: with 64 slots the mask is
        // 63, and 0 follows 63.
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            const std::uint32_t slot = slots_[at];
            if (slot == 0)
                return at;
            const QByteArray &path = paths_[slot - 1];
            if (hashes_[slot - 1] == hash
                && folded::equal(text, std::string_view(path.constData(), std::size_t(path.size())), kSlashes))
                return at;
        }
    }

    // paths_ and hashes_ run in parallel; slots_ holds an index into them plus 1, with 0 for an
    // empty slot.
    std::vector<QByteArray> paths_;
    std::vector<std::uint64_t> hashes_;
    std::vector<std::uint32_t> slots_;
};

// The different texts among `songs`, sorted by hash: equal neighbours by hash
// are compared as texts.
std::size_t countDifferent(std::vector<std::pair<std::uint64_t, std::string_view>> &songs)
{
    std::sort(songs.begin(), songs.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    std::size_t different = 0;
    for (std::size_t i = 0; i < songs.size(); ++i) {
        bool seen = false;
        // Looks back through the neighbours of equal hash until one has the same text, so the
        // first copy counts and later ones do not. Different texts that share a hash are still
        // counted apart.
        for (std::size_t k = i; k > 0 && songs[k - 1].first == songs[i].first && !seen; --k)
            seen = folded::equal(songs[k - 1].second, songs[i].second, kSlashes);
        different += !seen;
    }
    return different;
}

} // namespace

namespace {

// The CD collections of the archive, read at one moment.
struct CdCollections {
    Catalogue cds;
    ArchiveSettings settings;
    std::vector<std::size_t> starts; // where each CD's songs begin, and the end

    explicit CdCollections(const Archive &archive)
    {
        readArchive(archive, [&] {
            // Clearing first keeps a repeated run of this function from adding to an earlier one's
            // collections.
            cds.clear();
            readArchiveSettings(archive, settings);
            loadCollections(archive, settings, CollectionKind::Cd, cds);
        });
        // The extra last entry is the end of the last CD, so starts[c + 1] is valid for each c.
        // Two CDs beginning at 0 and 12 with 20 songs in all give 0, 12, 20.
        starts.assign(cds.collectionCount() + 1, cds.allCount());
        for (std::size_t c = 0; c < cds.collectionCount(); ++c)
            starts[c] = cds.firstSongOf(c);
    }
};

DiscComparison compareWith(const CdCollections &read, const QStringList &discPaths)
{
    DiscComparison result;
    const DiscPaths disc(discPaths);
    result.discSongs = disc.size();
    if (disc.size() == 0)
        return result;
    const Catalogue &cds = read.cds;
    const std::vector<std::size_t> &starts = read.starts;

    std::vector<DiscMatch> all(cds.collectionCount());
    // Each part writes its own elements of all and has its own work vectors, so the parts share
    // nothing they change.
    folded::inParts(all.size(), 64, [&](std::size_t from, std::size_t to) {
        // The last CD that found each disc path: a path a CD lists twice counts once.
        std::vector<std::uint32_t> seenBy(disc.size() + 1, 0);
        std::vector<std::pair<std::uint64_t, std::string_view>> notOnDisc;
        for (std::size_t c = from; c < to; ++c) {
            DiscMatch &match = all[c];
            notOnDisc.clear();
            for (std::size_t song = starts[c]; song < starts[c + 1]; ++song) {
                const std::string_view path = cds.pathBytes(song);
                if (!listfile::isSong(path))
                    continue;
                const std::uint32_t found = disc.find(path);
                if (found == 0)
                    notOnDisc.emplace_back(folded::hash(path, kSlashes), path);
                else if (seenBy[found] != c + 1) {
                    // Marking with c + 1 keeps 0 for "not seen" and spares clearing the vector
                    // between CDs.
                    seenBy[found] = std::uint32_t(c + 1);
                    ++match.both;
                }
            }
            // With nothing in common the entry keeps both at 0 and is dropped below, without the
            // cost of sorting its paths.
            if (match.both == 0)
                continue;
            match.number = int(c) + 1;
            match.title = read.settings.cdTitles[qsizetype(c)];
            // With 12 disc songs, 10 in common, and three other CD entries of which two are the
            // same path, onlyDisc is 2 and onlyCollection is 2.
            match.onlyDisc = disc.size() - match.both;
            match.onlyCollection = countDifferent(notOnDisc);
        }
    });
    for (DiscMatch &match : all) {
        if (match.both > 0)
            result.matches.push_back(std::move(match));
    }
    std::sort(result.matches.begin(), result.matches.end(), better);
    return result;
}

} // namespace

DiscComparison compareDisc(const Archive &archive, const QStringList &discPaths)
{
    // Without paths the archive is not even read.
    if (discPaths.isEmpty())
        return {};
    return compareWith(CdCollections(archive), discPaths);
}

namespace {

// What a set of different paths comes to: the number of its paths and one
// hash of all their hashes, sorted. Two sets of the same songs have the
// same; two that differ almost never do, and the one that seems alike is
// compared path by path.
struct PathSetKey {
    std::uint64_t fingerprint = 0;
    std::size_t count = 0;
    bool operator==(const PathSetKey &other) const = default;
};

PathSetKey keyOf(std::vector<std::uint64_t> hashes)
{
    // Each mixing step depends on the one before, so sorting is what makes the key independent of
    // the songs' order. Hashes 7, 3, 7 become 3, 7 with a count of 2. The vector is taken by value
    // because it is changed here.
    std::sort(hashes.begin(), hashes.end());
    hashes.erase(std::unique(hashes.begin(), hashes.end()), hashes.end());
    PathSetKey key;
    key.count = hashes.size();
    key.fingerprint = 0xcbf29ce484222325ULL;
    for (const std::uint64_t hash : hashes)
        key.fingerprint = (key.fingerprint ^ hash) * 0x100000001b3ULL + (hash >> 29);
    return key;
}

// Whether CD collection `c` holds exactly the disc's songs, paths A to Z folded.
bool holdsExactly(const CdCollections &read, std::size_t c, const DiscPaths &disc)
{
    std::vector<char> seen(disc.size() + 1, 0);
    std::size_t both = 0;
    for (std::size_t song = read.starts[c]; song < read.starts[c + 1]; ++song) {
        const std::string_view path = read.cds.pathBytes(song);
        if (!listfile::isSong(path))
            continue;
        const std::uint32_t found = disc.find(path);
        if (found == 0)
            return false;
        // A path the CD lists twice adds to both once, so the final test asks whether each disc
        // path was found.
        both += !seen[found];
        seen[found] = 1;
    }
    return both == disc.size();
}

} // namespace

std::vector<int> sameDiscs(const Archive &archive, std::size_t discs,
                           const std::function<QStringList(std::size_t)> &disc, QStringList *cdTitles)
{
    const CdCollections read(archive);
    // Set before the early return, so the caller gets the titles even when there are no CDs to
    // compare.
    if (cdTitles)
        *cdTitles = read.settings.cdTitles;
    std::vector<int> same(discs, 0);
    const std::size_t collections = read.cds.collectionCount();
    if (collections == 0)
        return same;
    // Each CD collection by the key of its songs: the archive is gone
    // through once, whatever the number of discs.
    std::vector<std::pair<std::uint64_t, std::size_t>> byKey; // fingerprint, collection
    std::vector<PathSetKey> keys(collections);
    folded::inParts(collections, 64, [&](std::size_t from, std::size_t to) {
        std::vector<std::uint64_t> hashes;
        for (std::size_t c = from; c < to; ++c) {
            hashes.clear();
            for (std::size_t song = read.starts[c]; song < read.starts[c + 1]; ++song) {
                const std::string_view path = read.cds.pathBytes(song);
                if (listfile::isSong(path))
                    hashes.push_back(folded::hash(path, kSlashes));
            }
            keys[c] = keyOf(hashes);
        }
    });
    for (std::size_t c = 0; c < collections; ++c) {
        // CDs without songs stay out, so they cannot match anything.
        if (keys[c].count > 0)
            byKey.emplace_back(keys[c].fingerprint, c);
    }
    // Equal fingerprints are ordered by collection, so the lowest CD number is tried first.
    std::sort(byKey.begin(), byKey.end());
    for (std::size_t i = 0; i < discs; ++i) {
        const DiscPaths paths(disc(i));
        const PathSetKey key = keyOf(paths.hashes());
        if (key.count == 0)
            continue;
        // Index 0 makes this the smallest pair with the fingerprint. Among (5,2), (5,7), (9,0), a
        // search for 5 starts at (5,2), which is CD 3.
        auto at = std::lower_bound(byKey.begin(), byKey.end(), std::make_pair(key.fingerprint, std::size_t(0)));
        for (; at != byKey.end() && at->first == key.fingerprint; ++at) {
            // The fingerprint alone proves nothing: the counts must agree and then the paths
            // themselves. If they do not, the next CD with the same fingerprint is tried.
            if (keys[at->second] == key && holdsExactly(read, at->second, paths)) {
                same[i] = int(at->second) + 1;
                break;
            }
        }
    }
    return same;
}

QString alreadyImportedQuestion(const DiscMatch &match)
{
    return QStringLiteral("Questo disco è già nell'archivio come CD %1 (\"%2\"). Vuoi importarlo di nuovo?")
        .arg(match.number)
        .arg(match.title);
}

} // namespace importers
