// The wave window's waveform box: a paint box that also hands mouse presses,
// with the button and the column, to OnMouseDown. GUI thread.
#pragma once

#include <functional>

#include "app/ui/canvas.h"

class WaveBox final : public ui::PaintBox {
public:
    explicit WaveBox(QWidget* parent = nullptr);

    std::function<void(Qt::MouseButton button, int x)> onMouseDown;

protected:
    void mousePressEvent(QMouseEvent* event) override;
};
