/*
 * Draws the 670 x 52 grey strip shown under the keyboard. For each of the seven octaves it draws a
 * tick at the octave's left edge, the octave's number and the frequency of its C band. A centred
 * line at the bottom states the coefficients' range. The columns step by piano_octave_width, so
 * they line up with the keyboard's octaves.
 */
#include "app/tools/equa_scale.h"

#include <QFontDatabase>
#include <QPainter>

#include "app/tools/equa_curve.h"
#include "app/tools/piano_keys.h"

QImage MakeOctaveScalePicture() {
    QImage picture(670, 52, QImage::Format_RGB32);
    picture.fill(QColor(192, 192, 192));
    QPainter painter(&picture);
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(12);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (int octave = 0; octave < 7; ++octave) {
        const int left = octave * piano_octave_width;
        painter.drawLine(left, 0, left, 8);
        painter.drawText(QRect(left + 3, 2, piano_octave_width - 4, 16), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("Octave %1").arg(octave));
        // Band octave × 12 is that octave's C. For example, octave 3 is band 36. Its frequency
        // from EqBandFrequency prints with two decimals.
        painter.drawText(QRect(left + 3, 18, piano_octave_width - 4, 16), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("C %1 Hz").arg(EqBandFrequency(octave * 12), 0, 'f', 2));
    }
    painter.setPen(QColor(64, 64, 128));
    painter.drawText(QRect(0, 35, picture.width(), 16), Qt::AlignCenter,
                     QStringLiteral("Each band from 0 % (silent) to 100 % (unchanged)"));
    return picture;
}
