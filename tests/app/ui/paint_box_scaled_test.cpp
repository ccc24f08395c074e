/*
 * Checks, on a screen scaled by two, that a PaintBox hands its paint handler a canvas in logical
 * pixels while its picture holds device pixels. It also checks that SharpPixmap enlarges a picture
 * by repeating each pixel into a block.
 */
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
    // 20 by 10 logical pixels at ratio 2 give a 40 by 20 picture.
    EXPECT_EQ(box.picture().size(), QSize(40, 20));
    EXPECT_EQ(box.picture().devicePixelRatio(), 2);
    ASSERT_EQ(shown.size(), QSize(40, 20));
    // The line steps down inside its second pixel, at one device pixel.
    EXPECT_EQ(shown.pixel(2, 0), qRgb(0, 0, 0));
    EXPECT_EQ(shown.pixel(2, 1), qRgb(255, 255, 255));
    EXPECT_EQ(shown.pixel(2, 2), qRgb(255, 255, 255));
    EXPECT_EQ(shown.pixel(2, 3), qRgb(0, 0, 0));
    // The fill reaches the far device corner, so it covered all 40 by 20 pixels although the
    // handler filled 20 by 10.
    EXPECT_EQ(shown.pixel(39, 19), qRgb(0, 0, 0));
}

TEST(PaintBoxOnAScaledScreen, ASharpPixmapEnlargesEachPixelToItsBlockAndKeepsThePictureAtOne) {
    QImage picture(2, 1, QImage::Format_RGB32);
    picture.setPixel(0, 0, qRgb(0, 0, 0));
    picture.setPixel(1, 0, qRgb(255, 255, 255));
    EXPECT_EQ(ui::SharpPixmap(picture, 1).toImage().convertToFormat(QImage::Format_RGB32), picture);
    const QPixmap sharp = ui::SharpPixmap(picture, 2);
    EXPECT_EQ(sharp.devicePixelRatio(), 2);
    const QImage device = sharp.toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(device.size(), QSize(4, 2));
    for (int y = 0; y < 2; ++y) {
        // Device pixel x takes source pixel x / 2, so x 3 reads source pixel 1, the white one.
        for (int x = 0; x < 4; ++x) EXPECT_EQ(device.pixel(x, y), picture.pixel(x / 2, 0)) << x << ", " << y;
    }
}
