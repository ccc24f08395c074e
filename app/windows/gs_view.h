// The GS window's picture box: its picture stretched over the box without
// smoothing, and a double click handed to OnDblClick. GUI thread.
#pragma once

#include <QImage>
#include <functional>

#include "app/ui/canvas.h"

class GSView final : public ui::PaintBox {
public:
    explicit GSView(QWidget* parent = nullptr);
    void setPicture(const QImage& picture);
    const QImage& gsPicture() const { return picture_; }

    std::function<void()> onDblClick;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QImage picture_;
};
