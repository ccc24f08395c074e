/*
 * Maps the canvas calls onto a QImage. Coordinates in canvas pixels become device pixels through
 * deviceEdge. Single pixels are written into scan lines by plot, while fills, text and pictures go
 * through a QPainter opened for each call. lineTo uses Bresenham at ratio 1 and deviceLine
 * otherwise, and both leave the pen at the end point. PaintBox rebuilds its image when the
 * widget's size or ratio changes, then wraps the image in a Canvas for onPaint on each paint and
 * copies it to the widget.
 */
#include "app/ui/canvas.h"

#include <QPainter>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "app/ui/guard.h"

namespace ui {

// Red moves from the low byte of a Colour to QRgb's red field: 0x000000ff becomes qRgb(255, 0, 0).
QRgb toQRgb(Colour colour) { return qRgb(colour & 0xff, (colour >> 8) & 0xff, (colour >> 16) & 0xff); }

Colour fromQRgb(QRgb rgb) { return rgbColour(qRed(rgb), qGreen(rgb), qBlue(rgb)); }

Canvas::Canvas(QImage& image)
    : image_(image),
      ratio_(image.devicePixelRatio()),
      size_(ratio_ == 1 ? image.size() : image.deviceIndependentSize().toSize()) {}

int Canvas::deviceEdge(double position) const {
    // Far outside any picture an edge is as good as the ends of int.
    const double edge = std::floor(position * ratio_ + 0.5);
    return static_cast<int>(std::clamp(edge, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

void Canvas::plot(int x, int y) {
    // plot takes device pixels and drops any outside the image.
    if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height()) return;
    auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
    const QRgb colour = toQRgb(pen_);
    // XOR flips only the colour bits and keeps alpha opaque, so plotting the same pixel twice
    // restores it.
    line[x] = mode_ == PenMode::Xor ? (0xff000000u | ((line[x] ^ colour) & 0x00ffffffu)) : colour;
}

void Canvas::moveTo(int x, int y) { position_ = QPoint(x, y); }

void Canvas::lineTo(int x, int y) {
    // Bresenham plots canvas coordinates as device pixels, which holds only at ratio 1.
    if (ratio_ != 1) {
        deviceLine(position_, QPoint(x, y));
        position_ = QPoint(x, y);
        return;
    }
    // Bresenham from the pen position, stopping one pixel short of (x, y).
    int x0 = position_.x();
    int y0 = position_.y();
    const int dx = std::abs(x - x0);
    const int dy = -std::abs(y - y0);
    const int sx = x0 < x ? 1 : -1;
    const int sy = y0 < y ? 1 : -1;
    int error = dx + dy;
    // The end point is reached before it is plotted. From (0,0) to (3,1) this plots (0,0), (1,0)
    // and (2,1), and a line to the pen position itself plots nothing.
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

void Canvas::deviceLine(QPoint from, QPoint to) {
    const int dx = to.x() - from.x();
    const int dy = to.y() - from.y();
    // The early return also keeps the slope clear of a division by zero.
    if (dx == 0 && dy == 0) return;
    // Along the line's longer axis every device row or column of the pixels
    // it covers, the end pixel's left out, gets one run across it: a pixel's
    // width centred on the line through the centres of the two end pixels.
    const bool alongX = std::abs(dx) >= std::abs(dy);
    const int start = alongX ? from.x() : from.y();
    const int end = alongX ? to.x() : to.y();
    const int startAcross = alongX ? from.y() : from.x();
    const double slope = alongX ? static_cast<double>(dy) / dx : static_cast<double>(dx) / dy;
    // Rightward, the columns run from the start pixel's first device edge to the end pixel's first
    // edge. Leftward, they run from just past the end pixel to just past the start pixel. At ratio
    // 2, from 5 to 2 that is deviceEdge(3) = 6 up to deviceEdge(6) = 12, which leaves pixel 2 out.
    const int first = std::max(end > start ? deviceEdge(start) : deviceEdge(end + 1), 0);
    const int last = std::min(end > start ? deviceEdge(end) : deviceEdge(start + 1), alongX ? image_.width() : image_.height());
    for (int along = first; along < last; ++along) {
        // The centre of the device column, in canvas units, offset from the start pixel's centre
        // and scaled by the slope. For a level line at across 4 and ratio 2 the centre is 4.5,
        // giving rows deviceEdge(4) = 8 and 9, exactly pixel 4's block.
        const double centre = startAcross + 0.5 + ((along + 0.5) / ratio_ - start - 0.5) * slope;
        const int runEnd = deviceEdge(centre + 0.5);
        for (int across = deviceEdge(centre - 0.5); across < runEnd; ++across) {
            if (alongX) {
                plot(along, across);
            } else {
                plot(across, along);
            }
        }
    }
}

void Canvas::fillRect(const QRect& rect) {
    QPainter painter(&image_);
    painter.fillRect(rect, QColor::fromRgb(toQRgb(brush_)));
}

void Canvas::rectangle(const QRect& rect) {
    // The inside is filled one pixel in from every side. The four lines then close the loop, and
    // since each leaves its end pixel undrawn, every corner is drawn once.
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
    if (x < 0 || y < 0 || x >= width() || y >= height()) return;
    // The bounds are checked in canvas pixels, and the whole device block is filled. The min keeps
    // a block that runs past the image's edge inside it.
    const int right = std::min(deviceEdge(x + 1), image_.width());
    const int bottom = std::min(deviceEdge(y + 1), image_.height());
    for (int row = deviceEdge(y); row < bottom; ++row) {
        for (int column = deviceEdge(x); column < right; ++column) image_.setPixel(column, row, toQRgb(colour));
    }
}

Colour Canvas::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width() || y >= height()) return 0;
    // Reads the first device pixel of the block. Outside the canvas the result is 0.
    const int column = std::min(deviceEdge(x), image_.width() - 1);
    const int row = std::min(deviceEdge(y), image_.height() - 1);
    return fromQRgb(image_.pixel(column, row));
}

void Canvas::textOut(int x, int y, const QString& text) {
    QPainter painter(&image_);
    painter.setFont(font_);
    painter.setPen(QColor::fromRgb(toQRgb(pen_)));
    // drawText takes the baseline, so adding the ascent makes y the top of the text.
    painter.drawText(QPoint(x, y + painter.fontMetrics().ascent()), text);
}

void Canvas::draw(int x, int y, const QImage& picture) {
    QPainter painter(&image_);
    painter.drawImage(QPoint(x, y), picture);
}

void Canvas::stretchDraw(const QRect& target, const QImage& picture) {
    QPainter painter(&image_);
    // Without smoothing, enlarged pictures keep hard pixel edges.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(target, picture);
}

QPixmap SharpPixmap(const QImage& picture, qreal ratio) {
    if (ratio == 1) return QPixmap::fromImage(picture);
    // With the ratio set on the device image, the Canvas counts in the picture's own pixels, so
    // the stretch fills the whole image.
    QImage device(picture.size() * ratio, QImage::Format_RGB32);
    device.setDevicePixelRatio(ratio);
    Canvas(device).stretchDraw(QRect(QPoint(0, 0), picture.size()), picture);
    return QPixmap::fromImage(device);
}

PaintBox::PaintBox(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void PaintBox::paintEvent(QPaintEvent*) {
    // Painted at the screen's device pixels, so a scaled display shows the
    // picture as sharp as its text.
    const qreal ratio = devicePixelRatio();
    // The image is kept between paints, so onPaint draws over the last picture. It is refilled
    // with the window colour only when rebuilt.
    if (image_.size() != size() * ratio || image_.devicePixelRatio() != ratio) {
        image_ = QImage(size() * ratio, QImage::Format_RGB32);
        image_.setDevicePixelRatio(ratio);
        image_.fill(palette().window().color());
    }
    if (onPaint) {
        Canvas canvas(image_);
        guarded([&] { onPaint(canvas); });
    }
    QPainter painter(this);
    // The image carries the ratio, so it is drawn at the widget's logical size.
    painter.drawImage(QPoint(0, 0), image_);
}

}  // namespace ui
