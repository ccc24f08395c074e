#include "app/tools/piano_keys.h"

#include <QPainter>

namespace {

// One semitone of an octave: its column ranges (inclusive) in the upper and
// the lower part (lower -1 .. -1: a black key, no lower part) and its mark.
struct Semitone {
    int upperFirst, upperLast;
    int lowerFirst, lowerLast;
    int markX, markY;
};

constexpr Semitone kSemitones[12] = {
    {2, 7, 2, 10, 6, 32},      // C
    {9, 15, -1, -1, 12, 14},   // C#
    {17, 23, 15, 24, 20, 32},  // D
    {25, 31, -1, -1, 28, 14},  // D#
    {35, 37, 29, 37, 33, 32},  // E
    {42, 47, 42, 50, 46, 32},  // F
    {49, 55, -1, -1, 52, 14},  // F#
    {57, 63, 55, 65, 60, 32},  // G
    {65, 70, -1, -1, 68, 14},  // G#
    {73, 79, 70, 80, 75, 32},  // A
    {81, 87, -1, -1, 84, 14},  // B
    {88, 93, 85, 93, 89, 32},  // H
};

constexpr int kRows = 40;          // the rows the key ranges are counted in
constexpr int kLastUpperRow = 21;  // rows 0 .. 21 are the upper part
constexpr int kBlackKeyRows = 23;  // picture rows the black keys cover

const Semitone& SemitoneOf(int band) { return kSemitones[band % 12]; }

}  // namespace

bool PianoKeyIsBlack(int band) { return SemitoneOf(band).lowerFirst < 0; }

int PianoKeyAt(int x, int y, int width, int height) {
    if (x < 0 || y < 0 || x >= width || y >= height) return -1;
    const int column = x * piano_width / width;
    const int row = y * kRows / height;
    const int octave = column / piano_octave_width;
    const int c = column % piano_octave_width;
    for (int s = 0; s < 12; ++s) {
        const Semitone& key = kSemitones[s];
        const bool hit = row <= kLastUpperRow ? key.upperFirst <= c && c <= key.upperLast
                                              : key.lowerFirst >= 0 && key.lowerFirst <= c && c <= key.lowerLast;
        if (hit) return octave * 12 + s;
    }
    return -1;
}

QImage MakePianoPicture() {
    QImage picture(piano_width, piano_height, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    const QColor line(Qt::black);
    for (int octave = 0; octave < 7; ++octave) {
        const int left = octave * piano_octave_width;
        // A white key's edge lies in the gap after its lower range (C's at
        // the octave's first column), so no edge crosses a range of its own.
        painter.fillRect(left, 0, 1, piano_height, line);
        for (int s = 0; s < 11; ++s) {
            const Semitone& key = kSemitones[s];
            if (key.lowerFirst < 0) continue;
            painter.fillRect(left + key.lowerLast + 1, 0, 1, piano_height, line);
        }
        for (const Semitone& key : kSemitones) {
            if (key.lowerFirst >= 0) continue;
            painter.fillRect(left + key.upperFirst, 0, key.upperLast - key.upperFirst + 1, kBlackKeyRows, line);
        }
    }
    return picture;
}

void DrawPianoMark(QImage& keyboard, int band, bool shown) {
    const Semitone& key = SemitoneOf(band);
    const bool black = key.lowerFirst < 0;
    QColor pen, brush;
    if (!shown) {
        pen = brush = black ? Qt::black : Qt::white;
    } else {
        pen = Qt::red;
        brush = black ? Qt::white : Qt::red;
    }
    const int x = key.markX + piano_octave_width * (band / 12);
    const int y = key.markY;
    QPainter painter(&keyboard);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(pen);
    painter.setBrush(brush);
    // The ellipse with corners (x - 2, y - 6) and (x + 2, y + 2), the last
    // column and row outside it.
    painter.drawEllipse(QRect(x - 2, y - 6, 4, 8));
}
