/*
 * Gives the equalizer bands their names, frequencies, colours and read-outs, and draws one band as
 * a column of the curve picture and of its small copy. The colour table is built once on first use
 * and then shared. DrawEqBand takes its colour from EqBandColour, so both pictures shade a band
 * alike.
 */
#include "app/tools/equa_curve.h"

#include <array>
#include <cmath>

#include "engine/algorithm_data.h"

namespace {

// One entry per value from 0 up to the midpoint; EqBandColour mirrors the upper half onto it.
constexpr int kColourCount = eq_max / 2 + 1;
constexpr ui::Colour kWhite = ui::rgbColour(255, 255, 255);

const std::array<ui::Colour, kColourCount>& ColourTable() {
    static const std::array<ui::Colour, kColourCount> table = [] {
        std::array<ui::Colour, kColourCount> colours{};
        for (int i = 0; i < kColourCount; ++i) {
            // The shade is kept in single precision, as the table always was.
            const double a = static_cast<float>(i * 0.002);
            // Example: entry 250 gives a = 0.5, so grey 85 and blue 117; entry 500 gives a = 1.0,
            // so 128, 128, 192.
            const int grey = 42 + static_cast<int>(a * 86);
            const int blue = 42 + static_cast<int>(a * 150);
            colours[static_cast<size_t>(i)] = ui::rgbColour(grey, grey, blue);
        }
        return colours;
    }();
    return table;
}

}  // namespace

QString EqBandName(int band) {
    static const char* const names[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "B", "H"};
    // band % 12 picks the name within the octave: band 45 gives index 9, "A".
    return QString::fromLatin1(names[band % 12]);
}

double EqBandFrequency(int band) {
    const double exact = 440.0 * std::pow(2.0, (band - 45) / 12.0);
    // Example: band 46 gives 440 × 2^(1/12) ≈ 466.1638, returned as 466.16.
    return std::round(exact * 100.0) / 100.0;
}

ui::Colour EqBandColour(int value) {
    // Values above the midpoint mirror down: with eq_max 1000, value 700 uses entry 300.
    const int entry = value <= kColourCount - 1 ? value : eq_max - value;
    return ColourTable()[static_cast<size_t>(entry)];
}

QString EqBandReadout(int band, int value) {
    // The percent sign is appended as text: it is no conversion of its own.
    const QByteArray name = EqBandName(band).toLatin1();
    // band / 12 is the octave number: band 45 gives 3.
    return QString::asprintf("%-2s- %1d %7.2fHz  %3d", name.constData(), band / 12, EqBandFrequency(band), value / 10) +
           QStringLiteral("%  ");
}

QImage MakeEqAreaPicture() {
    QImage picture(eq_area_width, eq_area_height, QImage::Format_RGB32);
    picture.fill(Qt::white);
    return picture;
}

QImage MakeEqSmallPicture() {
    QImage picture(eq_small_width, eq_small_height, QImage::Format_RGB32);
    picture.fill(Qt::white);
    return picture;
}

void DrawEqBand(QImage& area, QImage& small, int band, int value, ui::Colour face) {
    const ui::Colour colour = EqBandColour(value);
    ui::Canvas curve(area);
    curve.moveTo(band, eq_area_height - 1);
    curve.setPenColour(colour);
    // The coloured run rises value·100/eq_max rows above the bottom row: 500 of 1000 ends at row
    // 50.
    curve.lineTo(band, eq_area_height - 1 - value * 100 / eq_max);
    curve.setPenColour(kWhite);
    curve.lineTo(band, 0);

    ui::Canvas copy(small);
    copy.moveTo(band, 0);
    copy.setPenColour(face);
    // The small copy spans 50 rows: 500 of 1000 puts the boundary at row 25.
    copy.lineTo(band, eq_small_height - 1 - value * 50 / eq_max);
    copy.setPenColour(colour);
    copy.lineTo(band, eq_small_height);
}
