#include "stats/TagCharts.h"

#include "catalogue/Catalogue.h"

#include <QHash>

#include <algorithm>

namespace stats {

namespace {

constexpr int kLargestArtists = 20;

// The A to Z folded form two spellings of one name share.
QString keyOf(const QString &text)
{
    QString key = text;
    for (QChar &c : key) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return key;
}

struct Group {
    QString label; // as its first song spells it
    int songs = 0;
    int order = 0; // for decades: the decade; else the first song's place
};

QString valueFor(TagChart kind, const SongTags &tags)
{
    switch (kind) {
    case TagChart::Genre:
        return tags.genre;
    case TagChart::Artist:
        return tags.artist;
    case TagChart::Decade:
        return tags.year > 0 ? QStringLiteral("%1-%2").arg(tags.year / 10 * 10).arg(tags.year / 10 * 10 + 9)
                             : QString();
    }
    return QString();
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

ChartData tagChart(TagChart kind, const Catalogue &catalogue)
{
    ChartData chart;
    chart.title = titleOf(kind);
    QHash<QString, int> index;
    std::vector<Group> groups;
    int base = 0;
    for (std::size_t song = 0; song < catalogue.allCount(); ++song) {
        if (!catalogue.inStats(song))
            continue;
        const SongTags tags = catalogue.tags(song);
        const QString value = valueFor(kind, tags);
        if (value.isEmpty())
            continue;
        ++base;
        const QString key = keyOf(value);
        auto at = index.constFind(key);
        if (at == index.constEnd()) {
            at = index.insert(key, int(groups.size()));
            groups.push_back({value, 0, kind == TagChart::Decade ? tags.year / 10 : int(groups.size())});
        }
        ++groups[std::size_t(*at)].songs;
    }
    if (base == 0)
        return chart;
    // Decades in time order; genres and artists with most songs first, a tie by the first met.
    std::sort(groups.begin(), groups.end(), [kind](const Group &a, const Group &b) {
        if (kind != TagChart::Decade && a.songs != b.songs)
            return a.songs > b.songs;
        return a.order < b.order;
    });
    int rest = 0;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (kind == TagChart::Artist && i >= std::size_t(kLargestArtists))
            rest += groups[i].songs;
        else
            chart.slices.append(slice(groups[i].label, groups[i].songs, base));
    }
    if (rest > 0)
        chart.slices.append(slice(QStringLiteral("Altri"), rest, base));
    return chart;
}

std::int64_t totalPlayingSeconds(const Catalogue &catalogue)
{
    std::int64_t seconds = 0;
    if (!catalogue.hasTags())
        return 0;
    for (std::size_t song = 0; song < catalogue.allCount(); ++song) {
        if (catalogue.inStats(song))
            seconds += catalogue.tags(song).seconds;
    }
    return seconds;
}

QString playingTimeText(std::int64_t seconds)
{
    const std::int64_t hours = seconds / 3600;
    const QString rest = QStringLiteral("%1 minuti e %2 secondi").arg(seconds / 60 % 60).arg(seconds % 60);
    return hours > 0 ? QStringLiteral("%1 ore, ").arg(hours) + rest : rest;
}

} // namespace stats
