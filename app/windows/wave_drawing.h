// The wave window's pictures: the waveform from its display points, the
// selection and play lines drawn and removed with an XOR pen, and the time
// ruler under the waveform.
//
// Positions are samples at 22050 per second; display points are sample
// values + 0x8000 (0 .. 65535, silence at 32768). Every product of a
// position and a pixel count is taken in 64 bits, so long files never wrap.
// Pure drawing on a canvas handed in; GUI thread.
#pragma once

#include <QString>
#include <cstdint>

#include "app/ui/canvas.h"

namespace wave_drawing {

constexpr int32_t kPointCount = 5000;
constexpr int32_t kRate = 22050;
constexpr ui::Colour kWaveColour = ui::rgbColour(128, 128, 255);
constexpr ui::Colour kPlayLineColour = ui::rgbColour(255, 255, 95);
constexpr ui::Colour kSelectionColour = ui::rgbColour(255, 255, 255);

// The column of sample `position` in a picture `width` pixels wide showing
// `length` samples.
int SampleColumn(int64_t position, int width, int64_t length);
// The sample under column `x`, as a fraction.
double ColumnSample(int x, int width, int64_t length);

// Clears the picture strip by strip and draws the points and the centre line.
void DrawWaveform(ui::Canvas& canvas, const int32_t (&points)[kPointCount]);
// A full-height XOR line at sample `position`: drawn twice it is gone.
void XorLine(ui::Canvas& canvas, ui::Colour colour, int64_t position, int64_t length);

// The ruler: a tick every 5 pixels, a longer one with the time in seconds
// wherever the previous label leaves room. `waveWidth` is the waveform's
// width the times are measured against.
void DrawTimeLine(ui::Canvas& canvas, int waveWidth, int waveHeight, int64_t length);

// "%0.2lf" of samples as seconds.
QString Seconds(int64_t samples);

}  // namespace wave_drawing
