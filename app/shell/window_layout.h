// The program's own arrangement of the document windows around the wave
// window: the wave window across the upper half of the workspace, the MIDI
// and GS windows in rows below it at their own sizes, each further row
// stepped down and shifted right so that every caption stays in reach. The
// wave window never gets smaller than the least frame its content needs (as
// Tile), and the rows then start below it: where the workspace is smaller,
// it scrolls. Pixels, integer arithmetic (divisions truncate toward zero).
// Pure function; the main window calls it on the GUI thread.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <vector>

struct WindowLayoutInput {
    QSize client;             // the main window's client area
    int toolBarHeight = 0;    // the tool bar shown
    int statusHeight = 0;     // the status line
    int documentWindows = 0;  // all document windows, the wave window included
    // The MIDI and GS windows' sizes, in window-list order (front first).
    std::vector<QSize> placed;
    QSize waveLeast;  // the least frame the wave window's content needs
};

struct WindowLayout {
    QRect wave;
    // The top-left corner of each of `placed`, in the same order.
    std::vector<QPoint> placed;
};

// The first window taken is the last in the list; it fixes the grid for
// all. With a single row the windows are not shifted; a row steps down by
// at least 20 pixels.
WindowLayout ArrangeAroundWave(const WindowLayoutInput& input);
