/*
 * Checks how ui::Canvas packs colours, where it draws lines and rectangles, how it stretches
 * pictures, and how it maps its pixels onto a picture with a device pixel ratio above one. It also
 * checks that ui::PaintBox hands a Canvas to its onPaint handler. The helpers in the anonymous
 * namespace build black pictures, scaled pictures and reference pictures drawn by QPainter, and
 * read back which device rows are lit, so each test compares Canvas output with known device
 * pixels.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <vector>

#include "app/ui/canvas.h"

namespace {

// The colour goes through ui::toQRgb, so the default 0 gives a black RGB32 picture, the background
// that litRows treats as unlit.
QImage blank(int width, int height, ui::Colour colour = 0) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor::fromRgb(ui::toQRgb(colour)));
    return image;
}

// A picture of `width` x `height` pixels at `ratio` device pixels a pixel.
QImage scaled(int width, int height, qreal ratio, ui::Colour colour = 0) {
    // The device size is rounded. For example, 8 pixels at 1.25 give 10 device pixels, and 9 at
    // 1.5 give 13.5, rounded to 14. Setting the ratio makes a Canvas on this picture count in
    // pixels rather than device pixels.
    QImage image = blank(qRound(width * ratio), qRound(height * ratio), colour);
    image.setDevicePixelRatio(ratio);
    return image;
}

// The picture made by enlarging every pixel of `image` to its block of
// device pixels at `ratio`, as QPainter fills a pixel-sized rectangle.
QImage enlarged(const QImage& image, qreal ratio) {
    // Builds the reference for the ratio tests: QPainter on a picture of the same ratio fills one
    // pixel-sized rectangle per source pixel. Canvas output is compared with it whole, so at
    // fractional ratios Canvas must round block edges exactly as QPainter does.
    QImage big = scaled(image.width(), image.height(), ratio);
    QPainter painter(&big);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) painter.fillRect(QRect(x, y, 1, 1), QColor::fromRgb(image.pixel(x, y)));
    }
    return big;
}

// The device rows lit in device column `column`.
std::vector<int> litRows(const QImage& image, int column) {
    std::vector<int> rows;
    for (int y = 0; y < image.height(); ++y) {
        // Any colour other than black counts as lit, since every picture here starts black.
        if (image.pixel(column, y) != qRgb(0, 0, 0)) rows.push_back(y);
    }
    return rows;
}

}  // namespace

TEST(Canvas, ColoursHoldRedInTheLowByte) {
    // 94 * 65536 + 11 * 256 + 32 = 6163232, so blue sits in bits 16 to 23, green in 8 to 15 and
    // red in 0 to 7. toQRgb and fromQRgb swap red and blue to and from Qt's order.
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
    // From (1, 1) to (5, 1) only x = 1 to 4 are coloured, yet the pen ends at (5, 1), so a
    // following lineTo starts on the pixel this one left undrawn.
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
    // 0x102030 xor 0xffffff gives 0xefdfcf. The second identical line flips every pixel back, so
    // the whole picture must equal the copy.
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
    // Under xor, a corner drawn twice would turn black again. Checking the corners at i = 1 and i
    // = 4 therefore shows each outline pixel is visited once. The outline runs from 1 to 4 and the
    // brush fills 2 to 3.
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
    // Each of the 2 source pixels becomes 4 device columns. Any smoothing would blend colours at
    // columns 3 and 4 instead of a sharp black-to-white step.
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
    // onPaint did not run on resize or assignment; it runs only here. The bottom-right pixel shows
    // the fill reached canvas.width() by canvas.height(), and brush 0xff comes out as Qt red.
    box.grab();  // renders the widget, as a paint would
    EXPECT_GE(paints, 1);
    EXPECT_EQ(box.picture().format(), QImage::Format_RGB32);
    EXPECT_EQ(box.picture().size(), QSize(20, 10));
    EXPECT_EQ(box.picture().pixel(19, 9), qRgb(255, 0, 0));
}

TEST(Canvas, CountsInPixelsOfItsPictureAtTheDevicePixelRatio) {
    QImage image = scaled(10, 6, 2);
    ui::Canvas canvas(image);
    EXPECT_EQ(canvas.width(), 10);
    EXPECT_EQ(canvas.height(), 6);
    EXPECT_EQ(canvas.devicePixelRatio(), 2);
    canvas.setPixel(3, 2, 0x00ffffff);
    EXPECT_EQ(canvas.pixel(3, 2), 0x00ffffffu);
    // At ratio 2, pixel (3, 2) is the block of device columns 6 and 7 and rows 4 and 5. Column 8
    // already belongs to pixel 4.
    EXPECT_EQ(litRows(image, 6), std::vector<int>({4, 5}));
    EXPECT_EQ(litRows(image, 7), std::vector<int>({4, 5}));
    EXPECT_EQ(litRows(image, 8), std::vector<int>());
}

TEST(Canvas, StraightLinesAndRectanglesCoverTheBlocksOfTheirPixelsAtEveryRatio) {
    for (const qreal ratio : {1.25, 1.5, 2.0, 3.0}) {
        const auto draw = [](ui::Canvas& canvas) {
            canvas.setPenMode(ui::PenMode::Xor);
            canvas.setPenColour(0x000000ff);
            canvas.setBrushColour(0x0000ff00);
            canvas.rectangle(QRect(1, 1, 5, 4));
            canvas.setPenColour(0x00ffffff);
            // The first line leaves (7, 6) undrawn and the second starts there, so under xor that
            // corner is flipped once. The lines lie outside the rectangle's rows 1 to 4.
            canvas.moveTo(0, 6);
            canvas.lineTo(7, 6);
            canvas.lineTo(7, 0);
            canvas.moveTo(3, 7);
            canvas.lineTo(0, 7);
        };
        QImage plain = blank(8, 8);
        ui::Canvas plainCanvas(plain);
        draw(plainCanvas);
        QImage image = scaled(8, 8, ratio);
        ui::Canvas canvas(image);
        draw(canvas);
        // At 1.25 and 1.5 the blocks are of uneven width, so this checks every pixel lands on
        // exactly the device pixels QPainter gives it.
        EXPECT_EQ(image, enlarged(plain, ratio)) << ratio;
    }
}

TEST(Canvas, AtTwoDevicePixelsAPixelASlopingLineIsOnePixelWideInStepsOfOneDevicePixel) {
    QImage image = scaled(12, 8, 2);
    ui::Canvas canvas(image);
    canvas.setPenColour(0x00ffffff);
    canvas.moveTo(0, 0);
    // Nine pixels across are 18 device columns and three down are 6 device rows. The expected rows
    // drop one device row every third column rather than a whole pixel every third pixel.
    canvas.lineTo(9, 3);  // three pixels down over nine across
    // Two device pixels high in every column, a step down every third
    // column: in the middle of a pixel as often as at its edge.
    const std::vector<std::vector<int>> expected = {
        {0, 1}, {0, 1}, {1, 2}, {1, 2}, {1, 2}, {2, 3}, {2, 3}, {2, 3}, {3, 4},
        {3, 4}, {3, 4}, {4, 5}, {4, 5}, {4, 5}, {5, 6}, {5, 6}, {5, 6}, {6, 7},
    };
    for (int column = 0; column < 18; ++column) EXPECT_EQ(litRows(image, column), expected[column]) << column;
    // Column 18 is the first device column of pixel 9, the line's end, which stays undrawn.
    EXPECT_EQ(litRows(image, 18), std::vector<int>());  // the end pixel stays undrawn
}

TEST(Canvas, AtAFractionalRatioTheXorPenDrawnTwiceRestoresThePicture) {
    for (const qreal ratio : {1.5, 2.0}) {
        QImage image = scaled(9, 9, ratio, 0x00102030);
        const QImage before = image.copy();
        ui::Canvas canvas(image);
        canvas.setPenMode(ui::PenMode::Xor);
        canvas.setPenColour(0x00ffffff);
        for (int pass = 0; pass < 2; ++pass) {
            canvas.moveTo(0, 0);
            // Each pass draws the same closed path from the same start, so every device pixel
            // flipped in the first pass must be flipped back in the second. At 1.5, block widths
            // alternate between one and two device pixels.
            canvas.lineTo(8, 3);
            canvas.lineTo(2, 8);
            canvas.lineTo(0, 0);
        }
        EXPECT_EQ(image, before) << ratio;
    }
}
