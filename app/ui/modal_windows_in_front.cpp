#include "app/ui/modal_windows_in_front.h"

#include <QApplication>
#include <QEvent>
#include <algorithm>

namespace ui {
namespace {

// A window that stays on top by the program's wish; menus and tool tips,
// above everything by their kind, are none of them, nor is a modal window.
bool staysOnTop(const QWidget* window) {
    const Qt::WindowType type = window->windowType();
    if (type == Qt::Popup || type == Qt::ToolTip || window->isModal()) return false;
    return window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

const QWidget* widgetOf(const QWindow* window) {
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->windowHandle() == window) return widget;
    }
    return nullptr;
}

bool staysOnTop(const QWindow* window) {
    const QWidget* widget = widgetOf(window);
    return widget && staysOnTop(widget);
}

bool isModal(const QWindow* window) {
    const QWidget* widget = widgetOf(window);
    return widget && widget->isModal();
}

// The windows `window` is transient for, nearest first.
int ownerDepth(const QWindow* window) {
    int depth = 0;
    for (const QWindow* owner = window->transientParent(); owner; owner = owner->transientParent()) ++depth;
    return depth;
}

bool ownedBy(const QWindow* window, const QWindow* owner) {
    for (const QWindow* above = window->transientParent(); above; above = above->transientParent()) {
        if (above == owner) return true;
    }
    return false;
}

// The window on top that `modal` must stand over: of those showing, the one
// owned by the most others (help shown from the equalizer lies over it).
QWindow* windowOnTopToStandOver(const QWindow* modal) {
    QWindow* chosen = nullptr;
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
        QWindow* window = widget->windowHandle();
        if (!window || window == modal || !widget->isVisible() || !staysOnTop(widget) || ownedBy(window, modal)) continue;
        if (!chosen || ownerDepth(window) > ownerDepth(chosen)) chosen = window;
    }
    return chosen;
}

}  // namespace

bool ModalWindowsInFront::inTheTopLayer(const QWidget* window) {
    if (window->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) return true;
    if (!window->isModal() || !window->windowHandle()) return false;
    for (const QWindow* owner = window->windowHandle()->transientParent(); owner; owner = owner->transientParent()) {
        if (staysOnTop(owner)) return true;
    }
    return false;
}

ModalWindowsInFront::ModalWindowsInFront() {
    handBackEnds_.setSingleShot(true);
    handBackEnds_.setInterval(kHandBackMs);
    connect(&handBackEnds_, &QTimer::timeout, this, [this] { handBack_.reset(); });
    qApp->installEventFilter(this);
}

ModalWindowsInFront::~ModalWindowsInFront() {
    qApp->removeEventFilter(this);
    for (const Lent& lent : lent_) {
        if (!lent.modal) continue;
        lent.modal->setTransientParent(lent.owner);
        if (lent.raised) lent.modal->setFlag(Qt::WindowStaysOnTopHint, false);
    }
}

bool ModalWindowsInFront::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type == QEvent::KeyPress || type == QEvent::MouseButtonPress) && event->spontaneous()) {
        // The user acts: the keyboard is where the user wants it.
        handBack_.reset();
        return QObject::eventFilter(watched, event);
    }
    if (type != QEvent::Show && type != QEvent::Hide && type != QEvent::WindowBlocked &&
        type != QEvent::WindowUnblocked && type != QEvent::WindowActivate) {
        return QObject::eventFilter(watched, event);
    }
    auto* window = qobject_cast<QWidget*>(watched);
    if (!window || !window->isWindow()) return QObject::eventFilter(watched, event);
    switch (type) {
        case QEvent::Show:
            // A window minimised or restored by the window manager keeps its
            // owner. A window's showing reaches the filter before the window
            // maps, when the window system reads its owner.
            if (event->spontaneous()) break;
            if (window->isModal()) {
                // Shown while the keyboard is on its way back from a modal
                // window just gone (a box that tells how the work it showed
                // ended), it goes back after this one to where it was going.
                QWindow* keyboard = handBack_ ? handBack_->keyboard.data() : QGuiApplication::focusWindow();
                handBack_.reset();
                standOverTheWindowsOnTop(window, keyboard);
                // mutter may refuse the keyboard to a window at its map when
                // the program's last event time lies before the focus
                // window's: asked for again, stamped with the time of the
                // ask, while it still shows without it.
                for (const int after : kAskAgainMs) {
                    QTimer::singleShot(after, window, [self = QPointer<ModalWindowsInFront>(this), window] {
                        // Only while the program has the keyboard; whether
                        // the window itself has it, the manager tells.
                        const QWidget* active = QApplication::activeWindow();
                        if (self && window->isVisible() && QApplication::activeModalWidget() == window && active)
                            self->keyboardAsks_.askFor(window->windowHandle());
                    });
                }
            } else if (QWindow* native = window->windowHandle()) {
                ownOrLeaveTheOwner(window, native);
            }
            break;
        case QEvent::Hide:
            if (!event->spontaneous()) giveBackTheOwner(window);
            break;
        case QEvent::WindowBlocked:
        case QEvent::WindowUnblocked:
            setBlocked(window, type == QEvent::WindowBlocked);
            break;
        default:
            if (handBack_ && !handBack_->taken && window->windowHandle() == handBack_->onTop &&
                !QGuiApplication::modalWindow()) {
                // The window manager gave the keyboard to the owner of the
                // modal window gone, the window on top.
                QTimer::singleShot(0, this, [this, keyboard = handBack_->keyboard] { takeTheKeyboard(keyboard); });
                handBack_->taken = true;
            }
            if (QWidget* modal = QApplication::activeModalWidget(); modal && isBlocked(window)) {
                // Once Qt has finished this activation, and only while it
                // stands: a window unblocked or activated meanwhile (help
                // shown over the dialog) keeps the keyboard.
                QTimer::singleShot(0, modal, [self = QPointer<ModalWindowsInFront>(this), modal, activated = QPointer<QWidget>(window)] {
                    if (self && activated && modal->isVisible() && QApplication::activeModalWidget() == modal &&
                        QApplication::activeWindow() == activated && self->isBlocked(activated))
                        self->keyboardAsks_.askFor(modal->windowHandle());
                });
            }
            break;
    }
    return QObject::eventFilter(watched, event);
}

void ModalWindowsInFront::ownOrLeaveTheOwner(const QWidget* window, QWindow* native) {
    const auto known = std::find_if(unowned_.begin(), unowned_.end(), [native](const Lent& lent) { return lent.modal == native; });
    if (staysOnTop(window)) {
        // Help shown from a modal window stays its transient, so the modal
        // window does not block it.
        QWindow* owner = native->transientParent();
        if (!owner || staysOnTop(owner) || isModal(owner)) return;
        if (known == unowned_.end()) unowned_.push_back({native, owner, nullptr, nullptr});
        native->setTransientParent(nullptr);
    } else if (known != unowned_.end()) {
        // No longer on top: its own window's transient again.
        if (!native->transientParent()) native->setTransientParent(known->owner);
        unowned_.erase(known);
    }
}

void ModalWindowsInFront::standOverTheWindowsOnTop(QWidget* modal, QWindow* keyboard) {
    QWindow* native = modal->windowHandle();
    if (!native) return;
    QWindow* onTop = windowOnTopToStandOver(native);
    // A modal window over another one (a question asked from a file dialog)
    // already stands over the window on top through it.
    if (!onTop || ownedBy(native, onTop)) return;
    std::erase_if(lent_, [native](const Lent& lent) { return !lent.modal || lent.modal == native; });
    std::erase_if(unowned_, [](const Lent& lent) { return !lent.modal; });
    // openbox keeps a splash above its transients: over a splash the modal
    // window takes the top layer itself while it shows.
    const QWidget* onTopWidget = widgetOf(onTop);
    const bool raised = onTopWidget && onTopWidget->windowType() == Qt::SplashScreen &&
                        !native->flags().testFlag(Qt::WindowStaysOnTopHint);
    lent_.push_back({native, native->transientParent(), keyboard, onTop, raised});
    native->setTransientParent(onTop);
    if (raised) native->setFlag(Qt::WindowStaysOnTopHint, true);
}

void ModalWindowsInFront::giveBackTheOwner(const QWidget* modal) {
    const QWindow* native = modal->windowHandle();
    for (auto lent = lent_.begin(); lent != lent_.end(); ++lent) {
        if (lent->modal != native) continue;
        lent->modal->setTransientParent(lent->owner);
        if (lent->raised) lent->modal->setFlag(Qt::WindowStaysOnTopHint, false);
        // The window manager hands the keyboard on once it has seen the
        // modal window go: to its owner, the window on top, at once or a
        // moment later. Either way it goes back to the window that had it.
        handBack_ = HandBack{lent->keyboard ? lent->keyboard : lent->owner, lent->onTop};
        handBackEnds_.start();
        lent_.erase(lent);
        // A manager may hand it on without the program hearing of it
        // (xfwm4), hand it nowhere, or refuse the first request (mutter,
        // when the program's last event time lies before the hand-over):
        // asked for again once those moments are past.
        // Only the first ask is blind: a later one goes only to the keyboard
        // still with the window on top, never taken from another program.
        QTimer::singleShot(kAskAgainMs[0], this, [this] {
            if (handBack_ && handBack_->keyboard && handBack_->keyboard->isVisible() && !QGuiApplication::modalWindow())
                keyboardAsks_.askFor(handBack_->keyboard);
        });
        QTimer::singleShot(kAskAgainMs[1], this, [this] {
            if (handBack_ && handBack_->keyboard && handBack_->keyboard->isVisible() && !QGuiApplication::modalWindow() &&
                QGuiApplication::focusWindow() == handBack_->onTop)
                keyboardAsks_.askFor(handBack_->keyboard);
        });
        return;
    }
}

void ModalWindowsInFront::takeTheKeyboard(QWindow* keyboard) {
    // Only while no modal window shows: one shown meanwhile keeps it.
    if (keyboard && keyboard->isVisible() && !QGuiApplication::modalWindow() && QGuiApplication::focusWindow() != keyboard)
        keyboardAsks_.askFor(keyboard);
}

void ModalWindowsInFront::setBlocked(QWidget* window, bool blocked) {
    std::erase_if(blocked_, [window](const QPointer<QWidget>& known) { return !known || known == window; });
    if (blocked) blocked_.emplace_back(window);
}

bool ModalWindowsInFront::isBlocked(const QWidget* window) const {
    return std::any_of(blocked_.begin(), blocked_.end(), [window](const QPointer<QWidget>& known) { return known == window; });
}

}  // namespace ui
