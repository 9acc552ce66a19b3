#pragma once

#include <QColor>
#include <QList>

// The colours of a pie chart's slices, for any number of slices: each next
// hue a golden angle (about 137.5 degrees) round the colour wheel from the
// one before, the lightness and saturation taking turns over three steps, so
// that no two neighbouring slices, nor the last and the first (which meet at
// twelve o'clock), look alike, and no colour repeats within a chart of
// hundreds of slices.
namespace chartpalette {

// The least distance between two neighbouring slices' colours.
constexpr double kLeastNeighbourDistance = 40;

// `count` colours, one per slice in drawing order.
QList<QColor> sliceColours(qsizetype count);

// How far apart two colours look: the CIE 1976 distance in L*a*b* (D65);
// about 2.3 is the least an eye tells apart side by side.
double colourDistance(const QColor &a, const QColor &b);

} // namespace chartpalette
