/*
 * Each player glyph is drawn with QPainter into a transparent image, and two drawings are packed
 * into one icon: a coloured fill with a dark edge for the normal state, and a grey fill with a
 * grey edge for the disabled state.
 */
#include "app/windows/player_glyphs.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <algorithm>

namespace {

QImage drawGlyph(PlayerGlyph glyph, QSize size, const QColor& fill, const QColor& edge) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Shapes sit on a 10-by-10 grid taken from the shorter side, so a 20×16 size gives u = 1.6 and
    // the glyph fills only the top-left 16×16 pixels.
    const double u = std::min(size.width(), size.height()) / 10.0;
    // The edge is 0.4u wide but never thinner than one pixel, so u = 1.6 gives 0.64, which becomes
    // 1.
    painter.setPen(QPen(edge, std::max(1.0, u * 0.4), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(fill);
    switch (glyph) {
        case PlayerGlyph::Play:
            painter.drawPolygon(QPolygonF({{3 * u, 2 * u}, {8 * u, 5 * u}, {3 * u, 8 * u}}));
            break;
        case PlayerGlyph::PlayAll:
            // Two arrows: play from the start to the end.
            painter.drawPolygon(QPolygonF({{1.5 * u, 2 * u}, {5 * u, 5 * u}, {1.5 * u, 8 * u}}));
            painter.drawPolygon(QPolygonF({{5 * u, 2 * u}, {8.5 * u, 5 * u}, {5 * u, 8 * u}}));
            break;
        case PlayerGlyph::Pause:
            // Two bars, each 1.8u wide, leave a 1.4u gap between them, from 4.3u to 5.7u.
            painter.drawRect(QRectF(2.5 * u, 2 * u, 1.8 * u, 6 * u));
            painter.drawRect(QRectF(5.7 * u, 2 * u, 1.8 * u, 6 * u));
            break;
        case PlayerGlyph::Stop:
            // A 5u square that leaves a 2.5u margin on each side of the grid.
            painter.drawRect(QRectF(2.5 * u, 2.5 * u, 5 * u, 5 * u));
            break;
    }
    return image;
}

QColor colourOf(PlayerGlyph glyph) {
    switch (glyph) {
        case PlayerGlyph::Play: return QColor(40, 170, 60);
        case PlayerGlyph::PlayAll: return QColor(40, 130, 170);
        case PlayerGlyph::Pause: return QColor(240, 190, 60);
        case PlayerGlyph::Stop: return QColor(200, 40, 40);
    }
    // Reached only by a value outside the four enumerators.
    return Qt::black;
}

}  // namespace

QIcon PlayerGlyphIcon(PlayerGlyph glyph, QSize size) {
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(drawGlyph(glyph, size, colourOf(glyph), QColor(32, 11, 94))), QIcon::Normal);
    icon.addPixmap(QPixmap::fromImage(drawGlyph(glyph, size, QColor(200, 200, 200), QColor(140, 140, 140))),
                   QIcon::Disabled);
    return icon;
}
