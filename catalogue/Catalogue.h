#pragma once

#include "catalogue/SongEnds.h"
#include "platform/RawBuffer.h"
#include "song/SongTags.h"
#include "store/CollectionKind.h"
#include "store/TagFile.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One song of the catalogue, as the result list shows it.
struct SongEntry {
    QString path;
    QString title;
    CollectionKind kind;
};

// Every song of the archive in catalogue order (`AllSongs`); the songs that
// count in the statistics (`StatSongs`) are the same sequence without the
// excluded collections, so both are one store. Paths are kept as UTF-8 in one
// block, each followed by '\n' (a path never holds a line end), so that a
// million songs take little more memory than their list files and a search is
// one pass over the block. A QString is made only for a row on screen.
class Catalogue {
public:
    void clear();
    // Room for about this many more bytes of paths (the list files' sizes),
    // and for the songs they are likely to hold, reserved once.
    void reserve(std::size_t pathBytes);

    // Songs appended after this belong to a new collection; `number` is a
    // CD's or a playlist's number, 0 for the others.
    void beginCollection(CollectionKind kind, const QString &title, bool inStats, int number = 0);
    // One song, its path given as a line of a list file (UTF-8, or
    // Windows-1252 when not valid UTF-8).
    void appendSong(const char *line, std::size_t size);
    void appendSong(const QString &path);
    // Every line of a list file's bytes, one song each, an empty line
    // included; with `hash`, the bytes' ContentHash worked out on the way.
    void appendListFile(const char *bytes, std::size_t size, std::uint64_t *hash = nullptr);

    // The most path bytes a catalogue holds: its offsets are 32 bits wide.
    static constexpr std::size_t kMaxBytes = 0xFFFFFFF0u;

    std::size_t allCount() const { return ends_.size(); }
    std::size_t statCount() const { return statCount_; }
    std::size_t count(bool all) const { return all ? allCount() : statCount(); }

    std::string_view pathBytes(std::size_t index) const;
    QString path(std::size_t index) const;
    QString title(std::size_t index) const;
    CollectionKind kind(std::size_t index) const;
    bool inStats(std::size_t index) const;
    int number(std::size_t index) const;
    // The collections, counted from 0 in the order begun, and each song's.
    std::size_t collectionCount() const { return collections_.size(); }
    std::size_t collectionOf(std::size_t index) const;
    // The first song of a collection (where the next begins, when it is empty).
    std::size_t firstSongOf(std::size_t collection) const { return collections_[collection].firstSong; }
    SongEntry entry(std::size_t index) const;

    // Indexes of the songs whose path contains `text`, ignoring the case of
    // the ASCII letters A to Z only, in catalogue order; from every song when
    // `all`, else from the statistics songs only.
    std::vector<std::uint32_t> search(const QString &text, bool all) const;
    // The same among the songs from `first` to before `end` alone.
    std::vector<std::uint32_t> search(const QString &text, bool all, std::size_t first, std::size_t end) const;
    // The same, appended to `found` (room reserved beforehand spares the
    // growing of a long list).
    void search(const QString &text, bool all, std::size_t first, std::size_t end,
                std::vector<std::uint32_t> &found) const;
    // Indexes of the songs from `first` to before `end` whose path holds a
    // byte beyond ASCII, in order.
    std::vector<std::uint32_t> songsBeyondAscii(std::size_t first, std::size_t end) const;

    // The songs' tags, when their collections have tag files: each song's
    // line of its tag file (artist, title, album, year, genre, track,
    // seconds, bitrate, TAB between them), kept as it is with its LF in one
    // block as the paths are. Songs are given their lines in catalogue order.
    void setTagLine(std::size_t index, std::string_view line);
    // A tag file read straight into the room beyond the kept lines: `read`
    // writes the file where the room it asks for says (given the bytes
    // already written, and the room wanted in all) and gives how many bytes
    // it wrote, or nothing when it cannot. Its lines after its first (each
    // ending in LF, one per song), where `bodyStart` says they begin, become
    // those of the `songs` songs from `firstSong` on. Nothing is kept, and
    // false, when `bodyStart` finds no first line that belongs, the lines
    // have not the hash it names, a line has not its eight fields or the
    // lines are not `songs`.
    using TagRoom = std::function<char *(std::size_t used, std::size_t size)>;
    using TagBodyStart = std::function<std::optional<tagfile::BodyStart>(std::string_view file)>;
    bool appendTagFile(std::size_t firstSong, std::size_t songs, const TagBodyStart &bodyStart,
                       const std::function<std::optional<std::size_t>(const TagRoom &room)> &read);
    // The same for a tag file's lines at hand.
    bool appendTagLines(std::size_t firstSong, std::string_view body, std::size_t songs);
    // The tags of `from` (a catalogue given tags alone) in place of these.
    void takeTags(Catalogue &from);
    // Room for about this many bytes of tag lines, and the songs they are
    // likely to hold.
    void reserveTags(std::size_t bytes);
    // New lines for the songs from `first` on, one each, the others' kept.
    void replaceTagLines(std::size_t first, const std::vector<std::string_view> &lines);
    bool hasTags() const { return !tagEnds_.empty(); }
    std::string_view tagLine(std::size_t index) const;
    SongTags tags(std::size_t index) const;
    // Indexes of the songs whose artist, title, album or genre contains
    // `text`, A to Z folded, in catalogue order, from every song.
    std::vector<std::uint32_t> searchTags(const std::string &text) const;

    // Bytes held, for the benchmarks.
    std::size_t memoryUsed() const;

private:
    struct Collection {
        CollectionKind kind;
        bool inStats;
        QString title;
        int number;
        std::uint32_t firstSong;
    };

    std::size_t startOf(std::size_t index) const { return index == 0 ? 0 : std::size_t(ends_[index - 1]) + 1; }
    void finishSong(char *end);
    void markOutOfStats(std::size_t from, std::size_t to);
    void checkRoom(std::size_t more) const;
    bool keepTagBody(std::size_t firstSong, std::size_t songs, std::size_t size, std::optional<std::uint64_t> hash);


    RawBuffer<char> bytes_;
    SongEnds ends_; // offset of the '\n' after each path
    // A bit per song, set for the songs of collections left out of the
    // statistics, as far as the last of them: a song's collection is found
    // by halving, but whether it counts is asked of every song by the searches.
    RawBuffer<std::uint64_t> outOfStats_;
    std::vector<Collection> collections_;
    std::size_t statCount_ = 0;
    RawBuffer<char> tagBytes_;
    RawBuffer<std::uint32_t> tagEnds_; // end of each song's tag line and its LF; songs beyond it have none
};
