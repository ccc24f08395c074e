// A paint box that also hands its mouse presses, moves and double clicks,
// with the buttons held and the point in its own pixels, to handlers; each
// handler runs guarded. Moves arrive only while a button is held. GUI thread.
#pragma once

#include <functional>

#include "app/ui/canvas.h"

class MousePicture final : public ui::PaintBox {
public:
    explicit MousePicture(QWidget* parent = nullptr);

    using MouseHandler = std::function<void(Qt::MouseButtons buttons, int x, int y)>;
    MouseHandler onMouseDown;
    MouseHandler onMouseMove;
    std::function<void()> onDoubleClick;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};
