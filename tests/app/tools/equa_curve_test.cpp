/*
 * Tests the equaliser helpers: a band's name, frequency, colour and text read-out, and the drawing
 * of one band into the curve picture and its small copy. The band tests read single pixels back
 * from QImages and compare them as ui::Colour values. The keyboard tests check three things.
 * PianoKeyAt scales a point from the shown size to the keyboard's own size, and the picture's
 * colour at each hit point matches whether that key is black. Drawing a mark and then removing it
 * restores the picture exactly.
 */
#include "app/tools/equa_curve.h"

#include <gtest/gtest.h>

#include "app/tools/piano_keys.h"

namespace {

constexpr ui::Colour kWhite = ui::rgbColour(255, 255, 255);
constexpr ui::Colour kFace = ui::rgbColour(212, 208, 200);

// Reads one pixel as a ui::Colour so it compares directly with the expected colours.
ui::Colour PixelAt(const QImage& picture, int x, int y) { return ui::fromQRgb(picture.pixel(x, y)); }

}  // namespace

TEST(EqBands, EachBandHasItsNameOctaveAndFrequency) {
    struct Case {
        int band;
        const char* name;
        double frequency;
    };
    // Band 0 is C at 32.70 Hz and each band is a semitone above the last: band 45 gives 32.70 *
    // 2^(45/12), about 440 Hz.
    const Case cases[] = {
        {0, "C", 32.70}, {1, "C#", 34.65}, {45, "A", 440.00}, {46, "B", 466.16}, {47, "H", 493.88}, {83, "H", 3951.07},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.band);
        EXPECT_EQ(EqBandName(c.band), QString::fromLatin1(c.name));
        EXPECT_DOUBLE_EQ(EqBandFrequency(c.band), c.frequency);
    }
}

TEST(EqBands, TheColourIsDarkGreyAtBothEndsAndLavenderInTheMiddle) {
    EXPECT_EQ(EqBandColour(0), ui::rgbColour(42, 42, 42));
    EXPECT_EQ(EqBandColour(1000), ui::rgbColour(42, 42, 42));
    EXPECT_EQ(EqBandColour(500), ui::rgbColour(128, 128, 192));
    // At 250 each channel lies halfway from the end colour to the middle one: (42 + 128) / 2 = 85
    // and (42 + 192) / 2 = 117.
    EXPECT_EQ(EqBandColour(250), ui::rgbColour(85, 85, 117));
    EXPECT_EQ(EqBandColour(750), EqBandColour(250));
}

TEST(EqBands, TheReadOutEndsInAPercentSignAfterTheValue) {
    struct Case {
        int band;
        int value;
        const char* text;
    };
    // The read-out is the name padded to two characters, a dash, the octave band / 12, the
    // frequency right-aligned in seven characters, and value / 10 as a percent in three: 55 gives
    // 5%, and band 83 gives octave 6.
    const Case cases[] = {
        {45, 1000, "A - 3  440.00Hz  100%  "},
        {1, 55, "C#- 0   34.65Hz    5%  "},
        {83, 0, "H - 6 3951.07Hz    0%  "},
        {46, 500, "B - 3  466.16Hz   50%  "},
    };
    for (const Case& c : cases) EXPECT_EQ(EqBandReadout(c.band, c.value), QString::fromLatin1(c.text));
}

TEST(EqBands, ABandIsDrawnInItsColourUpToItsValueAndItsCopyBelowIt) {
    struct Case {
        int value;
        int firstColouredRow;      // of the curve; rows above it up to row 1 are white
        int firstColouredCopyRow;  // of the small copy; rows above it are the face colour
    };
    // The cases fit first coloured row = 101 - value / 10 and copy row = 50 - value / 20 in
    // integer division: 990 gives rows 2 and 1, and 10 gives rows 100 and 50.
    const Case cases[] = {{1000, 1, 0}, {500, 51, 25}, {0, 101, 50}, {10, 100, 50}, {990, 2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        QImage area = MakeEqAreaPicture();
        // The black background shows which pixels the drawing touched: row 0 and the neighbouring
        // columns must stay black.
        area.fill(Qt::black);
        QImage small = MakeEqSmallPicture();
        DrawEqBand(area, small, 7, c.value, kFace);
        const ui::Colour colour = EqBandColour(c.value);
        // The top row is the curve's margin: no band reaches it.
        EXPECT_EQ(PixelAt(area, 7, 0), ui::rgbColour(0, 0, 0));
        for (int row = 1; row < eq_area_height; ++row)
            ASSERT_EQ(PixelAt(area, 7, row), row < c.firstColouredRow ? kWhite : colour) << "row " << row;
        for (int row = 0; row < eq_small_height; ++row)
            ASSERT_EQ(PixelAt(small, 7, row), row < c.firstColouredCopyRow ? kFace : colour) << "copy row " << row;
        // Only column 7, the band's own column, is drawn.
        EXPECT_EQ(PixelAt(area, 6, 100), ui::rgbColour(0, 0, 0));
        EXPECT_EQ(PixelAt(area, 8, 100), ui::rgbColour(0, 0, 0));
    }
}

TEST(PianoKeys, EachPointPicksTheKeyWhoseRangeHoldsIt) {
    struct Case {
        int x, y;
        int band;
    };
    // At the keyboard's own size, 672 x 40: rows 0 .. 21 are the upper part.
    const Case cases[] = {
        {6, 30, 0},    {12, 5, 1},   {12, 21, 1},   {12, 22, -1}, {2, 22, 0},   {0, 5, -1},   {1, 30, -1},
        {8, 5, -1},    {32, 5, -1},  {34, 5, -1},   {35, 5, 4},   {94, 5, -1},  {95, 30, -1}, {102, 30, 12},
        {363, 30, 45}, {372, 5, 46}, {377, 30, 47}, {671, 5, -1}, {669, 5, 83}, {-1, 5, -1},  {672, 5, -1},
        {5, -1, -1},   {5, 40, -1},  {70, 5, 8},    {70, 30, 9},
    };
    // -1 means the point hits no key: the gaps beside black keys in the upper rows, the outer
    // columns, and anything outside 0..671 by 0..39.
    for (const Case& c : cases) EXPECT_EQ(PianoKeyAt(c.x, c.y, piano_width, 40), c.band) << c.x << ", " << c.y;
    // Shown at another size, the point is scaled to the keyboard's first.
    EXPECT_EQ(PianoKeyAt(726, 80, 2 * piano_width, 90), 45);
    // At 45 rows high, 25 scales to row 22 in the lower part, while 24 scales to row 21 in the
    // upper part, where this point hits no key.
    EXPECT_EQ(PianoKeyAt(359, 25, piano_width, 45), 45);
    EXPECT_EQ(PianoKeyAt(359, 24, piano_width, 45), -1);
}

TEST(PianoKeys, ThePictureShowsEachKeyWhereItsRangeLies) {
    const QImage keyboard = MakePianoPicture();
    ASSERT_EQ(keyboard.size(), QSize(piano_width, piano_height));
    for (int y = 0; y < piano_height; ++y) {
        for (int x = 0; x < piano_width; ++x) {
            const int band = PianoKeyAt(x, y, piano_width, piano_height);
            // Points on no key, such as borders, are not checked.
            if (band < 0) continue;
            const ui::Colour expected = PianoKeyIsBlack(band) ? ui::rgbColour(0, 0, 0) : kWhite;
            ASSERT_EQ(PixelAt(keyboard, x, y), expected) << "band " << band << " at " << x << ", " << y;
        }
    }
}

TEST(PianoKeys, AMarkDrawnAndRemovedLeavesTheKeyAsItWas) {
    const QImage keyboard = MakePianoPicture();
    for (int band : {0, 1, 4, 45, 46, 47, 83}) {
        SCOPED_TRACE(band);
        QImage marked = keyboard;
        DrawPianoMark(marked, band, true);
        // The mark changes the picture, and removing it restores every pixel.
        EXPECT_NE(marked, keyboard);
        DrawPianoMark(marked, band, false);
        EXPECT_EQ(marked, keyboard);
    }
}

TEST(PianoKeys, TheMarkIsRedOnAWhiteKeyAndWhiteOnABlackOne) {
    struct Case {
        int band;
        int x, y;  // the mark's centre
        ui::Colour inside;
    };
    // Band 45 is a white key that is marked in red, and band 46 a black key that is marked in
    // white.
    const Case cases[] = {
        {45, 363, 30, ui::rgbColour(255, 0, 0)}, {46, 372, 12, kWhite}, {0, 6, 30, ui::rgbColour(255, 0, 0)}};
    for (const Case& c : cases) {
        QImage marked = MakePianoPicture();
        DrawPianoMark(marked, c.band, true);
        EXPECT_EQ(PixelAt(marked, c.x, c.y), c.inside) << c.band;
    }
}
