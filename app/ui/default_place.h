// Where a new document window opens in the workspace when nothing asks for a
// place of its own: the next step of a cascade of new windows, each a
// caption and a frame down and right of the place the one opened before it
// took, or back at the top left where the window would not lie wholly
// inside the workspace there. The first window opens at the top left, and
// so does the first one after the workspace was left empty. Pixels, in the
// workspace's coordinates as it shows; a pure function, called by the
// workspace on the GUI thread.
#pragma once

#include <QPoint>
#include <QSize>
#include <optional>

// The place of a new window whose frame is `size` in a workspace of `area`;
// `previous` is the place the window opened before it took (none for the
// first), `step` the offset of each place from the one before.
QPoint NextDefaultPlace(std::optional<QPoint> previous, QSize size, QSize area, int step);
