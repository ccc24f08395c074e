/*
 * Checks the GS picture and its length line against documents built in code. The picture is 450
 * columns by 84 rows, with the highest band in row 0. Each cell is pure green, and it gets darker
 * the further it sits below the loudest cell. Frames are repeated or skipped so that they fill the
 * columns exactly.
 */
#include "app/windows/gs_picture.h"

#include <gtest/gtest.h>

#include "app/ui/canvas.h"
#include "app/windows/gs_document.h"

namespace {

// Fails the test if red or blue is set in the pixel, then returns the green byte, so each check
// reads the brightness of one cell.
int greenAt(const QImage& picture, int x, int row) {
    const ui::Colour colour = ui::fromQRgb(picture.pixel(x, row));
    EXPECT_EQ(colour & 0xff00ffu, 0u) << "not a pure green at " << x << "," << row;
    return static_cast<int>((colour >> 8) & 0xff);
}

}  // namespace

TEST(GSPicture, TheLoudestCellsAreBrightestAndTheHighestBandIsAtTheTop) {
    // Every cell is -5000 except four bands of frame 0, so 1000 is the loudest and tops the scale:
    // 2500 below it gives half brightness, 127 of 254.
    auto gs = MakeGS(450, 441, -5000);
    hguess& frame = gs->frame(0);
    frame.level[83] = 1000;         // the maximum: e 999
    frame.level[82] = 1000 - 2500;  // e 499
    frame.level[81] = 1000 - 4980;  // e 3, still black
    frame.level[80] = 1000 - 4995;  // e 0
    const QImage picture = BuildGSPicture(*gs);
    ASSERT_EQ(picture.size(), QSize(450, 84));
    EXPECT_EQ(greenAt(picture, 0, 0), 254);
    EXPECT_EQ(greenAt(picture, 0, 1), 127);
    EXPECT_EQ(greenAt(picture, 0, 2), 0);
    EXPECT_EQ(greenAt(picture, 0, 3), 0);
    // -5000 lies 6000 below the maximum.
    EXPECT_EQ(greenAt(picture, 0, 83), 0);
    // Column 1 shows frame 1, which holds only -5000 cells.
    EXPECT_EQ(greenAt(picture, 1, 0), 0);
}

TEST(GSPicture, FewerFramesThanColumnsRepeatEachFrameAcrossItsColumns) {
    // With 2 frames over 450 columns, columns 0 to 224 show frame 0 and columns 225 to 449 show
    // frame 1.
    auto gs = MakeGS(2, 441, -5000);
    gs->frame(1).level[0] = 100;  // the loudest cell: bottom row, right half
    const QImage picture = BuildGSPicture(*gs);
    EXPECT_EQ(greenAt(picture, 224, 83), 0);
    EXPECT_EQ(greenAt(picture, 225, 83), 254);
    EXPECT_EQ(greenAt(picture, 449, 83), 254);
    EXPECT_EQ(greenAt(picture, 449, 82), 0);
}

TEST(GSPicture, MoreFramesThanColumnsShowEveryColumnsFirstFrame) {
    // With 900 frames over 450 columns, column x shows frame 2x, so frame 2 lands in column 1 and
    // frame 3 in no column; band b is drawn in row 83 - b.
    auto gs = MakeGS(900, 441, -5000);
    gs->frame(2).level[40] = 7;  // column 1's frame
    gs->frame(3).level[41] = 7;  // skipped
    const QImage picture = BuildGSPicture(*gs);
    EXPECT_EQ(greenAt(picture, 1, 83 - 40), 254);
    for (int x = 0; x < 450; ++x) EXPECT_EQ(greenAt(picture, x, 83 - 41), 0) << x;
}

TEST(GSPicture, DataWithoutFramesGivesABlackPicture) {
    auto gs = MakeGS(0, 441);
    const QImage picture = BuildGSPicture(*gs);
    ASSERT_EQ(picture.size(), QSize(450, 84));
    for (int row = 0; row < 84; ++row)
        for (int x = 0; x < 450; ++x) ASSERT_EQ(ui::fromQRgb(picture.pixel(x, row)), 0u);
}

TEST(GSPicture, ACountBeyondTheFramesHeldReadsOnlyThoseHeld) {
    auto gs = MakeGS(2, 441, -5000);
    gs->frame(1).level[0] = 100;
    // A count above the two frames allocated must give the same columns as the two-frame test.
    gs->count = 1000;
    const QImage picture = BuildGSPicture(*gs);
    EXPECT_EQ(greenAt(picture, 224, 83), 0);
    EXPECT_EQ(greenAt(picture, 225, 83), 254);
}

TEST(GSPicture, TheLengthLineGivesWholeSecondsAndTheTickRoundedUp) {
    struct Case {
        int32_t frames;
        int32_t step;
        const char* line;
    };
    // The cases fit 22050 samples a second: 300 × 441 = 132300 samples is 6 s, 300 × 440 is 5.98 s
    // cut to 5, and a step of 440 is 19.95 ms rounded up to 20.
    const Case cases[] = {
        {300, 441, "Length: 6 s   Time Tick: 20 ms"},
        {300, 440, "Length: 5 s   Time Tick: 20 ms"},
        {0, 441, "Length: 0 s   Time Tick: 20 ms"},
        {1, 2205, "Length: 0 s   Time Tick: 100 ms"},
        // frames x step passes 2^31
        {3000000, 22050, "Length: 3000000 s   Time Tick: 1000 ms"},
    };
    for (const Case& c : cases) {
        hfguess gs;
        gs.count = c.frames;
        gs.step = c.step;
        EXPECT_EQ(GSTimeTickText(gs).toStdString(), c.line);
    }
}
