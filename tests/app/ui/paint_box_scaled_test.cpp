#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

#include "app/ui/canvas.h"

TEST(PaintBoxOnAScaledScreen, PaintsAtTheDevicePixelsInItsOwnPixels) {
    ui::PaintBox box;
    box.resize(20, 10);
    QSize canvasSize;
    box.onPaint = [&](ui::Canvas& canvas) {
        canvasSize = QSize(canvas.width(), canvas.height());
        canvas.setBrushColour(0);
        canvas.fillRect(QRect(0, 0, canvas.width(), canvas.height()));
        canvas.setPenColour(0x00ffffff);
        canvas.moveTo(0, 0);
        canvas.lineTo(9, 3);
    };
    const QImage shown = box.grab().toImage();
    EXPECT_EQ(canvasSize, QSize(20, 10));
    EXPECT_EQ(box.picture().size(), QSize(40, 20));
    EXPECT_EQ(box.picture().devicePixelRatio(), 2);
    ASSERT_EQ(shown.size(), QSize(40, 20));
    // The line steps down inside its second pixel, at one device pixel.
    EXPECT_EQ(shown.pixel(2, 0), qRgb(0, 0, 0));
    EXPECT_EQ(shown.pixel(2, 1), qRgb(255, 255, 255));
    EXPECT_EQ(shown.pixel(2, 2), qRgb(255, 255, 255));
    EXPECT_EQ(shown.pixel(2, 3), qRgb(0, 0, 0));
    EXPECT_EQ(shown.pixel(39, 19), qRgb(0, 0, 0));
}
