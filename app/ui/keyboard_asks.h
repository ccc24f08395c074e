// Keyboard asks: asks the window manager to give a window of the program the
// keyboard, stamped with the X server's time of the moment.
// A manager that guards the keyboard against theft (mutter) refuses a
// request whose time lies before the last user action or focus change it
// knows of. Qt stamps its requests with the time of the last event the
// program read; on a loaded machine that lies before the manager's own
// focus changes, so every later request of the program is refused while
// nothing new reaches it. The time of a property change made now lies after
// all of those, so a request stamped with it is honoured.
// Such a request is made only while the manager says another window of the
// program has the keyboard (_NET_ACTIVE_WINDOW), so none is ever taken from
// another program; the manager's word counts, not Qt's, since Qt may count a
// modal window as having the keyboard while the manager gave it to the
// window that the modal window blocks. With the keyboard elsewhere, on
// another window system, or with a manager that takes no requests, the ask
// is Qt's own.
// The ask is answered later: the time is read from the property change's
// notice, which arrives through Qt's own event stream, and nothing waits.
// One per program while it lives (it owns a hidden X window). GUI thread.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWindow>
#include <cstdint>
#include <memory>
#include <vector>

namespace ui {

class KeyboardAsks final : public QAbstractNativeEventFilter {
public:
    KeyboardAsks();
    ~KeyboardAsks() override;
    KeyboardAsks(const KeyboardAsks&) = delete;
    KeyboardAsks& operator=(const KeyboardAsks&) = delete;

    // Asks for `window` to have the keyboard.
    void askFor(QWindow* window);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    struct X;  // the X connection's ids, made at the first ask on X
    bool onX();
    void sendAsks(std::uint32_t time);
    // The window the manager says has the keyboard, or none.
    std::uint32_t activeWindowOn(std::uint32_t root) const;
    // Whether `window` is one of the program's top-level windows.
    static bool isOurs(std::uint32_t window);

    std::unique_ptr<X> x_;
    bool xTried_ = false;
    // The windows asked for since the last time was read, oldest first.
    std::vector<QPointer<QWindow>> waiting_;
};

}  // namespace ui
