#include <gtest/gtest.h>

#include <QImage>

#include "app/ui/canvas.h"

namespace {

QImage blank(int width, int height, ui::Colour colour = 0) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor::fromRgb(ui::toQRgb(colour)));
    return image;
}

}  // namespace

TEST(Canvas, ColoursHoldRedInTheLowByte) {
    EXPECT_EQ(ui::rgbColour(32, 11, 94), 6163232u);
    EXPECT_EQ(ui::toQRgb(0x000000ff), qRgb(255, 0, 0));
    EXPECT_EQ(ui::toQRgb(0x00ff0000), qRgb(0, 0, 255));
    EXPECT_EQ(ui::fromQRgb(qRgb(1, 2, 3)), 0x00030201u);
}

TEST(Canvas, ALineLeavesItsEndPixelUndrawn) {
    QImage image = blank(10, 10);
    ui::Canvas canvas(image);
    canvas.setPenColour(0x00ffffff);
    canvas.moveTo(1, 1);
    canvas.lineTo(5, 1);
    for (int x = 1; x < 5; ++x) EXPECT_EQ(canvas.pixel(x, 1), 0x00ffffffu) << x;
    EXPECT_EQ(canvas.pixel(5, 1), 0u);
    EXPECT_EQ(canvas.penPosition(), QPoint(5, 1));
    canvas.moveTo(2, 2);
    canvas.lineTo(2, 2);  // a line to where the pen stands draws nothing
    EXPECT_EQ(canvas.pixel(2, 2), 0u);
}

TEST(Canvas, TheXorPenDrawnTwiceRestoresThePicture) {
    QImage image = blank(8, 8, 0x00102030);
    const QImage before = image.copy();
    ui::Canvas canvas(image);
    canvas.setPenMode(ui::PenMode::Xor);
    canvas.setPenColour(0x00ffffff);
    canvas.moveTo(0, 0);
    canvas.lineTo(7, 7);
    EXPECT_EQ(canvas.pixel(3, 3), 0x00efdfcfu);
    canvas.moveTo(0, 0);
    canvas.lineTo(7, 7);
    EXPECT_EQ(image, before);
}

TEST(Canvas, ARectangleDrawsEachOutlinePixelOnceAndFillsTheInside) {
    QImage image = blank(6, 6);
    ui::Canvas canvas(image);
    canvas.setPenMode(ui::PenMode::Xor);
    canvas.setPenColour(0x000000ff);
    canvas.setBrushColour(0x0000ff00);
    canvas.rectangle(QRect(1, 1, 4, 4));  // right and bottom 5 lie outside
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(canvas.pixel(i, 1), 0x000000ffu);
        EXPECT_EQ(canvas.pixel(1, i), 0x000000ffu);
        EXPECT_EQ(canvas.pixel(4, i), 0x000000ffu);
        EXPECT_EQ(canvas.pixel(i, 4), 0x000000ffu);
    }
    EXPECT_EQ(canvas.pixel(2, 2), 0x0000ff00u);
    EXPECT_EQ(canvas.pixel(5, 5), 0u);
}

TEST(Canvas, StretchingCopiesPixelsWithoutSmoothing) {
    QImage source = blank(2, 1);
    source.setPixel(1, 0, qRgb(255, 255, 255));
    QImage image = blank(8, 2);
    ui::Canvas canvas(image);
    canvas.stretchDraw(QRect(0, 0, 8, 2), source);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(canvas.pixel(x, 1), 0u) << x;
    for (int x = 4; x < 8; ++x) EXPECT_EQ(canvas.pixel(x, 1), 0x00ffffffu) << x;
}

TEST(PaintBox, DrawsThroughItsHandlerOnlyWhenPainted) {
    ui::PaintBox box;
    box.resize(20, 10);
    int paints = 0;
    box.onPaint = [&](ui::Canvas& canvas) {
        ++paints;
        canvas.setBrushColour(0x000000ff);
        canvas.fillRect(QRect(0, 0, canvas.width(), canvas.height()));
    };
    EXPECT_EQ(paints, 0);
    box.grab();  // renders the widget, as a paint would
    EXPECT_GE(paints, 1);
    EXPECT_EQ(box.picture().format(), QImage::Format_RGB32);
    EXPECT_EQ(box.picture().size(), QSize(20, 10));
    EXPECT_EQ(box.picture().pixel(19, 9), qRgb(255, 0, 0));
}
