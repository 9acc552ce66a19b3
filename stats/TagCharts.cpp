#include "stats/TagCharts.h"

#include "catalogue/Catalogue.h"
#include "store/Archive.h"
#include "store/TagFile.h"

#include <algorithm>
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

std::string_view fieldOf(std::string_view line, int field)
{
    std::size_t from = 0;
    for (int i = 0; i < field; ++i) {
        from = line.find('\t', from);
        if (from == std::string_view::npos)
            return {};
        ++from;
    }
    return line.substr(from, line.find('\t', from) - from);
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

void TagTally::Groups::add(std::string_view value, int order)
{
    if (value.empty())
        return;
    ++base;
    // Folded into room kept from song to song: a song of a group already met
    // allocates nothing.
    folded.assign(value);
    for (char &c : folded) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    auto at = byKey.find(folded);
    if (at == byKey.end()) {
        at = byKey.emplace(folded, groups.size()).first;
        groups.push_back({cleanTagText(QString::fromUtf8(value.data(), qsizetype(value.size()))), 0, order});
    }
    ++groups[at->second].songs;
}

void TagTally::add(std::string_view line)
{
    if (line.empty())
        return;
    genres_.add(fieldOf(line, kGenre), int(genres_.groups.size()));
    artists_.add(fieldOf(line, kArtist), int(artists_.groups.size()));
    if (const int year = numberOf(fieldOf(line, kYear))) {
        const int decade = year / 10 * 10;
        decades_.add(std::to_string(decade) + '-' + std::to_string(decade + 9), decade);
    }
    seconds_ += numberOf(fieldOf(line, kSeconds));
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
    chart.keepsOrder = kind == TagChart::Decade;
    const Groups &of = kind == TagChart::Genre ? genres_ : kind == TagChart::Artist ? artists_ : decades_;
    if (of.base == 0)
        return chart;
    std::vector<Group> groups = of.groups;
    // Decades in time order; genres and artists with most songs first, a tie by the first met.
    std::stable_sort(groups.begin(), groups.end(), [kind](const Group &a, const Group &b) {
        if (kind != TagChart::Decade && a.songs != b.songs)
            return a.songs > b.songs;
        return a.order < b.order;
    });
    int rest = 0;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (kind == TagChart::Artist && i >= std::size_t(kLargestArtists))
            rest += groups[i].songs;
        else
            chart.slices.append(slice(groups[i].label, groups[i].songs, of.base));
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
