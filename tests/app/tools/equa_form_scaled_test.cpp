#include <gtest/gtest.h>

#include <QLabel>
#include <QPixmap>

#include "app/tools/equa_curve.h"
#include "app/tools/equa_form.h"

TEST(EquaFormOnAScaledScreen, TheSmallCurveIsShownAtTheDevicePixelsWithoutSmoothing) {
    TEquaForm form;
    QLabel small;
    form.SetSmallPicture(&small);
    const QImage shown = small.pixmap().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(small.pixmap().devicePixelRatio(), 2);
    ASSERT_EQ(shown.size(), QSize(2 * eq_small_width, 2 * eq_small_height));
    // Every pixel of the copy is its block of four, none of them a blend.
    const QImage& copy = form.SmallCopy();
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) ASSERT_EQ(shown.pixel(x, y), copy.pixel(x / 2, y / 2)) << x << ", " << y;
    }
}
