#include "stats/TagCharts.h"

#include "catalogue/Catalogue.h"
#include "store/Archive.h"
#include "store/TagFile.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace stats {

namespace {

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

char folded(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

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

std::size_t TagTally::FoldedHash::operator()(std::string_view value) const
{
    // FNV-1a over the folded bytes.
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c : value)
        hash = (hash ^ std::uint8_t(folded(c))) * 1099511628211ULL;
    return std::size_t(hash);
}

bool TagTally::FoldedEqual::operator()(std::string_view a, std::string_view b) const
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return folded(x) == folded(y); });
}

// A song of a group already met allocates nothing: the value is looked up
// as it lies in the tag line, and a run of songs of one group (an album's)
// is told by the group before, with no lookup.
void TagTally::Groups::add(std::string_view value)
{
    if (value.empty())
        return;
    ++base;
    if (last < groups.size() && FoldedEqual()(groups[last].key, value)) {
        ++groups[last].songs;
        return;
    }
    auto at = byKey.find(value);
    if (at == byKey.end()) {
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
        ++decades_[year / 10 * 10];
        ++decadeBase_;
    }
    seconds_ += numberOf(fields[kSeconds]);
}

void TagTally::addTagFileOf(const Archive &archive, const QString &listFile, const QByteArray &listBytes)
{
    const QString tagFile = archive.paths().tagFileOf(listFile);
    if (!archive.isFile(tagFile))
        return;
    tagfile::forEachTagLine(archive.readBytes(tagFile), listBytes,
                            [this](std::size_t, std::string_view line) { add(line); });
}

void TagTally::addTagFileOf(const Archive &archive, const QString &listFile)
{
    if (archive.isFile(archive.paths().tagFileOf(listFile)))
        addTagFileOf(archive, listFile, archive.readBytes(listFile));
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
    std::vector<const Group *> groups;
    groups.reserve(of.groups.size());
    for (const Group &group : of.groups)
        groups.push_back(&group);
    // Most songs first, a tie by the first met.
    std::stable_sort(groups.begin(), groups.end(), [](const Group *a, const Group *b) { return a->songs > b->songs; });
    int rest = 0;
    for (std::size_t i = 0; i < groups.size(); ++i) {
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
        if (catalogue.inStats(song))
            tally.add(catalogue.tagLine(song));
    }
    return tally;
}

QString playingTimeText(std::int64_t seconds)
{
    const std::int64_t hours = seconds / 3600;
    const QString rest = QStringLiteral("%1 minuti e %2 secondi").arg(seconds / 60 % 60).arg(seconds % 60);
    return hours > 0 ? QStringLiteral("%1 ore, ").arg(hours) + rest : rest;
}

} // namespace stats
