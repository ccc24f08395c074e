/*
 * Draws each of the program's pictures with QPainter onto a newly made image, so nothing is kept
 * between calls. The shared helpers fill an image with a colour (filledImage) and draw a tilted
 * note head with its stem (drawNote), which the logo, splash, about background and tile all use.
 * The logo is a gradient sky with a sine wave and three bobbing notes, all driven by one phase
 * angle: LogoFrame spreads that phase over a full turn across kLogoFrameCount frames, and
 * StillLogo fixes it. GlyphIcon draws each tool-bar glyph on a ten-by-ten grid scaled to the
 * requested size.
 */
#include "app/shell/pictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <numbers>

namespace {

// Palette shared by the logo, splash, close picture and glyphs; the splash and close picture also
// paint their backgrounds with kNight.
const QColor kNight(32, 11, 94);
const QColor kGold(240, 190, 60);
const QColor kSky(120, 170, 240);

// Premultiplied ARGB keeps alpha, so Qt::transparent gives the close picture and glyphs a
// see-through background.
QImage filledImage(QSize size, const QColor& fill) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    return image;
}

// A note head with its stem at (x, y), scaled by `unit`.
void drawNote(QPainter& painter, double x, double y, double unit, const QColor& colour) {
    // Rotating inside save/restore tilts only the head by 20 degrees around (x, y), so the stem
    // below is drawn in the caller's unrotated coordinates.
    painter.save();
    painter.setPen(QPen(colour, std::max(1.0, unit * 0.35)));
    painter.setBrush(colour);
    painter.translate(x, y);
    painter.rotate(-20);
    painter.drawEllipse(QPointF(0, 0), unit * 1.3, unit * 0.9);
    painter.restore();
    // restore() put the caller's pen back, so the note pen is set again for the stem, which rises
    // 6 units from the head's right side; the caller's brush stays restored.
    painter.setPen(QPen(colour, std::max(1.0, unit * 0.35)));
    painter.drawLine(QPointF(x + unit * 1.15, y), QPointF(x + unit * 1.15, y - unit * 6));
}

// phase shifts both the wave and the note heights, so consecutive phases make the animation.
void drawLogo(QPainter& painter, QSize size, double phase) {
    const double w = size.width();
    const double h = size.height();
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, kNight.lighter(150));
    sky.setColorAt(1, kNight);
    painter.fillRect(QRectF(0, 0, w, h), sky);
    // A sound wave turning into bars of notes.
    painter.setPen(QPen(kSky, std::max(1.0, h / 30)));
    QPainterPath wave;
    // x / w * 4π puts two full sine periods across the width, centred at 70% of the height with an
    // amplitude of 12% of it.
    for (int x = 0; x <= static_cast<int>(w); ++x) {
        const double y = h * 0.7 + std::sin(x / w * 4 * std::numbers::pi + phase) * h * 0.12;
        if (x == 0) wave.moveTo(x, y); else wave.lineTo(x, y);
    }
    painter.drawPath(wave);
    // For a 70 px high logo, unit is 5, giving heads about 13 by 9 px and stems 30 px long.
    const double unit = h / 14;
    for (int i = 0; i < 3; ++i) {
        // The three notes sit at 20%, 48% and 76% of the width.
        const double x = w * (0.2 + 0.28 * i);
        // A 2.1 radian offset per note makes the notes rise and fall out of step with each other.
        const double lift = std::sin(phase + i * 2.1) * h * 0.08;
        drawNote(painter, x, h * 0.5 + lift, unit, kGold);
    }
}

}  // namespace

QImage LogoFrame(int frame, QSize size) {
    QImage image = filledImage(size, kNight);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Frame 3 of 12 gives phase π/2; frame 12 gives 2π, which draws the same picture as frame 0,
    // so the animation loops seamlessly.
    drawLogo(painter, size, 2 * std::numbers::pi * frame / kLogoFrameCount);
    return image;
}

QImage StillLogo(QSize size) {
    QImage image = filledImage(size, kNight);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // A fixed phase, so every call draws the same pose.
    drawLogo(painter, size, 0.6);
    return image;
}

QImage SplashPicture(QSize size) {
    QImage image = filledImage(size, kNight);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = size.width();
    const double h = size.height();
    QLinearGradient glow(0, 0, 0, h);
    glow.setColorAt(0, kNight);
    glow.setColorAt(0.55, kNight.lighter(180));
    glow.setColorAt(1, kNight);
    painter.fillRect(image.rect(), glow);
    // Five staff lines with notes rising along them.
    painter.setPen(QPen(QColor(200, 200, 255, 140), 1.5));
    // The staff's five lines are 12 px apart, starting at 52% of the height and inset 16 px from
    // each side.
    const double staffTop = h * 0.52;
    for (int line = 0; line < 5; ++line) painter.drawLine(QPointF(16, staffTop + line * 12), QPointF(w - 16, staffTop + line * 12));
    // Six notes run evenly from x 40 to w - 40 and rise 8 px each; at w = 400 they sit at x 40,
    // 104, 168, 232, 296, 360.
    for (int i = 0; i < 6; ++i) drawNote(painter, 40 + i * (w - 80) / 5, staffTop + 48 - i * 8, 5, kGold);
    QFont title(QStringLiteral("DejaVu Sans"));
    // The title scales with the width: at w = 400 its pixel size is 95.
    title.setPixelSize(static_cast<int>(w / 4.2));
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(kGold);
    painter.drawText(QRectF(0, h * 0.12, w, h * 0.2), Qt::AlignCenter, QStringLiteral("KUVO"));
    QFont line(QStringLiteral("DejaVu Sans"));
    line.setPixelSize(17);
    painter.setFont(line);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(0, h * 0.32, w, 30), Qt::AlignCenter, QStringLiteral("Kestrelvandomires System"));
    painter.drawText(QRectF(0, h * 0.80, w, 30), Qt::AlignCenter, QStringLiteral("Recorded music into MIDI"));
    line.setPixelSize(14);
    painter.setFont(line);
    painter.drawText(QRectF(0, h * 0.87, w, 30), Qt::AlignCenter, QStringLiteral("Version 2.7"));
    return image;
}

QImage AboutBackground(QSize size) {
    QImage image = filledImage(size, Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient paper(0, 0, 0, size.height());
    paper.setColorAt(0, QColor(235, 238, 255));
    paper.setColorAt(1, QColor(200, 205, 240));
    painter.fillRect(image.rect(), paper);
    painter.setPen(QPen(QColor(150, 150, 200, 120), 1));
    // The staff and notes use fixed coordinates, from y 300 to 336, and do not scale with size; in
    // a shorter image they fall outside it and are not drawn.
    for (int line = 0; line < 5; ++line) painter.drawLine(0, 300 + line * 9, size.width(), 300 + line * 9);
    // i % 4 repeats the heights 330, 325, 320, 315 twice across the eight notes, spaced 48 px
    // apart.
    for (int i = 0; i < 8; ++i) drawNote(painter, 24 + i * 48, 330 - (i % 4) * 5, 4, QColor(120, 110, 190, 150));
    return image;
}

QImage ClosePicture(QSize size) {
    QImage image = filledImage(size, Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(kNight);
    painter.setPen(QPen(kGold, 1.5));
    // The 1 px inset keeps the 1.5 px border inside the image instead of clipped at its edge.
    painter.drawRoundedRect(QRectF(image.rect()).adjusted(1, 1, -1, -1), 6, 6);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(14);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("OK"));
    return image;
}

QImage BackgroundTile() {
    // The staff lines span the whole 128 px width, and the line and note colours sit just above
    // the fill, so side-by-side tiles form an unbroken, faint pattern.
    QImage image = filledImage(QSize(128, 128), QColor(96, 104, 128));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(112, 120, 146), 1));
    for (int line = 0; line < 5; ++line) painter.drawLine(0, 40 + line * 8, 128, 40 + line * 8);
    drawNote(painter, 30, 64, 3.5, QColor(120, 128, 156));
    drawNote(painter, 84, 52, 3.5, QColor(120, 128, 156));
    return image;
}

QIcon GlyphIcon(Glyph glyph, QSize size) {
    QImage image = filledImage(size, Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = size.width();
    const double h = size.height();
    // Every glyph is laid out in units of a tenth of the smaller side; at 24 by 24, u is 2.4, so
    // the Record circle has a radius of 7.2.
    const double u = std::min(w, h) / 10;
    painter.setPen(QPen(kNight, std::max(1.0, u * 0.6), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // box is the image minus a one-unit margin; Save and Options shrink it further.
    const QRectF box(u, u, w - 2 * u, h - 2 * u);
    // The switch has no default, so a value outside the enum returns a fully transparent icon.
    switch (glyph) {
        case Glyph::Open: {
            painter.setBrush(kGold);
            QPolygonF folder({{u, 3 * u}, {4 * u, 3 * u}, {5 * u, 4 * u}, {9 * u, 4 * u}, {9 * u, 8.5 * u}, {u, 8.5 * u}});
            painter.drawPolygon(folder);
            break;
        }
        case Glyph::Save:
            painter.setBrush(kSky);
            painter.drawRect(box.adjusted(u, u, -u, -u));
            painter.setBrush(Qt::white);
            painter.drawRect(QRectF(3 * u, 2 * u, 4 * u, 2.5 * u));
            break;
        case Glyph::Close:
            // Close replaces the outline pen with a wider red one, so its cross is drawn with red
            // strokes.
            painter.setPen(QPen(QColor(190, 30, 30), u * 1.2, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(QPointF(2.5 * u, 2.5 * u), QPointF(7.5 * u, 7.5 * u));
            painter.drawLine(QPointF(7.5 * u, 2.5 * u), QPointF(2.5 * u, 7.5 * u));
            break;
        case Glyph::Record:
            painter.setBrush(QColor(220, 40, 40));
            painter.drawEllipse(QPointF(w / 2, h / 2), 3 * u, 3 * u);
            break;
        case Glyph::Go:
            painter.setBrush(QColor(40, 170, 60));
            painter.drawPolygon(QPolygonF({{3 * u, 2 * u}, {8 * u, 5 * u}, {3 * u, 8 * u}}));
            break;
        case Glyph::Settings:
            painter.setBrush(kSky);
            painter.drawEllipse(QPointF(w / 2, h / 2), 3.2 * u, 3.2 * u);
            painter.setBrush(Qt::white);
            painter.drawEllipse(QPointF(w / 2, h / 2), 1.2 * u, 1.2 * u);
            break;
        case Glyph::Equalizer:
            painter.setBrush(kGold);
            for (int bar = 0; bar < 4; ++bar) {
                // (bar * 3) % 5 gives tops of 2, 5, 3, 6 units, so the bar heights (8.5 - top) are
                // 6.5, 3.5, 5.5 and 2.5.
                const double top = (2 + (bar * 3) % 5) * u;
                painter.drawRect(QRectF((1.5 + bar * 2) * u, top, 1.4 * u, 8.5 * u - top));
            }
            break;
        case Glyph::Options:
            painter.setBrush(Qt::white);
            painter.drawRect(box.adjusted(u, 0, -u, 0));
            // Three text lines, 1.8 units apart, starting at 3.5 units down the page.
            for (int line = 0; line < 3; ++line) painter.drawLine(QPointF(3.5 * u, (3.5 + 1.8 * line) * u), QPointF(6.5 * u, (3.5 + 1.8 * line) * u));
            break;
        case Glyph::Arrange:
            painter.setBrush(kSky);
            painter.drawRect(QRectF(u, u, 8 * u, 3.5 * u));
            painter.drawRect(QRectF(u, 5.5 * u, 3.5 * u, 3.5 * u));
            painter.drawRect(QRectF(5.5 * u, 5.5 * u, 3.5 * u, 3.5 * u));
            break;
        case Glyph::Mixer:
            for (int fader = 0; fader < 3; ++fader) {
                const double x = (2.5 + fader * 2.5) * u;
                painter.drawLine(QPointF(x, 1.5 * u), QPointF(x, 8.5 * u));
                painter.setBrush(kGold);
                // The fader knobs step down 1.5 units each, from 3 to 6 units, on tracks 2.5 units
                // apart.
                painter.drawRect(QRectF(x - u, (3 + fader * 1.5) * u, 2 * u, u));
            }
            break;
        case Glyph::SyncPlay:
            painter.setBrush(QColor(40, 170, 60));
            painter.drawPolygon(QPolygonF({{1.5 * u, 2 * u}, {5 * u, 5 * u}, {1.5 * u, 8 * u}}));
            painter.setBrush(kSky);
            painter.drawPolygon(QPolygonF({{5 * u, 2 * u}, {8.5 * u, 5 * u}, {5 * u, 8 * u}}));
            break;
    }
    // The icon holds this one pixmap; QIcon scales it when asked for another size.
    return QIcon(QPixmap::fromImage(image));
}
