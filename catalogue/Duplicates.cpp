#include "catalogue/Duplicates.h"

#include "store/ArchiveErrors.h"
#include "store/ListFile.h"

#include "catalogue/ArchiveStream.h"
#include "catalogue/FoldedHash.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <thread>
#include <utility>

namespace {

bool isSeparator(char c)
{
    return c == '\\' || c == '/';
}

bool isDrive(std::string_view component)
{
    return component.size() == 2 && component[1] == ':';
}

} // namespace

std::size_t DuplicateGroups::groupOf(std::size_t row) const
{
    return std::size_t(std::upper_bound(starts.begin(), starts.end(), std::uint32_t(row)) - starts.begin()) - 1;
}

namespace {

// The bytes of a word that equal `byte`, as 0x80 in each.
std::uint64_t bytesEqual(std::uint64_t word, unsigned char byte)
{
    constexpr std::uint64_t low7 = 0x7f7f7f7f7f7f7f7fu;
    const std::uint64_t x = word ^ (0x0101010101010101u * byte);
    return ~(((x & low7) + low7) | x | low7);
}

// Where the text before `end` has its last separator, plus one; 0 when it has
// none. Eight bytes at a time: a path's last two components are short, but
// there are a million paths.
std::size_t afterLastSeparator(std::string_view path, std::size_t end)
{
    while (end >= 8) {
        std::uint64_t word;
        std::memcpy(&word, path.data() + end - 8, 8);
        const std::uint64_t found = bytesEqual(word, '\\') | bytesEqual(word, '/');
        if (found != 0)
            return end - 8 + std::size_t(63 - __builtin_clzll(found)) / 8 + 1;
        end -= 8;
    }
    while (end > 0 && !isSeparator(path[end - 1]))
        --end;
    return end;
}

} // namespace

std::string_view duplicateKey(std::string_view path)
{
    const std::size_t nameStart = afterLastSeparator(path, path.size());
    if (nameStart == path.size())
        return std::string_view();
    if (nameStart == 0)
        return path;
    const std::size_t folderStart = afterLastSeparator(path, nameStart - 1);
    const std::string_view folder = path.substr(folderStart, nameStart - 1 - folderStart);
    // "C:\a.mp3" and "\a.mp3" are the file name alone, as a disc's root file.
    if (folder.empty() || isDrive(folder))
        return path.substr(nameStart);
    return path.substr(folderStart);
}

namespace {

// A song's key hash: 48 bits of the folded hash of its key, as its top 32
// bits (`high`, never kNoKey, which stands for a song with no key) and the
// 16 below (`low`). Among ten million songs 32 bits alone would give some
// ten thousand songs a hash another key has too, and every list file would
// be read again for them; 40 bits give a few dozen, still a list file in
// six; 48 bits, most often none.
struct KeyHash {
    std::uint32_t high;
    std::uint16_t low;
};
constexpr std::uint32_t kNoKey = 0;

KeyHash keyHashOf(std::string_view key)
{
    if (key.empty())
        return KeyHash{kNoKey, 0};
    const std::uint64_t hash = folded::hash(key, folded::Slashes::Alike);
    return KeyHash{std::uint32_t(hash >> 32) | 1u, std::uint16_t(hash >> 16)};
}

// Every song's key hash in catalogue order, and its top 40 bits put into 256
// buckets by their top eight bits, each keeping the 32 bits below, as they
// come: the songs' hashes are then looked at once more, not thrice, once
// they no longer fit in the processor's cache.
struct KeyHashes {
    static constexpr std::size_t kBuckets = 256;

    RawBuffer<std::uint32_t> high;
    RawBuffer<std::uint16_t> low;
    std::array<std::vector<std::uint32_t>, kBuckets> buckets;

    std::size_t size() const { return high.size(); }
    // The top 40 bits, and all 48, as one number.
    std::uint64_t top(std::size_t song) const { return std::uint64_t(high[song]) << 8 | low[song] >> 8; }
    std::uint64_t at(std::size_t song) const { return std::uint64_t(high[song]) << 16 | low[song]; }
    void push(KeyHash hash)
    {
        high.push(hash.high);
        low.push(hash.low);
        putInBucket(size() - 1);
    }
    void putInBucket(std::size_t song)
    {
        if (high[song] != kNoKey)
            buckets[high[song] >> 24].push_back(std::uint32_t(top(song)));
    }
};

// The key a song is grouped by; empty when it has none or is left out.
std::string_view keyOf(const Catalogue &songs, std::size_t song, bool all)
{
    const std::string_view path = songs.pathBytes(song);
    return (all || songs.inStats(song)) && listfile::isSong(path) ? duplicateKey(path) : std::string_view();
}

KeyHashes hashKeys(const Catalogue &songs, bool all)
{
    const std::size_t count = songs.allCount();
    KeyHashes hashes;
    hashes.high.reserveMore(count);
    hashes.low.reserveMore(count);
    folded::inParts(count, 65536, [&](std::size_t from, std::size_t to) {
        for (std::size_t song = from; song < to; ++song) {
            const KeyHash hash = keyHashOf(keyOf(songs, song, all));
            hashes.high.data()[song] = hash.high;
            hashes.low.data()[song] = hash.low;
        }
    });
    hashes.high.setSize(count);
    hashes.low.setSize(count);
    for (std::size_t song = 0; song < count; ++song)
        hashes.putInBucket(song);
    return hashes;
}

// The same for a list file's songs, straight from its bytes, each line as
// the catalogue keeps it (Catalogue::appendListFile), so that nothing is
// copied but the few lines beyond ASCII; `counted`: whether its songs are
// looked at. Each song's hash as two numbers, its high and low bits.
void hashListFile(std::string_view bytes, bool counted, std::vector<std::uint32_t> &into)
{
    std::string utf8;
    textcodec::forEachLineMarked(bytes.data(), bytes.size(), [&](const char *line, std::size_t size, bool ascii) {
        std::string_view path(line, size);
        if (!ascii) {
            utf8.resize(3 * size);
            const char *end = textcodec::writeLineAsUtf8(utf8.data(), line, size);
            path = std::string_view(utf8.data(), std::size_t(end - utf8.data()));
        }
        const KeyHash hash = keyHashOf(counted && listfile::isSong(path) ? duplicateKey(path) : std::string_view());
        into.push_back(hash.high);
        into.push_back(hash.low);
    });
}

// Sorts a bucket's numbers, 11 bits at a time through `scratch` (a bucket
// of 40,000 sorts in the processor's cache that way, in three passes), or
// with std::sort when few.
void sortBucket(std::vector<std::uint32_t> &bucket, std::vector<std::uint32_t> &scratch)
{
    if (bucket.size() < 256) {
        std::sort(bucket.begin(), bucket.end());
        return;
    }
    scratch.resize(bucket.size());
    std::array<std::uint32_t, 2048> next;
    for (const int shift : {0, 11, 22}) {
        next.fill(0);
        for (const std::uint32_t bits : bucket)
            ++next[(bits >> shift) & 2047];
        std::exclusive_scan(next.begin(), next.end(), next.begin(), 0u);
        for (const std::uint32_t bits : bucket)
            scratch[next[(bits >> shift) & 2047]++] = bits;
        bucket.swap(scratch);
    }
}

// Those of `songs` (in order) whose whole hash another of them has too.
std::vector<std::uint32_t> withRepeatedHashes(const KeyHashes &hashes, std::vector<std::uint32_t> songs)
{
    std::vector<std::uint64_t> sorted;
    sorted.reserve(songs.size());
    for (const std::uint32_t song : songs)
        sorted.push_back(hashes.at(song));
    std::sort(sorted.begin(), sorted.end());
    auto repeats = [&](std::uint64_t hash) {
        const auto [first, last] = std::equal_range(sorted.begin(), sorted.end(), hash);
        return last - first >= 2;
    };
    std::erase_if(songs, [&](std::uint32_t song) { return !repeats(hashes.at(song)); });
    return songs;
}

// The songs whose key hash another song has too, in order. Each bucket is
// sorted and keeps one of every top 40 bits that repeat, each song's are
// looked up among those, through a bit per 2^20 of them that says whether
// any repeats (both shared out over the cores, each core taking a run of
// buckets, or of songs), and the few songs found keep those whose whole 48
// bits repeat.
std::vector<std::uint32_t> songsSharingAHash(KeyHashes &hashes)
{
    std::array<std::vector<std::uint64_t>, KeyHashes::kBuckets> repeats;
    folded::inParts(KeyHashes::kBuckets, 2, [&](std::size_t from, std::size_t to) {
        std::vector<std::uint32_t> scratch;
        for (std::size_t b = from; b < to; ++b) {
            std::vector<std::uint32_t> &bucket = hashes.buckets[b];
            sortBucket(bucket, scratch);
            for (auto at = bucket.begin(); at != bucket.end();) {
                const auto other = std::find_if(at + 1, bucket.end(), [at](std::uint32_t bits) { return bits != *at; });
                if (other - at >= 2)
                    repeats[b].push_back(std::uint64_t(b) << 32 | *at);
                at = other;
            }
            bucket = std::vector<std::uint32_t>();
        }
    });
    std::vector<std::uint64_t> repeated; // the top 40 bits, in order
    for (const std::vector<std::uint64_t> &bucket : repeats)
        repeated.insert(repeated.end(), bucket.begin(), bucket.end());
    constexpr int kFilterShift = 20;
    std::vector<std::uint64_t> filter((std::size_t(1) << (40 - kFilterShift)) / 64, 0);
    for (const std::uint64_t hash : repeated)
        filter[hash >> kFilterShift >> 6] |= std::uint64_t(1) << (hash >> kFilterShift & 63);

    const std::size_t count = hashes.size();
    const std::size_t runs = count < 65536 ? 1 : std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
    std::vector<std::vector<std::uint32_t>> shared(runs);
    folded::inParts(runs, 1, [&](std::size_t first, std::size_t last) {
        for (std::size_t run = first; run < last; ++run) {
            for (std::size_t song = count * run / runs; song < count * (run + 1) / runs; ++song) {
                const std::uint64_t hash = hashes.top(song);
                if ((filter[hash >> kFilterShift >> 6] >> (hash >> kFilterShift & 63) & 1) != 0
                    && hashes.high[song] != kNoKey && std::binary_search(repeated.begin(), repeated.end(), hash))
                    shared[run].push_back(std::uint32_t(song));
            }
        }
    });
    for (std::size_t run = 1; run < runs; ++run)
        shared[0].insert(shared[0].end(), shared[run].begin(), shared[run].end());
    return withRepeatedHashes(hashes, std::move(shared[0]));
}

// The songs of `songs` that may share a key (`candidates`, in order, each
// with a key) grouped by their keys: the songs with one hash, split by the
// keys themselves when two keys share it. Songs stay in catalogue order, the
// groups in the order of their first songs.
DuplicateGroups groupByKey(const Catalogue &songs, const std::vector<std::uint32_t> &candidates)
{
    auto keyAt = [&](std::uint32_t place) { return duplicateKey(songs.pathBytes(candidates[place])); };
    // The hash beside each candidate's place among them.
    std::vector<std::uint64_t> sorted(candidates.size());
    for (std::size_t place = 0; place < candidates.size(); ++place)
        sorted[place] = std::uint64_t(keyHashOf(keyAt(std::uint32_t(place))).high) << 32 | place;
    std::sort(sorted.begin(), sorted.end());
    auto hashOf = [](std::uint64_t entry) { return std::uint32_t(entry >> 32); };

    struct Group {
        std::uint32_t first; // its first candidate
        std::uint32_t start; // in `members`
        std::uint32_t size;
    };
    std::vector<Group> found;
    std::vector<std::uint32_t> members;
    std::vector<std::uint32_t> run, rest;
    for (std::size_t i = 0; i < sorted.size();) {
        std::size_t end = i + 1;
        while (end < sorted.size() && hashOf(sorted[end]) == hashOf(sorted[i]))
            ++end;
        run.clear();
        for (std::size_t k = i; k < end && end - i >= 2; ++k)
            run.push_back(std::uint32_t(sorted[k]));
        i = end;
        while (run.size() >= 2) {
            const std::string_view key = keyAt(run.front());
            const auto start = std::uint32_t(members.size());
            rest.clear();
            for (const std::uint32_t place : run)
                (folded::equal(key, keyAt(place), folded::Slashes::Alike) ? members : rest).push_back(place);
            const auto size = std::uint32_t(members.size() - start);
            if (size >= 2)
                found.push_back({run.front(), start, size});
            else
                members.resize(start);
            run.swap(rest);
        }
    }
    std::sort(found.begin(), found.end(), [](const Group &a, const Group &b) { return a.first < b.first; });

    DuplicateGroups groups;
    groups.songs.reserve(members.size());
    groups.starts.reserve(found.size() + 1);
    for (const Group &group : found) {
        for (std::uint32_t at = group.start; at < group.start + group.size; ++at)
            groups.songs.push_back(candidates[members[at]]);
        groups.starts.push_back(std::uint32_t(groups.songs.size()));
    }
    return groups;
}

// The songs of `from` numbered in `songs`, appended to `into` in that order,
// each run of songs of one collection in a copy of that collection.
void appendSongsOf(const Catalogue &from, const std::uint32_t *songs, std::size_t count, Catalogue &into)
{
    std::size_t collection = from.collectionCount(); // none yet
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t song = songs[i];
        if (from.collectionOf(song) != collection) {
            collection = from.collectionOf(song);
            into.beginCollection(from.kind(song), from.title(song), from.inStats(song), from.number(song));
        }
        const std::string_view path = from.pathBytes(song);
        into.appendSong(path.data(), path.size());
    }
}

// One reading of the archive for streamDuplicates, in two rounds.
FoundDuplicates streamOnce(Archive &archive, const PathMapping &mapping, bool all)
{
    bool second = false;
    KeyHashes hashes;                      // first round: each song's
    std::vector<std::size_t> partStarts;   // each part's first song, then the count of songs
    std::vector<std::uint32_t> candidates; // the songs whose hash another song has too
    std::vector<char> wanted;              // second round: the parts that hold some of them
    Catalogue found;                       // the candidates, in order, with their collections
    std::vector<std::uint32_t> inPart;

    StreamOptions options;
    options.look = [all, &second](std::string_view listBytes, bool inStats, std::vector<std::uint32_t> &taken) {
        if (!second)
            hashListFile(listBytes, all || inStats, taken);
        return !second;
    };
    options.wanted = [&second, &wanted](std::size_t part) { return !second || wanted[part] != 0; };
    options.again = [&] {
        if (second)
            return false;
        second = true;
        partStarts.push_back(hashes.size());
        candidates = songsSharingAHash(hashes);
        hashes = KeyHashes();
        wanted.assign(partStarts.size() - 1, 0);
        std::size_t part = 0;
        for (const std::uint32_t song : candidates) {
            while (partStarts[part + 1] <= song)
                ++part;
            wanted[part] = 1;
        }
        return !candidates.empty();
    };
    streamArchive(archive, mapping, options, [&](const StreamedPart &part) {
        if (!second) {
            partStarts.push_back(hashes.size());
            for (std::size_t i = 0; i + 1 < part.selected.size(); i += 2)
                hashes.push(KeyHash{part.selected[i], std::uint16_t(part.selected[i + 1])});
            return;
        }
        const std::size_t first = partStarts[part.number];
        const auto from = std::lower_bound(candidates.begin(), candidates.end(), first);
        const auto to = std::lower_bound(from, candidates.end(), partStarts[part.number + 1]);
        inPart.clear();
        for (auto song = from; song != to; ++song)
            inPart.push_back(std::uint32_t(*song - first));
        appendSongsOf(part.songs, inPart.data(), inPart.size(), found);
    });

    std::vector<std::uint32_t> places(found.allCount());
    std::iota(places.begin(), places.end(), 0u);
    const DuplicateGroups local = groupByKey(found, places);
    FoundDuplicates result;
    appendSongsOf(found, local.songs.data(), local.songs.size(), result.rows);
    result.groups.starts = local.starts;
    result.groups.songs.reserve(local.songs.size());
    for (const std::uint32_t place : local.songs)
        result.groups.songs.push_back(candidates[place]);
    return result;
}

} // namespace

DuplicateGroups findDuplicates(const Catalogue &catalogue, bool all)
{
    KeyHashes hashes = hashKeys(catalogue, all);
    return groupByKey(catalogue, songsSharingAHash(hashes));
}

FoundDuplicates duplicatesOf(const Catalogue &catalogue, bool all)
{
    FoundDuplicates found;
    found.groups = findDuplicates(catalogue, all);
    appendSongsOf(catalogue, found.groups.songs.data(), found.groups.songs.size(), found.rows);
    return found;
}

FoundDuplicates streamDuplicates(Archive &archive, const PathMapping &mapping, bool all)
{
    constexpr int kAttempts = 5;
    for (int attempt = 1;; ++attempt) {
        try {
            return streamOnce(archive, mapping, all);
        } catch (const ArchiveChangedMeanwhile &) {
            if (attempt == kAttempts)
                throw;
        }
    }
}
