// The pie chart's colours: neighbouring slices, and the last beside the
// first, told apart at every number of slices a chart may have.

#include "ui/ChartPalette.h"

#include <gtest/gtest.h>

namespace {

using chartpalette::colourDistance;
using chartpalette::kLeastNeighbourDistance;
using chartpalette::sliceColours;

TEST(ChartPalette, TheDistanceIsZeroForOneColourAndLargeForBlackAndWhite)
{
    EXPECT_DOUBLE_EQ(colourDistance(QColor(0x4E79A7), QColor(0x4E79A7)), 0);
    EXPECT_NEAR(colourDistance(Qt::black, Qt::white), 100, 0.5);
    // Two blues a shade apart are near; a blue and an orange far.
    EXPECT_LT(colourDistance(QColor(0x3080CF), QColor(0x3585D0)), 5);
    EXPECT_GT(colourDistance(QColor(0x3080CF), QColor(0xE7A030)), 60);
}

TEST(ChartPalette, NeighboursAndTheLastBesideTheFirstDifferForEveryCount)
{
    for (qsizetype count = 2; count <= 2000; ++count) {
        const QList<QColor> colours = sliceColours(count);
        ASSERT_EQ(colours.size(), count);
        for (qsizetype i = 0; i < count; ++i) {
            const qsizetype next = (i + 1) % count;
            ASSERT_GE(colourDistance(colours[i], colours[next]), kLeastNeighbourDistance)
                << count << " slices: " << i << " " << qPrintable(colours[i].name()) << ", " << next << " "
                << qPrintable(colours[next].name());
        }
    }
}

TEST(ChartPalette, NoColourRepeatsWithinAChartAndNoneIsNearWhite)
{
    const QList<QColor> colours = sliceColours(300);
    for (qsizetype i = 0; i < colours.size(); ++i) {
        EXPECT_GT(colourDistance(colours[i], Qt::white), 20) << i;
        for (qsizetype j = i + 1; j < colours.size(); ++j)
            ASSERT_NE(colours[i].rgb(), colours[j].rgb()) << i << " " << j;
    }
}

} // namespace
