/*
 * Steps each place down and right from the last one, and goes back to the top left once the window
 * would overflow the area.
 */
#include "app/ui/default_place.h"

#include <QRect>

QPoint NextDefaultPlace(std::optional<QPoint> previous, QSize size, QSize area, int step) {
    const QPoint topLeft(0, 0);
    if (!previous) return topLeft;
    const QPoint next = *previous + QPoint(step, step);
    return QRect(topLeft, area).contains(QRect(next, size)) ? next : topLeft;
}
