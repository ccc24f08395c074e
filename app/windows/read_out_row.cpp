/*
 * Keeps each read-out with its drawn place and a label's drawn alignment, and lays every read-out
 * out again on each add and each resize, either at its place or in an equal share of the width.
 */
#include "app/windows/read_out_row.h"

#include <QLabel>
#include <QResizeEvent>
#include <algorithm>

ReadOutRow::ReadOutRow(QWidget* parent) : QWidget(parent) {}

void ReadOutRow::add(QWidget* readOut, QRect place) {
    readOut->setParent(this);
    const auto* label = qobject_cast<QLabel*>(readOut);
    readOuts_.push_back({readOut, place, label ? label->alignment() : Qt::Alignment()});
    drawnExtent_ = std::max(drawnExtent_, place.x() + place.width());
    layOut();
}

void ReadOutRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOut();
}

void ReadOutRow::layOut() {
    const bool asDrawn = width() >= drawnExtent_;
    const int count = int(readOuts_.size());
    for (int i = 0; i < count; ++i) {
        const ReadOut& readOut = readOuts_[size_t(i)];
        QRect place = readOut.place;
        if (!asDrawn) {
            // Edges come from integer division, so the parts tile with no gap: a width of 10 with
            // three read-outs gives lefts of 0, 3 and 6 and widths of 3, 3 and 4.
            const int left = width() * i / count;
            place.setLeft(left);
            place.setWidth(width() * (i + 1) / count - left);
        }
        readOut.widget->setGeometry(place);
        if (auto* label = qobject_cast<QLabel*>(readOut.widget))
            label->setAlignment(asDrawn ? readOut.drawnAlignment : Qt::AlignCenter);
    }
}
