#include "ui/ProgramArt.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

int paintedPixels(const QPixmap &pixmap)
{
    const QImage image = pixmap.toImage();
    int painted = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            painted += qAlpha(image.pixel(x, y)) > 0;
    }
    return painted;
}

} // namespace

// The icon is drawn from the mark when a size is asked for (the SVG icon
// engine): every size a desktop may ask gives the mark, not an empty picture.
TEST(ProgramIcon, DrawsTheMarkAtEverySizeAsked)
{
    const QIcon icon = programIcon();
    ASSERT_FALSE(icon.isNull());
    for (const int size : {16, 32, 48, 256}) {
        const QPixmap pixmap = icon.pixmap(size, size);
        EXPECT_EQ(pixmap.size(), QSize(size, size)) << size;
        EXPECT_GT(paintedPixels(pixmap), size * size / 4) << size;
    }
}
