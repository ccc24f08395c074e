// Modal windows in front: every modal window of the program (its dialogs,
// message boxes, Qt's file dialogs, the progress window) stands in front of
// the program's other windows and has the keyboard while it shows. Every
// top-level window is watched, so a modal window needs no help of its own.
//
// - While one shows, the windows that stay on top (the equalizer, a help
//   window shown from it, the splash) leave the window manager's top layer,
//   so the modal window opens in front of them; once the last modal window
//   has gone they are on top again. Only the native window leaves the layer:
//   the widget's own flags keep the hint, so what the program reads and
//   stores as "on top" never changes under it. The window manager moves a
//   mapped window between layers in place: it keeps its place and size,
//   stays mapped and takes no keyboard.
// - A window the modal window blocks that is activated all the same (a
//   click on it: Qt asks for the activation of a window pressed on, and
//   the window manager may grant it) hands the activation on to the modal
//   window, which would otherwise show in front with the keyboard dead.
// One per program, installed on the application while it lives. GUI thread.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace ui {

class ModalWindowsInFront final : public QObject {
public:
    ModalWindowsInFront();
    // Every window that left the top layer is on top again.
    ~ModalWindowsInFront() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Takes the windows on top out of their layer, or puts them back.
    static void keepOnTop(bool onTop);
    void setBlocked(QWidget* window, bool blocked);
    bool isBlocked(const QWidget* window) const;

    // The top-level windows a modal window blocks, as Qt tells them.
    std::vector<QPointer<QWidget>> blocked_;
};

}  // namespace ui
