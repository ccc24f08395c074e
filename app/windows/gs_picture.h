// The GS window's picture and its length line, made from GS pitch data.
//
// The picture is 450 columns of time by 84 rows of semitone bands, the
// highest band at the top; each cell is a pure green whose brightness falls
// with the cell's distance below the document's highest level, black from
// 4995 below. Data with no frames gives a black picture; only the frames
// the document holds are read. Any thread.
#pragma once

#include <QImage>
#include <QString>

class hfguess;

constexpr int gs_picture_width = 450;
constexpr int gs_picture_height = 84;

QImage BuildGSPicture(const hfguess& gs);
// "Length: N s   Time Tick: T ms": the length in whole seconds, the frame
// step in milliseconds rounded up.
QString GSTimeTickText(const hfguess& gs);
