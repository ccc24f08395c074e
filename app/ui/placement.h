// Centring a top-level window, as the class library's form positions do: the
// window's frame, caption included, centred over another window's frame or
// over the screen's work area.
//
// The first time a window shows, the window manager has not framed it yet,
// so its frame is taken to be like that of the window it is centred over
// (the same manager frames both); later shows use its own. The position is
// given to the window's client area, which the manager never shifts, so the
// first showing lands where the later ones do. GUI thread.
#pragma once

class QWidget;

namespace ui {

// Centres `window` over `over`'s window, or over the screen when `over` is
// null or not shown. Call it while `window` shows, before it is mapped.
void centreWindow(QWidget* window, const QWidget* over);

}  // namespace ui
