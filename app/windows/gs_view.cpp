/*
 * Keeps its own copy of the picture, repaints it stretched over the whole box, and passes double
 * clicks to onDblClick through ui::guarded.
 */
#include "app/windows/gs_view.h"

#include <QMouseEvent>

#include "app/ui/guard.h"

GSView::GSView(QWidget* parent) : ui::PaintBox(parent) {
    onPaint = [this](ui::Canvas& canvas) {
        canvas.stretchDraw(QRect(0, 0, canvas.width(), canvas.height()), picture_);
    };
}

void GSView::setPicture(const QImage& picture) {
    picture_ = picture;
    update();
}

void GSView::mouseDoubleClickEvent(QMouseEvent* event) {
    // Accepted even with no handler set, so the double click goes no further up the widgets.
    event->accept();
    if (onDblClick) ui::guarded(onDblClick);
}
