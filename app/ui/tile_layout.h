// Where Tile and Cascade put the document windows in the workspace. Tile
// keeps them inside the workspace as it is, which never grows for them; a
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

// The windows, back to front, each `step` pixels (a caption's height) down
// and right of the one behind it, so that no window covers the caption of
// one behind it, whatever the area's size. A sizeable window is bounded by
// the room from its place to the area's bottom right corner, but never goes
// below its least size.
std::vector<QRect> CascadeByCaptions(const std::vector<TiledWindow>& backToFront, QSize area, int step);
