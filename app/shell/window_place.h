// Whether the main window's place stored at the last close still fits the
// desktop it opens on: a store mended by hand, or written on a larger
// desktop, may hold a size no screen can show (a window that size takes
// gigabytes and long seconds to show) or a position no screen reaches.
// Pure function; the main window calls it on the GUI thread.
#pragma once

#include <QList>
#include <QRect>

// Pixels of the frame's top-left corner (where the caption begins) that
// must lie on the screen for the window to be dragged back.
constexpr int kReachableCorner = 32;

// `place`: the frame's position with the client's size; `screens`: each
// screen's available area. True when some screen can hold the size and
// shows the frame's top-left corner.
bool PlaceFitsDesktop(const QRect& place, const QList<QRect>& screens);
