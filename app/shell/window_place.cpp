/*
 * Keeps a stored frame only when a screen shows its top-left corner and is large enough to hold
 * it, then pulls the frame back inside that screen.
 */
#include "app/shell/window_place.h"

#include <algorithm>

std::optional<QPoint> PlaceOnDesktop(const QRect& frame, const QList<QRect>& screens) {
    if (frame.width() <= 0 || frame.height() <= 0) return std::nullopt;
    const QRect corner(frame.topLeft(), QSize(std::min(frame.width(), kReachableCorner), std::min(frame.height(), kReachableCorner)));
    const auto screen = std::find_if(screens.begin(), screens.end(), [&](const QRect& area) { return area.contains(corner); });
    if (screen == screens.end() || frame.width() > screen->width() || frame.height() > screen->height()) return std::nullopt;
    // 64 bits: a stored place may lie anywhere in the integer range.
    const auto inside = [](int start, int length, int areaStart, int areaLength) {
        const long long farthest = static_cast<long long>(areaStart) + areaLength - length;
        // Only a minimum is needed: a screen that contains the corner already puts start at or
        // past areaStart. For a 400x300 frame at (1800, 100) on a 1920x1080 screen, x becomes 1520
        // and y stays 100.
        return static_cast<int>(std::min<long long>(start, farthest));
    };
    return QPoint(inside(frame.x(), frame.width(), screen->x(), screen->width()),
                  inside(frame.y(), frame.height(), screen->y(), screen->height()));
}
