// The equalizer's piano keyboard: seven octaves of 96 pixels (672 x 41),
// lowest at the left, band k on key k of it. Which key lies under a point,
// the keyboard's picture (drawn here, to the key geometry below) and the mark
// that shows the selected band on its key. GUI thread.
#pragma once

#include <QImage>

constexpr int piano_width = 672;
constexpr int piano_height = 41;
constexpr int piano_octave_width = 96;

// The band under (x, y) of a keyboard shown at width x height pixels; -1
// outside it and on the gaps between keys. The upper part (rows 0 .. 21 of
// 40) holds every key, the lower part only the white ones.
int PianoKeyAt(int x, int y, int width, int height);
// Whether the band's key is a black one.
bool PianoKeyIsBlack(int band);

// White keys with black ones over their upper part, every key matching the
// ranges PianoKeyAt picks.
QImage MakePianoPicture();
// The band's mark on its key: red on a white key, white on a black one;
// `shown` false draws it in the key's own colour, which removes it.
void DrawPianoMark(QImage& keyboard, int band, bool shown);
