/*
 * Hands the button and the column of each press, rounded to whole pixels, to onMouseDown under
 * ui::guarded, and accepts the press either way.
 */
#include "app/windows/wave_box.h"

#include <QMouseEvent>

#include "app/ui/guard.h"

WaveBox::WaveBox(QWidget* parent) : ui::PaintBox(parent) {}

void WaveBox::mousePressEvent(QMouseEvent* event) {
    if (onMouseDown) {
        const Qt::MouseButton button = event->button();
        const int x = event->position().toPoint().x();
        ui::guarded([&] { onMouseDown(button, x); });
    }
    event->accept();
}
