// The picture under the equalizer's keyboard (670 x 52): each octave's
// number and the frequency of its C, aligned with the keyboard's octaves of
// 96 pixels, with the range of the coefficients. GUI thread.
#pragma once

#include <QImage>

QImage MakeOctaveScalePicture();
