// Drawing as the class library does it, over a QImage (RGB32):
// - colours are 0x00BBGGRR (red in the low byte);
// - a line from the pen position to a point leaves that end pixel undrawn,
//   so joined lines never draw a corner twice (which matters under XOR);
// - the XOR pen mode inverts what lies under the pen by the pen colour, so
//   drawing the same line twice restores the picture;
// - rectangles take right and bottom as the first pixels outside;
// - stretching copies pixels without smoothing.
// A canvas counts in the picture's device-independent pixels. Over a picture
// of device pixel ratio r > 1 each of its pixels is the block of device
// pixels whose centres lie in it (the blocks QPainter fills): fills, pixels
// and pictures cover whole blocks, text is drawn at the device pixels, and a
// line is one pixel wide along its true course from the centre of its first
// pixel towards the centre of its end pixel, in steps of one device pixel;
// each device pixel of a line is drawn once, and a horizontal or vertical
// line covers just the blocks of the pixels it covers at ratio 1.
// A PaintBox keeps such a picture the size of the widget at the screen's
// device pixel ratio and draws on it only in paintEvent, through its OnPaint
// handler. GUI thread.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QWidget>
#include <cstdint>
#include <functional>

namespace ui {

using Colour = uint32_t;  // 0x00BBGGRR

constexpr Colour rgbColour(int red, int green, int blue) {
    return static_cast<Colour>(red & 0xff) | static_cast<Colour>(green & 0xff) << 8 |
           static_cast<Colour>(blue & 0xff) << 16;
}
QRgb toQRgb(Colour colour);
Colour fromQRgb(QRgb rgb);

enum class PenMode { Copy, Xor };

class Canvas {
public:
    // Over the whole of `image`, at its device pixel ratio.
    explicit Canvas(QImage& image);

    void setPenColour(Colour colour) { pen_ = colour; }
    void setPenMode(PenMode mode) { mode_ = mode; }
    void setBrushColour(Colour colour) { brush_ = colour; }
    void setFont(const QFont& font) { font_ = font; }

    void moveTo(int x, int y);
    void lineTo(int x, int y);
    QPoint penPosition() const { return position_; }
    void fillRect(const QRect& rect);
    // The outline in the pen, the inside in the brush.
    void rectangle(const QRect& rect);
    void setPixel(int x, int y, Colour colour);
    Colour pixel(int x, int y) const;
    void textOut(int x, int y, const QString& text);
    void draw(int x, int y, const QImage& picture);
    void stretchDraw(const QRect& target, const QImage& picture);

    // In the canvas's own pixels, as every coordinate it takes.
    int width() const { return size_.width(); }
    int height() const { return size_.height(); }
    qreal devicePixelRatio() const { return ratio_; }

private:
    void plot(int x, int y);
    // The first device pixel of the canvas pixel `position`, in either axis.
    int deviceEdge(double position) const;
    void deviceLine(QPoint from, QPoint to);

    QImage& image_;
    const qreal ratio_;
    const QSize size_;
    Colour pen_ = 0;
    Colour brush_ = 0x00ffffff;
    PenMode mode_ = PenMode::Copy;
    QPoint position_;
    QFont font_;
};

// `picture` enlarged without smoothing to `ratio` device pixels a pixel, as
// a stretched picture is drawn on a canvas, for a label that would otherwise
// smooth it; at ratio 1 the picture itself.
QPixmap SharpPixmap(const QImage& picture, qreal ratio);

class PaintBox : public QWidget {
public:
    explicit PaintBox(QWidget* parent = nullptr);
    std::function<void(Canvas&)> onPaint;
    // The picture as last painted, in device pixels.
    const QImage& picture() const { return image_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
};

}  // namespace ui
