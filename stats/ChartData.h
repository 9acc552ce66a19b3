#pragma once

#include "store/ArchiveConfig.h"
#include "store/CollectionKind.h"

#include <QList>
#include <QString>

#include <optional>

class Archive;

namespace stats {

struct ArchiveStatistics;

// The charts, numbered as the preferred chart stores them: the four of the
// songs' paths, then the three of their tags.
enum ChartKind {
    kFileTypes = 1,
    kCollectionKinds = 2,
    kCountedAndExcluded = 3,
    kOneSupport = 4,
    kGenres = 5,
    kArtists = 6,
    kDecades = 7
};

// One slice: its label and its value, a percentage.
struct ChartSlice {
    QString label;
    double value = 0;
    bool operator==(const ChartSlice &) const = default;
};

// A chart: its title and its slices in the order they are added. The window
// draws them from the smallest to the largest, unless their order is their
// meaning (decades, in time).
struct ChartData {
    QString title;
    QList<ChartSlice> slices;
    bool keepsOrder = false;
};

// The chart of `kind` (1 to 7) over a load; `support` (CD or Playlist) is
// the one kind 4 draws. No count is divided by zero: a chart whose base is
// 0 has its title and no slice.
ChartData chartData(int kind, const ArchiveStatistics &statistics, CollectionKind support);

// A slice of `count` out of `base` (not 0), labelled "CD [60.00% - 6]".
ChartSlice slice(const QString &name, int count, int base);

// Two decimals, a point, no grouping: "33.33".
QString percentText(double percent);
// A slice's mark: the value with at most three decimals, a point, and
// commas between thousands ("1,234.5", "33.333", "100").
QString markText(double value);

// ---- The preferred chart ----

// What a load selects for a stored preference.
struct PreferredChart {
    int savedKind = 0;       // "Tipo", whatever it holds
    std::optional<int> kind; // the radio button to select: 1 to 4 only
    CollectionKind support = CollectionKind::Cd;
};

// "Sel" picks the support whose word it equals without regard to case; a
// text that names neither leaves CD, the default, so that kind 4 can draw.
PreferredChart preferredChart(const config::ChartPreference &preference);

// Stores the preferred chart, with direct access.
void savePreferredChart(Archive &archive, bool loadAtOpening, int kind, CollectionKind support);

} // namespace stats
