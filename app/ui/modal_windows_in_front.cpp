#include "app/ui/modal_windows_in_front.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWindow>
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

bool modalShowing(const QWidget* leaving) {
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        if (window != leaving && window->isVisible() && window->isModal()) return true;
    }
    return false;
}

}  // namespace

ModalWindowsInFront::ModalWindowsInFront() { qApp->installEventFilter(this); }

ModalWindowsInFront::~ModalWindowsInFront() {
    qApp->removeEventFilter(this);
    keepOnTop(true);
}

bool ModalWindowsInFront::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::Hide && type != QEvent::WindowBlocked &&
        type != QEvent::WindowUnblocked && type != QEvent::WindowActivate) {
        return QObject::eventFilter(watched, event);
    }
    auto* window = qobject_cast<QWidget*>(watched);
    if (!window || !window->isWindow()) return QObject::eventFilter(watched, event);
    switch (type) {
        case QEvent::Show:
        case QEvent::Hide:
            // A window minimised or restored by the window manager keeps its
            // part. A window's showing reaches the filter before the window
            // maps: the windows on top have left their layer when a modal
            // window appears.
            if (!event->spontaneous()) keepOnTop(!modalShowing(type == QEvent::Hide ? window : nullptr));
            break;
        case QEvent::WindowBlocked:
        case QEvent::WindowUnblocked:
            setBlocked(window, type == QEvent::WindowBlocked);
            break;
        default:
            if (QWidget* modal = QApplication::activeModalWidget(); modal && isBlocked(window)) {
                // Once Qt has finished this activation, and only while it
                // stands: a window unblocked or activated meanwhile (help
                // shown over the dialog) keeps the keyboard.
                QTimer::singleShot(0, modal, [self = QPointer<ModalWindowsInFront>(this), modal, activated = QPointer<QWidget>(window)] {
                    if (self && activated && modal->isVisible() && QApplication::activeModalWidget() == modal &&
                        QApplication::activeWindow() == activated && self->isBlocked(activated))
                        modal->activateWindow();
                });
            }
            break;
    }
    return QObject::eventFilter(watched, event);
}

void ModalWindowsInFront::keepOnTop(bool onTop) {
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        QWindow* native = window->windowHandle();
        if (!native || !staysOnTop(window)) continue;
        if (native->flags().testFlag(Qt::WindowStaysOnTopHint) != onTop) native->setFlag(Qt::WindowStaysOnTopHint, onTop);
    }
}

void ModalWindowsInFront::setBlocked(QWidget* window, bool blocked) {
    std::erase_if(blocked_, [window](const QPointer<QWidget>& known) { return !known || known == window; });
    if (blocked) blocked_.emplace_back(window);
}

bool ModalWindowsInFront::isBlocked(const QWidget* window) const {
    return std::any_of(blocked_.begin(), blocked_.end(), [window](const QPointer<QWidget>& known) { return known == window; });
}

}  // namespace ui
