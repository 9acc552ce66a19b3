#pragma once

#include "stats/ChartData.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class Archive;
class Catalogue;

// The charts of the songs' tags, drawn like the four charts: the songs that
// count in the statistics and whose tag the chart is about, by genre, by
// artist (the 20 with most songs, then the rest together) and by decade.
namespace stats {

enum class TagChart {
    Genre,
    Artist,
    Decade
};

// The counted songs' tags tallied for the charts and the playing time, in
// one pass over their tag lines as the tag files hold them: no song's tags
// are decoded, only each group's first spelling.
class TagTally {
public:
    // One counted song's tag line (empty: a song without tags).
    void add(std::string_view tagLine);
    // The lines of a list file's tag file, when it has one that belongs to
    // the list's bytes.
    void addTagFileOf(const Archive &archive, const QString &listFile, const QByteArray &listBytes);
    // The tag files of these list files, as addTagFileOf adds them one after
    // the other with the list files as they are now, shared among the processor's cores: each part tallied
    // apart, the parts joined in their order. The caller holds the archive's
    // lock for reading meanwhile.
    void addTagFilesOf(const Archive &archive, const QStringList &listFiles);

    ChartData chart(TagChart kind) const;
    // The playing time, as far as the tags tell it, in seconds.
    std::int64_t playingSeconds() const { return seconds_; }

private:
    struct Group {
        std::string key; // as its first song spells it, in the tag line's bytes
        QString label;   // the same, cleaned for the chart
        int songs = 0;
        int order = 0; // the first song's place
    };
    // Tag values that equal one another with A to Z folded.
    struct FoldedHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view value) const;
    };
    struct FoldedEqual {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };
    struct Groups {
        std::unordered_map<std::string, std::size_t, FoldedHash, FoldedEqual> byKey;
        std::vector<Group> groups;
        std::size_t last = 0; // the group of the song before, met again first
        int base = 0;
        void add(std::string_view value);
        void join(const Groups &later);
    };

    // The bytes one thread reads the files into, one file after the other.
    struct HeldBytes {
        QByteArray tags, list;
    };
    // One list file's tags, read by a helper of a reader that holds the
    // lock; the file that could not be read, if any.
    std::optional<QString> addHeldTagFileOf(const Archive &archive, const QString &listFile, HeldBytes &held);
    // A tag file's lines for the songs of these list bytes (none for a line that is no song).
    void addTagLines(const QByteArray &tagBytes, const QByteArray &listBytes);
    void join(const TagTally &later);

    Groups genres_, artists_;
    std::map<int, int> decades_; // songs by the decade's first year
    int decadeBase_ = 0;
    std::int64_t seconds_ = 0;
};

// The counted songs of a catalogue, tallied.
TagTally tagTally(const Catalogue &catalogue);

// "12 ore, 3 minuti e 4 secondi" (hours only when there are any).
QString playingTimeText(std::int64_t seconds);

} // namespace stats
