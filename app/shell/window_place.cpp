#include "app/shell/window_place.h"

#include <algorithm>

bool PlaceFitsDesktop(const QRect& place, const QList<QRect>& screens) {
    if (place.width() <= 0 || place.height() <= 0) return false;
    const QRect corner(place.topLeft(), QSize(std::min(place.width(), kReachableCorner), std::min(place.height(), kReachableCorner)));
    return std::any_of(screens.begin(), screens.end(), [&](const QRect& screen) {
        return place.width() <= screen.width() && place.height() <= screen.height() && screen.contains(corner);
    });
}
