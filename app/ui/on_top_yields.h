// Modal windows in front of the windows that stay on top: while any modal
// window of the program shows (its dialogs, message boxes, Qt's file
// dialogs, the progress window), the program's windows that stay on top (the
// equalizer, a help window shown from it, the splash) leave the window
// manager's top layer, so the window the user must answer opens in front of
// them and keeps the keyboard; once the last modal window has gone they are
// on top again. Every top-level window's showing and hiding is watched, so a
// modal window needs no help of its own.
//
// Only the native window leaves the layer: the widget's own flags keep the
// hint, so what the program reads and stores as "on top" never changes
// under it. The window manager moves a mapped window between layers in
// place: it keeps its place and size, stays mapped and takes no keyboard.
// One per program, installed on the application while it lives. GUI thread.
#pragma once

#include <QObject>

class QWidget;

namespace ui {

class OnTopYields final : public QObject {
public:
    OnTopYields();
    // Every window that yielded is on top again.
    ~OnTopYields() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Takes the windows on top out of their layer, or puts them back.
    static void update(bool yield);
};

}  // namespace ui
