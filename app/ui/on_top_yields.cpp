#include "app/ui/on_top_yields.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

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

OnTopYields::OnTopYields() { qApp->installEventFilter(this); }

OnTopYields::~OnTopYields() {
    qApp->removeEventFilter(this);
    update(false);
}

bool OnTopYields::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // A window minimised or restored by the window manager keeps its part.
    if ((type == QEvent::Show || type == QEvent::Hide) && !event->spontaneous()) {
        const auto* widget = qobject_cast<const QWidget*>(watched);
        // A window's showing reaches the filter before the window maps: the
        // windows on top have left their layer when a modal window appears.
        if (widget && widget->isWindow()) {
            update(modalShowing(type == QEvent::Hide ? widget : nullptr));
        }
    }
    return QObject::eventFilter(watched, event);
}

void OnTopYields::update(bool yield) {
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        QWindow* native = window->windowHandle();
        if (!native || !staysOnTop(window)) continue;
        if (native->flags().testFlag(Qt::WindowStaysOnTopHint) == yield) native->setFlag(Qt::WindowStaysOnTopHint, !yield);
    }
}

}  // namespace ui
