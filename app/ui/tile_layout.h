// Where Tile and Cascade put the document windows in the workspace. Tile
// keeps them inside the workspace as it is, which never grows for them: in
// a grid of equal cells, else in rows of their own heights; a
// cascade may reach past its right and bottom edges, where the workspace's
// scroll bars reach the windows. A window of fixed size keeps its size; a
// sizeable one never goes below the least size its content needs. Pixels;
// pure functions, called by the workspace on the GUI thread.
#pragma once

#include <QRect>
#include <QSize>
#include <optional>
#include <vector>

struct TiledWindow {
    QSize size;     // its frame now
    QSize least;    // the least frame its content needs
    bool fixed = false;
};

// The windows, front first, in a grid of equal cells over `area`, in reading
// order: a sizeable window fills its cell, a fixed one keeps its size at the
// cell's top left. Of the grids whose every cell holds its window, the one
// with the squarest number of columns is taken; none when no grid holds
// them all without overlap.
std::optional<std::vector<QRect>> TileInGrid(const std::vector<TiledWindow>& windows, QSize area);

// The windows, front first, in rows over `area`, each row as high as its
// highest window needs and the windows in it side by side, their least
// frames and fixed sizes within the area's width, the front one at the top
// left. The window list's order is kept when some cut of it into rows fits;
// otherwise the windows after the front one are taken in another order
// (every order of up to eight windows, for more only the highest first), the
// first in list order that fits. Of the cuts of that order, the one with
// the least height. The room left over goes to the sizeable windows, which
// fill their cells: the height to the rows holding one, the width to them
// within their row; where there are none it is shared by all as gaps. A
// fixed window keeps its size at its cell's top left. None when no order
// and cut fits.
std::optional<std::vector<QRect>> TileInRows(const std::vector<TiledWindow>& windows, QSize area);

// The windows, back to front, each `step` pixels (a caption's height) down
// and right of the one behind it, so that no window covers the caption of
// one behind it, whatever the area's size. A sizeable window is bounded by
// the room from its place to the area's bottom right corner, but never goes
// below its least size.
std::vector<QRect> CascadeByCaptions(const std::vector<TiledWindow>& backToFront, QSize area, int step);
