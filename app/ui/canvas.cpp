#include "app/ui/canvas.h"

#include <QPainter>
#include <cstdlib>

#include "app/ui/guard.h"

namespace ui {

QRgb toQRgb(Colour colour) { return qRgb(colour & 0xff, (colour >> 8) & 0xff, (colour >> 16) & 0xff); }

Colour fromQRgb(QRgb rgb) { return rgbColour(qRed(rgb), qGreen(rgb), qBlue(rgb)); }

Canvas::Canvas(QImage& image) : image_(image) {}

void Canvas::plot(int x, int y) {
    if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height()) return;
    auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
    const QRgb colour = toQRgb(pen_);
    line[x] = mode_ == PenMode::Xor ? (0xff000000u | ((line[x] ^ colour) & 0x00ffffffu)) : colour;
}

void Canvas::moveTo(int x, int y) { position_ = QPoint(x, y); }

void Canvas::lineTo(int x, int y) {
    // Bresenham from the pen position, stopping one pixel short of (x, y).
    int x0 = position_.x();
    int y0 = position_.y();
    const int dx = std::abs(x - x0);
    const int dy = -std::abs(y - y0);
    const int sx = x0 < x ? 1 : -1;
    const int sy = y0 < y ? 1 : -1;
    int error = dx + dy;
    while (x0 != x || y0 != y) {
        plot(x0, y0);
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x0 += sx;
        }
        if (twice <= dx) {
            error += dx;
            y0 += sy;
        }
    }
    position_ = QPoint(x, y);
}

void Canvas::fillRect(const QRect& rect) {
    QPainter painter(&image_);
    painter.fillRect(rect, QColor::fromRgb(toQRgb(brush_)));
}

void Canvas::rectangle(const QRect& rect) {
    fillRect(rect.adjusted(1, 1, -1, -1));
    const int right = rect.x() + rect.width() - 1;
    const int bottom = rect.y() + rect.height() - 1;
    moveTo(rect.x(), rect.y());
    lineTo(right, rect.y());
    lineTo(right, bottom);
    lineTo(rect.x(), bottom);
    lineTo(rect.x(), rect.y());
}

void Canvas::setPixel(int x, int y, Colour colour) {
    if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height()) return;
    image_.setPixel(x, y, toQRgb(colour));
}

Colour Canvas::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height()) return 0;
    return fromQRgb(image_.pixel(x, y));
}

void Canvas::textOut(int x, int y, const QString& text) {
    QPainter painter(&image_);
    painter.setFont(font_);
    painter.setPen(QColor::fromRgb(toQRgb(pen_)));
    painter.drawText(QPoint(x, y + painter.fontMetrics().ascent()), text);
}

void Canvas::draw(int x, int y, const QImage& picture) {
    QPainter painter(&image_);
    painter.drawImage(QPoint(x, y), picture);
}

void Canvas::stretchDraw(const QRect& target, const QImage& picture) {
    QPainter painter(&image_);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(target, picture);
}

PaintBox::PaintBox(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void PaintBox::paintEvent(QPaintEvent*) {
    if (image_.size() != size()) {
        image_ = QImage(size(), QImage::Format_RGB32);
        image_.fill(palette().window().color());
    }
    if (onPaint) {
        Canvas canvas(image_);
        guarded([&] { onPaint(canvas); });
    }
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), image_);
}

}  // namespace ui
