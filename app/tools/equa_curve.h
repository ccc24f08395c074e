// The equalizer's curve: the 84 semitone bands (band k is MIDI key k + 24,
// band 45 is 440 Hz), their names and frequencies, the colour a band is drawn
// in for its coefficient (0 .. 1000), the read-out of one band, and the
// drawing of one band into the curve's picture (84 x 101, one column per
// band, row 100 at the bottom) and into the status line's small copy of it
// (84 x 51). Pure drawing on pictures the caller owns; GUI thread.
#pragma once

#include <QImage>
#include <QString>

#include "app/ui/canvas.h"

constexpr int eq_area_width = 84;
constexpr int eq_area_height = 101;
constexpr int eq_small_width = 84;
constexpr int eq_small_height = 51;

// "C", "C#", "D", ... "B", "H" ("B" a semitone above "A", "H" below "C").
QString EqBandName(int band);
// 440 x 2^((band - 45) / 12) Hz, rounded to two decimals.
double EqBandFrequency(int band);
// Dark grey at 0 and 1000, lavender at 500, shading between.
ui::Colour EqBandColour(int value);
// "A - 3  440.00Hz  100%  ": name, octave, frequency and the coefficient in
// percent (tenths of the coefficient, truncated).
QString EqBandReadout(int band, int value);

// A picture of each size, white.
QImage MakeEqAreaPicture();
QImage MakeEqSmallPicture();
// Column `band` of both pictures for the coefficient `value`: in the curve the
// band's colour from the bottom up to the value and white above it (row 0
// stays as it was); in the small copy `face` above the value and the band's
// colour below it.
void DrawEqBand(QImage& area, QImage& small, int band, int value, ui::Colour face);
