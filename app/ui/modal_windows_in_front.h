// Modal windows in front: every modal window of the program (its dialogs,
// message boxes, Qt's file dialogs, the progress window) stands in front of
// the program's other windows and has the keyboard while it shows. Every
// top-level window is watched, so a modal window needs no help of its own.
//
// - A modal window shown while a window stays on top (the equalizer, a help
//   window shown from it, the splash) is transient for that window while it
//   shows (WM_TRANSIENT_FOR): window managers keep a transient above its
//   owner, in the owner's layer, so it opens in front of the window on top
//   without asking any window to change its layer. No window's layer ever
//   changes, so the layers after a modal window are those from before it.
//   Once it has gone, the manager hands the keyboard to its owner, the
//   window on top, at once or a moment later: it goes back to the window
//   that had it before, unless the user acts first.
// - A window on top is transient for the program's group, never for the
//   main window: a manager that keeps a transient in its owner's layer (and
//   moves the owner with it) would keep it out of the top layer, or take
//   the main window there with it.
// - A window the modal window blocks that is activated all the same (a
//   click on it: Qt asks for the activation of a window pressed on, and
//   the window manager may grant it) hands the activation on to the modal
//   window, which would otherwise show in front with the keyboard dead.
// Qt counts what a window-modal window blocks along the same transient
// links, so the program's modal windows block the whole program.
// One per program, installed on the application while it lives. GUI thread.
#pragma once

#include "app/ui/keyboard_asks.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <optional>
#include <vector>

namespace ui {

class ModalWindowsInFront final : public QObject {
public:
    // Whether `window` stays on top by the program's wish, or stands over
    // such a window as a modal window does while it shows: a window shown
    // from it belongs in the top layer too.
    static bool inTheTopLayer(const QWidget* window);

    ModalWindowsInFront();
    // Every modal window still showing is transient for its own window again.
    ~ModalWindowsInFront() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Before a window that is not modal maps: on top, transient for no
    // window below it; no longer on top, its own window's transient again.
    void ownOrLeaveTheOwner(const QWidget* window, QWindow* native);
    // Before `modal` maps: transient for the window on top it must stand
    // over, when one shows; `keyboard` has the keyboard again after it.
    void standOverTheWindowsOnTop(QWidget* modal, QWindow* keyboard);
    // Once `modal` has gone: transient for its own window again, and the
    // window that had the keyboard before it has it again.
    void giveBackTheOwner(const QWidget* modal);
    void takeTheKeyboard(QWindow* keyboard);
    void setBlocked(QWidget* window, bool blocked);
    bool isBlocked(const QWidget* window) const;

    // The top-level windows a modal window blocks, as Qt tells them.
    std::vector<QPointer<QWidget>> blocked_;
    // The modal windows made transient for a window on top, with the window
    // each was transient for before and the one that had the keyboard.
    struct Lent {
        QPointer<QWindow> modal;
        QPointer<QWindow> owner;
        QPointer<QWindow> keyboard;
        QPointer<QWindow> onTop;
        bool raised = false;  // on top itself while it shows
    };
    std::vector<Lent> lent_;
    // The windows on top made transient for no window, with their owner.
    std::vector<Lent> unowned_;
    // How long after a modal window lent to a window on top has gone the
    // window manager's hand-over to that window is taken back: far longer
    // than a manager takes on a loaded machine; a key or click of the user's
    // ends it sooner.
    static constexpr int kHandBackMs = 2000;
    static constexpr int kAskAgainMs[] = {250, 1000};
    // Until it ends, also once the manager's hand-over was taken back: a
    // modal window shown meanwhile gives the keyboard back there too.
    struct HandBack {
        QPointer<QWindow> keyboard;
        QPointer<QWindow> onTop;
        bool taken = false;
    };
    std::optional<HandBack> handBack_;
    QTimer handBackEnds_;
    KeyboardAsks keyboardAsks_;
};

}  // namespace ui
