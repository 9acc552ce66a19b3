/*
 * Tallies the genre, artist, year and playing time of songs from their tag lines, and makes the
 * tag charts from the result. Lines arrive from a loaded catalogue through tagTally, or from the
 * archive's tag files, which addTagFilesOf may split among threads. All of them end in
 * TagTally::add, which cuts a line into fields and feeds the groups, decades and seconds. Tallies
 * made apart are joined in list order, so that the outcome equals that of a single pass. chart
 * then reads the totals without changing them.
 */
#include "stats/TagCharts.h"

#include "platform/AsciiFold.h"
#include "platform/TextCodec.h"

#include "store/ListFile.h"

#include "catalogue/Catalogue.h"
#include "store/Archive.h"
#include "store/FileError.h"
#include "store/TagFile.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <thread>

namespace stats {

namespace {

// The artist chart's title states this number in its text, so the two must change together.
constexpr int kLargestArtists = 20;

// The fields of a tag line that the charts read.
enum Field {
    kArtist = 0,
    kYear = 3,
    kGenre = 4,
    kSeconds = 6
};

// The fields of a tag line up to the last the charts read, found in one pass.
std::array<std::string_view, kSeconds + 1> fieldsOf(std::string_view line)
{
    // The views point into the line and are valid only as long as it is. Fields missing from a
    // short line stay empty, and text after the seventh field is not looked at.
    std::array<std::string_view, kSeconds + 1> fields;
    std::size_t from = 0;
    for (std::string_view &field : fields) {
        const std::size_t end = std::min(line.find('\t', from), line.size());
        field = line.substr(from, end - from);
        if (end == line.size())
            break;
        from = end + 1;
    }
    return fields;
}

// Below this many list files a part, their tags are tallied in one thread.
constexpr qsizetype kLeastFilesPerPart = 32;
constexpr qsizetype kMostParts = 4;

// A whole file into `bytes`, read for a reader that holds the archive's
// lock; false when it cannot be read. `bytes` keeps its room from one file
// to the next, so the pages a part reads into are touched once.
bool readHeld(const Archive &archive, const QString &hostPath, QByteArray &bytes)
{
    const std::optional<std::size_t> size = archive.readWhileHeld(hostPath, [&bytes](std::size_t, std::size_t room) {
        bytes.resize(qsizetype(room));
        return bytes.data();
    });
    if (!size)
        return false;
    // The buffer was sized for the room asked for; this cuts it to the bytes really read.
    bytes.resize(qsizetype(*size));
    return true;
}

// Gives 0 for anything but a whole positive number: 1987 is taken, while an empty field, 1987-05,
// -3 or a value too large for an int all give 0, which callers treat as no value.
int numberOf(std::string_view field)
{
    int value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    return error == std::errc() && end == field.data() + field.size() && value > 0 ? value : 0;
}

QString titleOf(TagChart kind)
{
    switch (kind) {
    case TagChart::Genre:
        return QStringLiteral("Percentuale titoli per genere.");
    case TagChart::Artist:
        return QStringLiteral("Percentuale titoli per artista (i 20 con più titoli).");
    case TagChart::Decade:
        return QStringLiteral("Percentuale titoli per decennio.");
    }
    return QString();
}

} // namespace

// Works on eight bytes at a time with their case folded. Values that FoldedEqual finds equal must
// hash alike, or the map would split one group in two; they have the same length and the same
// folded words, so they do.
std::size_t TagTally::FoldedHash::operator()(std::string_view value) const
{
    std::uint64_t hash = value.size() * 0x9e3779b97f4a7c15ULL;
    for (std::size_t at = 0; at < value.size(); at += 8) {
        hash = (hash ^ asciifold::lowerWord(asciifold::wordAt(value, at))) * 0xff51afd7ed558ccdULL;
        hash ^= hash >> 32;
    }
    return std::size_t(hash);
}

bool TagTally::FoldedEqual::operator()(std::string_view a, std::string_view b) const
{
    return asciifold::equal(a, b);
}

// A song of a group already met allocates nothing: the value is looked up
// as it lies in the tag line, and a run of songs of one group (an album's)
// is told by the group before, with no lookup.
void TagTally::Groups::add(std::string_view value)
{
    if (value.empty())
        return;
    // Only songs with a value count towards the base, so the percentages are shares of the tagged
    // songs, not of all songs.
    ++base;
    if (last < groups.size() && FoldedEqual()(groups[last].key, value)) {
        ++groups[last].songs;
        return;
    }
    auto at = byKey.find(value);
    if (at == byKey.end()) {
        // The map holds an index into groups, which stays valid when the vector grows. The index
        // is taken before push_back, so it is that of the new group. The label keeps the spelling
        // met first.
        at = byKey.emplace(std::string(value), groups.size()).first;
        groups.push_back({std::string(value), cleanTagText(QString::fromUtf8(value.data(), qsizetype(value.size()))),
                          0, int(groups.size())});
    }
    last = at->second;
    ++groups[last].songs;
}

void TagTally::add(std::string_view line)
{
    if (line.empty())
        return;
    const auto fields = fieldsOf(line);
    genres_.add(fields[kGenre]);
    artists_.add(fields[kArtist]);
    if (const int year = numberOf(fields[kYear])) {
        // Integer division drops the last digit: 1987 is counted under 1980. A song without a
        // usable year enters neither the decade nor its base.
        ++decades_[year / 10 * 10];
        ++decadeBase_;
    }
    seconds_ += numberOf(fields[kSeconds]);
}

void TagTally::addTagLines(const QByteArray &tagBytes, const QByteArray &listBytes)
{
    // A line that is no song (a playlist's header) adds nothing, whatever
    // a tag file says of it.
    std::vector<bool> songs;
    textcodec::forEachLine(listBytes.constData(), std::size_t(listBytes.size()),
                           [&](const char *data, std::size_t size) { songs.push_back(listfile::isSong({data, size})); });
    tagfile::forEachTagLine(tagBytes, listBytes, [&](std::size_t song, std::string_view line) {
        // Tag lines are matched to songs by their position in the list file; one numbered past its
        // end is ignored.
        if (song < songs.size() && songs[song])
            add(line);
    });
}

void TagTally::addTagFileOf(const Archive &archive, const QString &listFile, const QByteArray &listBytes)
{
    const QString tagFile = archive.paths().tagFileOf(listFile);
    if (archive.isFile(tagFile))
        addTagLines(archive.readBytes(tagFile), listBytes);
}

// Groups new to this tally are appended in the order the later one met them, which keeps ties and
// label spellings as one pass over all the files would give them.
void TagTally::Groups::join(const Groups &later)
{
    base += later.base;
    for (const Group &group : later.groups) {
        auto at = byKey.find(std::string_view(group.key));
        if (at == byKey.end()) {
            at = byKey.emplace(group.key, groups.size()).first;
            groups.push_back({group.key, group.label, 0, int(groups.size())});
        }
        groups[at->second].songs += group.songs;
    }
}

void TagTally::join(const TagTally &later)
{
    genres_.join(later.genres_);
    artists_.join(later.artists_);
    for (const auto &[decade, songs] : later.decades_)
        decades_[decade] += songs;
    decadeBase_ += later.decadeBase_;
    seconds_ += later.seconds_;
}

// Both files are read before anything is tallied, so a failure adds nothing. Returns the path that
// could not be read, or nullopt on success.
std::optional<QString> TagTally::addHeldTagFileOf(const Archive &archive, const QString &listFile, HeldBytes &held)
{
    const QString tagFile = archive.paths().tagFileOf(listFile);
    if (!readHeld(archive, tagFile, held.tags))
        return tagFile;
    if (!readHeld(archive, listFile, held.list))
        return listFile;
    addTagLines(held.tags, held.list);
    return std::nullopt;
}

void TagTally::addTagFilesOf(const Archive &archive, const QStringList &listFiles)
{
    QStringList tagged;
    for (const QString &listFile : listFiles) {
        if (archive.isFile(archive.paths().tagFileOf(listFile)))
            tagged.append(listFile);
    }
    // Fewer than 64 tagged files stay in one part. hardware_concurrency may return 0 when it
    // cannot tell, hence the lower bound of 1.
    const qsizetype parts = tagged.size() < 2 * kLeastFilesPerPart
        ? 1
        : std::clamp<qsizetype>(qsizetype(std::thread::hardware_concurrency()), 1, kMostParts);
    const auto count = std::size_t(parts);
    std::vector<TagTally> tallies(count);
    std::vector<std::optional<QString>> unread(count);
    const auto tallyPart = [&](qsizetype part) {
        HeldBytes held;
        // The bounds leave no gap or overlap: 100 files in 3 parts give 0 to 33, 33 to 66 and 66
        // to 100, each end excluded. A part stops at its first unreadable file.
        const qsizetype end = tagged.size() * (part + 1) / parts;
        for (qsizetype i = tagged.size() * part / parts; i < end && !unread[std::size_t(part)]; ++i)
            unread[std::size_t(part)] = tallies[std::size_t(part)].addHeldTagFileOf(archive, tagged[i], held);
    };
    std::vector<std::thread> helpers;
    for (qsizetype part = 1; part < parts; ++part)
        helpers.emplace_back(tallyPart, part);
    // The calling thread does the first part itself. Each part writes only its own slots in
    // tallies and unread, so the results need no lock.
    tallyPart(0);
    for (std::thread &helper : helpers)
        helper.join();
    for (qsizetype part = 0; part < parts; ++part) {
        // Failures are thrown here, once the helpers have ended, and the file named is the first
        // unreadable one in list order. The parts before it have already been joined into this
        // tally.
        if (unread[std::size_t(part)])
            throwCannotOpen(*unread[std::size_t(part)]);
        join(tallies[std::size_t(part)]);
    }
}

ChartData TagTally::chart(TagChart kind) const
{
    ChartData chart;
    chart.title = titleOf(kind);
    if (kind == TagChart::Decade) {
        // In time order, and drawn so.
        chart.keepsOrder = true;
        for (const auto &[decade, songs] : decades_)
            chart.slices.append(slice(QStringLiteral("%1-%2").arg(decade).arg(decade + 9), songs, decadeBase_));
        return chart;
    }
    const Groups &of = kind == TagChart::Genre ? genres_ : artists_;
    if (of.base == 0)
        return chart;
    // Pointers are sorted instead of the groups, because byKey relies on their positions.
    std::vector<const Group *> groups;
    groups.reserve(of.groups.size());
    for (const Group &group : of.groups)
        groups.push_back(&group);
    // Most songs first, a tie by the first met.
    std::stable_sort(groups.begin(), groups.end(), [](const Group *a, const Group *b) { return a->songs > b->songs; });
    int rest = 0;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        // With 25 artists, the first 20 get a slice each and the songs of the other 5 are summed
        // into one last slice, which stays last however large it is.
        if (kind == TagChart::Artist && i >= std::size_t(kLargestArtists))
            rest += groups[i]->songs;
        else
            chart.slices.append(slice(groups[i]->label, groups[i]->songs, of.base));
    }
    if (rest > 0)
        chart.slices.append(slice(QStringLiteral("Altri"), rest, of.base));
    return chart;
}

TagTally tagTally(const Catalogue &catalogue)
{
    TagTally tally;
    if (!catalogue.hasTags())
        return tally;
    for (std::size_t song = 0; song < catalogue.allCount(); ++song) {
        if (catalogue.inStats(song) && listfile::isSong(catalogue.pathBytes(song)))
            tally.add(catalogue.tagLine(song));
    }
    return tally;
}

QString playingTimeText(std::int64_t seconds)
{
    // 3725 seconds give 1 hour, 2 minutes and 5 seconds; under an hour the hours are left out, but
    // 0 minutes are still written.
    const std::int64_t hours = seconds / 3600;
    const QString rest = QStringLiteral("%1 minuti e %2 secondi").arg(seconds / 60 % 60).arg(seconds % 60);
    return hours > 0 ? QStringLiteral("%1 ore, ").arg(hours) + rest : rest;
}

} // namespace stats
