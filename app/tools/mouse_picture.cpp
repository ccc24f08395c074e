#include "app/tools/mouse_picture.h"

#include <QMouseEvent>

#include "app/ui/guard.h"

namespace {

void Hand(const MousePicture::MouseHandler& handler, QMouseEvent* event) {
    if (handler) {
        const QPoint point = event->position().toPoint();
        const Qt::MouseButtons buttons = event->buttons();
        ui::guarded([&] { handler(buttons, point.x(), point.y()); });
    }
    event->accept();
}

}  // namespace

MousePicture::MousePicture(QWidget* parent) : ui::PaintBox(parent) {}

void MousePicture::mousePressEvent(QMouseEvent* event) { Hand(onMouseDown, event); }

void MousePicture::mouseMoveEvent(QMouseEvent* event) { Hand(onMouseMove, event); }

void MousePicture::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click is a press as well, as it always was.
    Hand(onMouseDown, event);
    if (onDoubleClick) ui::guarded(onDoubleClick);
}
