/*
 * Draws the wave window's pictures on a canvas handed in and keeps no state between calls. Sample
 * positions and pixel columns convert by plain proportion. The waveform is painted from its 5000
 * display points in 100 strips, selection and play lines are XOR lines that a second draw removes,
 * and the ruler labels its ticks in seconds at 22050 samples per second.
 */
#include "app/windows/wave_drawing.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPalette>

namespace wave_drawing {

// Worked: sample 11025 of 22050 in a 500-pixel picture lands in column 250; an empty file puts
// every position in column 0.
int SampleColumn(int64_t position, int width, int64_t length) {
    if (length <= 0) return 0;
    return static_cast<int>(position * width / length);
}

// The inverse of SampleColumn, kept fractional: column 250 of 500 over 22050 samples gives
// 11025.0.
double ColumnSample(int x, int width, int64_t length) {
    if (width <= 0 || length <= 0) return 0.0;
    const double pixelsPerSample = static_cast<double>(width) / static_cast<double>(length);
    return x / pixelsPerSample;
}

void DrawWaveform(ui::Canvas& canvas, const int32_t (&points)[kPointCount]) {
    const int64_t width = canvas.width();
    const int64_t height = canvas.height();
    canvas.setBrushColour(ui::rgbColour(255, 255, 255));
    canvas.setPenColour(kWaveColour);
    canvas.setPenMode(ui::PenMode::Copy);
    // The first segment starts on the centre line; each strip is cleared just before its 50 points
    // are drawn, and the pen runs on from the previous strip's last point.
    canvas.moveTo(0, static_cast<int>(height / 2));
    constexpr int kStrips = 100;
    constexpr int kStripPoints = kPointCount / kStrips;
    for (int strip = 0; strip < kStrips; ++strip) {
        const int left = static_cast<int>(strip * width / kStrips);
        const int right = static_cast<int>((strip + 1) * width / kStrips);
        canvas.fillRect(QRect(QPoint(left, 0), QPoint(right - 1, static_cast<int>(height) - 1)));
        // A point of 32768 lands at half the height, 0 at the top and 65535 just above the bottom.
        for (int j = strip * kStripPoints; j < (strip + 1) * kStripPoints; ++j)
            canvas.lineTo(static_cast<int>(j * width / kPointCount), static_cast<int>(points[j] * height / 65536));
    }
    // The centre line is drawn last, over the waveform.
    canvas.setPenColour(0);
    canvas.moveTo(0, static_cast<int>(height / 2));
    canvas.lineTo(static_cast<int>(width), static_cast<int>(height / 2));
}

void XorLine(ui::Canvas& canvas, ui::Colour colour, int64_t position, int64_t length) {
    const int x = SampleColumn(position, canvas.width(), length);
    canvas.setPenColour(colour);
    canvas.setPenMode(ui::PenMode::Xor);
    canvas.moveTo(x, 0);
    canvas.lineTo(x, canvas.height());
    // Back to copy mode, so the caller's next drawing is not XORed.
    canvas.setPenMode(ui::PenMode::Copy);
}

void DrawTimeLine(ui::Canvas& canvas, int waveWidth, int waveHeight, int64_t length) {
    const QPalette palette = QApplication::palette();
    canvas.setBrushColour(ui::fromQRgb(palette.button().color().rgb()));
    canvas.fillRect(QRect(0, 0, waveWidth, waveHeight));
    QFont font = QApplication::font();
    font.setPointSize(8);
    canvas.setFont(font);
    canvas.setPenColour(ui::fromQRgb(palette.windowText().color().rgb()));
    canvas.setPenMode(ui::PenMode::Copy);
    const QFontMetrics metrics(font);
    int labelLimit = 0;
    for (int x = 0; x < canvas.width(); x += 5) {
        canvas.moveTo(x, 0);
        if (x >= labelLimit) {
            canvas.lineTo(x, 10);
            // Worked: a 10-second file (220500 samples) on a 500-pixel waveform labels x = 50 as
            // 1.00.
            const double seconds =
                waveWidth > 0 ? static_cast<double>(x) * static_cast<double>(length) / waveWidth / kRate : 0.0;
            const QString text = QString::asprintf("%0.2lf", seconds);
            canvas.textOut(x - 2, 13, text);
            // The limit grows from its own previous value, so labels keep
            // their spacing however the ticks fall.
            labelLimit += metrics.horizontalAdvance(text) + 10;
        } else {
            canvas.lineTo(x, 5);
        }
    }
}

QString Seconds(int64_t samples) { return QString::asprintf("%0.2lf", static_cast<double>(samples) / kRate); }

}  // namespace wave_drawing
