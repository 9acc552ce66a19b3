#include "catalogue/Duplicates.h"

#include "store/ListFile.h"

#include "catalogue/Catalogue.h"
#include "catalogue/FoldedHash.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>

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

struct SortedKeys {
    std::unique_ptr<std::uint64_t[]> entries;
    std::size_t size = 0;
};

SortedKeys sortedByKey(const Catalogue &catalogue, bool all)
{
    constexpr std::uint32_t kNoKey = 0;
    const std::size_t count = catalogue.allCount();
    // Written whole below: no pass to clear it first.
    const std::unique_ptr<std::uint32_t[]> hashes = std::make_unique_for_overwrite<std::uint32_t[]>(count);
    std::atomic<std::size_t> keyed{0};
    folded::inParts(count, 65536, [&](std::size_t from, std::size_t to) {
        std::size_t here = 0;
        for (std::size_t song = from; song < to; ++song) {
            const std::string_view path = catalogue.pathBytes(song);
            const std::string_view key = (all || catalogue.inStats(song)) && listfile::isSong(path)
                ? duplicateKey(path)
                : std::string_view();
            hashes[song] = key.empty()
                ? kNoKey
                : std::uint32_t(folded::hash(key, folded::Slashes::Alike) >> 32) | 1u; // never kNoKey
            here += !key.empty();
        }
        keyed += here;
    });
    int bits = 0;
    while (bits < 16 && (keyed >> bits) > 512)
        ++bits;
    const int shift = 32 - bits;
    auto bucketOf = [&](std::uint32_t hash) { return bits == 0 ? std::size_t(0) : std::size_t(hash >> shift); };
    std::vector<std::size_t> starts((std::size_t(1) << bits) + 1, 0);
    for (std::size_t song = 0; song < count; ++song) {
        if (hashes[song] != kNoKey)
            ++starts[bucketOf(hashes[song]) + 1];
    }
    for (std::size_t b = 1; b < starts.size(); ++b)
        starts[b] += starts[b - 1];
    SortedKeys result{std::make_unique_for_overwrite<std::uint64_t[]>(keyed), keyed};
    std::uint64_t *sorted = result.entries.get();
    std::vector<std::size_t> next(starts.begin(), starts.end() - 1);
    for (std::size_t song = 0; song < count; ++song) {
        if (hashes[song] != kNoKey)
            sorted[next[bucketOf(hashes[song])]++] = std::uint64_t(hashes[song]) << 32 | song;
    }
    folded::inParts(starts.size() - 1, 64, [&](std::size_t from, std::size_t to) {
        for (std::size_t b = from; b < to; ++b)
            std::sort(sorted + starts[b], sorted + starts[b + 1]);
    });
    return result;
}

} // namespace

DuplicateGroups findDuplicates(const Catalogue &catalogue, bool all)
{
    const SortedKeys keys = sortedByKey(catalogue, all);
    const std::uint64_t *sorted = keys.entries.get();
    auto hashOf = [](std::uint64_t entry) { return std::uint32_t(entry >> 32); };
    auto keyOf = [&](std::uint32_t song) { return duplicateKey(catalogue.pathBytes(song)); };

    // Each run of one hash holds one group, unless two keys share a hash:
    // then it is split by the keys themselves. Songs stay in catalogue order.
    struct Group {
        std::uint32_t first; // its first song
        std::uint32_t start; // in `members`
        std::uint32_t size;
    };
    std::vector<Group> found;
    std::vector<std::uint32_t> members;
    std::vector<std::uint32_t> run, rest;
    for (std::size_t i = 0; i < keys.size;) {
        std::size_t end = i + 1;
        while (end < keys.size && hashOf(sorted[end]) == hashOf(sorted[i]))
            ++end;
        run.clear();
        for (std::size_t k = i; k < end && end - i >= 2; ++k)
            run.push_back(std::uint32_t(sorted[k]));
        i = end;
        while (run.size() >= 2) {
            const std::string_view key = keyOf(run.front());
            const auto start = std::uint32_t(members.size());
            rest.clear();
            for (const std::uint32_t song : run)
                (folded::equal(key, keyOf(song), folded::Slashes::Alike) ? members : rest).push_back(song);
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
        groups.songs.insert(groups.songs.end(), members.begin() + group.start,
                            members.begin() + group.start + group.size);
        groups.starts.push_back(std::uint32_t(groups.songs.size()));
    }
    return groups;
}
