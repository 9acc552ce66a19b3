#include "ui/ChartPalette.h"

#include <array>
#include <cmath>

namespace chartpalette {

namespace {

constexpr double kGoldenAngle = 137.50776405003785;
constexpr double kFirstHue = 210; // a blue, for the first slice

struct Shade {
    double saturation;
    double lightness;
};
// Taken in turn: a slice and its neighbours never share their shade.
constexpr Shade kShades[] = {{0.62, 0.50}, {0.72, 0.66}, {0.58, 0.36}};

QColor colourAt(qsizetype place)
{
    const double hue = std::fmod(kFirstHue + double(place) * kGoldenAngle, 360.0);
    const Shade &shade = kShades[place % qsizetype(std::size(kShades))];
    return QColor::fromHslF(float(hue / 360.0), float(shade.saturation), float(shade.lightness));
}

double linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double labCurve(double t)
{
    constexpr double kEdge = 216.0 / 24389.0;
    return t > kEdge ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0;
}

std::array<double, 3> lab(const QColor &colour)
{
    const double r = linear(colour.redF()), g = linear(colour.greenF()), b = linear(colour.blueF());
    const double x = labCurve((0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047);
    const double y = labCurve(0.2126 * r + 0.7152 * g + 0.0722 * b);
    const double z = labCurve((0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883);
    return {116.0 * y - 16.0, 500.0 * (x - y), 200.0 * (y - z)};
}

} // namespace

double colourDistance(const QColor &a, const QColor &b)
{
    const auto [l1, a1, b1] = lab(a);
    const auto [l2, a2, b2] = lab(b);
    return std::hypot(l1 - l2, a1 - a2, b1 - b2);
}

QList<QColor> sliceColours(qsizetype count)
{
    QList<QColor> colours;
    colours.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        colours.append(colourAt(i));
    if (count < 3)
        return colours;
    // The last slice meets the first as well: when its colour is near the
    // first's, it takes the next colour of the walk that differs from both
    // of its neighbours.
    auto fits = [&](const QColor &c) {
        return colourDistance(c, colours[count - 2]) >= kLeastNeighbourDistance
            && colourDistance(c, colours.first()) >= kLeastNeighbourDistance;
    };
    for (qsizetype place = count - 1; !fits(colours.last()) && place < count + 64; ++place)
        colours.last() = colourAt(place + 1);
    return colours;
}

} // namespace chartpalette
