#include "catalogue/Duplicates.h"

#include "catalogue/Catalogue.h"

#include <algorithm>

namespace {

bool isSeparator(char c)
{
    return c == '\\' || c == '/';
}

// Case and separator folded, for the hash and the comparison.
char keyByte(char c)
{
    if (c >= 'A' && c <= 'Z')
        return char(c + ('a' - 'A'));
    return c == '/' ? '\\' : c;
}

bool sameKey(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (keyByte(a[i]) != keyByte(b[i]))
            return false;
    }
    return true;
}

std::uint64_t hashKey(std::string_view key)
{
    std::uint64_t h = 0x9e3779b97f4a7c15u ^ key.size();
    for (const char c : key)
        h = (h ^ static_cast<unsigned char>(keyByte(c))) * 0x100000001b3u;
    return h ^ (h >> 29);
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

std::string_view duplicateKey(std::string_view path)
{
    const std::size_t nameStart = [&] {
        std::size_t i = path.size();
        while (i > 0 && !isSeparator(path[i - 1]))
            --i;
        return i;
    }();
    if (nameStart == path.size())
        return std::string_view();
    if (nameStart == 0)
        return path;
    std::size_t folderStart = nameStart - 1;
    while (folderStart > 0 && !isSeparator(path[folderStart - 1]))
        --folderStart;
    const std::string_view folder = path.substr(folderStart, nameStart - 1 - folderStart);
    // "C:\a.mp3" and "\a.mp3" are the file name alone, as a disc's root file.
    if (folder.empty() || isDrive(folder))
        return path.substr(nameStart);
    return path.substr(folderStart);
}

DuplicateGroups findDuplicates(const Catalogue &catalogue, bool all)
{
    const std::size_t count = catalogue.allCount();
    constexpr std::uint32_t kNone = 0xffffffffu;
    // Open addressing: each slot holds a group, named by its first song.
    std::size_t tableSize = 16;
    while (tableSize < 2 * count)
        tableSize *= 2;
    std::vector<std::uint32_t> table(tableSize, kNone);
    std::vector<std::uint32_t> groupOf(count, kNone);
    std::vector<std::uint32_t> firstSong; // of each group, in order
    std::vector<std::uint32_t> size;      // of each group

    for (std::size_t song = 0; song < count; ++song) {
        if (!all && !catalogue.inStats(song))
            continue;
        const std::string_view key = duplicateKey(catalogue.pathBytes(song));
        if (key.empty())
            continue;
        std::size_t slot = hashKey(key) & (tableSize - 1);
        for (;; slot = (slot + 1) & (tableSize - 1)) {
            const std::uint32_t group = table[slot];
            if (group == kNone) {
                table[slot] = std::uint32_t(firstSong.size());
                groupOf[song] = std::uint32_t(firstSong.size());
                firstSong.push_back(std::uint32_t(song));
                size.push_back(1);
                break;
            }
            if (sameKey(key, duplicateKey(catalogue.pathBytes(firstSong[group])))) {
                groupOf[song] = group;
                ++size[group];
                break;
            }
        }
    }

    // The groups of more than one song keep their order; each gets its place.
    DuplicateGroups groups;
    std::vector<std::uint32_t> place(firstSong.size(), kNone);
    for (std::size_t group = 0; group < firstSong.size(); ++group) {
        if (size[group] < 2)
            continue;
        place[group] = groups.starts.back();
        groups.starts.push_back(groups.starts.back() + size[group]);
    }
    groups.songs.resize(groups.starts.back());
    for (std::size_t song = 0; song < count; ++song) {
        const std::uint32_t group = groupOf[song];
        if (group != kNone && place[group] != kNone)
            groups.songs[place[group]++] = std::uint32_t(song);
    }
    return groups;
}
