// Where the main window's place stored at the last close puts it on the
// desktop it opens on: a store mended by hand, or written on a larger
// desktop or by a window that had grown past the screen, may hold a size no
// screen can show (a window that size takes gigabytes and long seconds to
// show), a position no screen reaches, or a frame that hangs over a screen's
// edge. Pure function; the main window calls it on the GUI thread.
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <optional>

// Pixels of the frame's top-left corner (where the caption begins) that
// must lie on a screen for the place to be taken.
constexpr int kReachableCorner = 32;

// `frame`: the window's whole frame at its stored place; `screens`: each
// screen's available area. The frame's top-left corner moved as little as
// makes the whole frame lie inside the screen that shows its corner; none
// when no screen shows the corner or that screen cannot hold the frame.
std::optional<QPoint> PlaceOnDesktop(const QRect& frame, const QList<QRect>& screens);
