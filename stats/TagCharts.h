#pragma once

#include "stats/ChartData.h"

#include <cstdint>
#include <vector>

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

ChartData tagChart(TagChart kind, const Catalogue &catalogue);

// The playing time of the songs that count in the statistics, as far as
// their tags tell it, in seconds; and as the figures show it: "12 ore, 3
// minuti e 4 secondi" (hours only when there are any).
std::int64_t totalPlayingSeconds(const Catalogue &catalogue);
QString playingTimeText(std::int64_t seconds);

} // namespace stats
