// Placing top-level windows by their frames, as the class library's form
// positions do: a dialog's frame, caption included, centred over another
// window's frame or over the screen's work area.
//
// A window manager frames a window only once it is mapped, so the first
// time a window shows its frame is not known yet. It is guessed then: the
// frame last seen around a window of the same kind (fixed-size or
// sizeable), else the frame of the window it is centred over or of the main
// window. Once the manager has framed the window (its first exposure), a
// guess that was wrong is put right at once, and the frame is remembered
// for the next window of its kind; later showings use the window's own
// frame. The position is given to the window's client area, which the
// manager never shifts. GUI thread.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <functional>

class QWidget;

namespace ui {

// The client's top-left corner that centres a frame of `client` grown by
// `frame` over `area`.
QPoint centredClientCorner(const QRect& area, QSize client, const QMargins& frame);

// The frame around a top-level window: its own when the manager has framed
// it, else the guess described above.
QMargins frameMarginsOf(const QWidget* window);

// Centres `window` over `over`'s window, or over the screen when `over` is
// null or not shown. Call it while `window` shows, before it is mapped.
void centreWindow(QWidget* window, const QWidget* over);

// Runs `framed` once, when the window manager has framed `window` in the
// showing under way, or in its next one when it is hidden (at once when it
// is shown and exposed already). A showing that ends before the window is
// framed drops it. A later call before then takes its place: the latest
// wish for the window holds.
void whenFramed(QWidget* window, std::function<void()> framed);

}  // namespace ui
