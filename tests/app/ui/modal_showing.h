// Runs a modal window the way a user meets it, for window tests: the modal
// call runs its own loop, and once its window shows the test looks at it and
// closes it. Also whether a window asks the window manager to keep it on
// top. GUI thread only.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <memory>

// Whether the window manager is asked to keep the window on top.
inline bool nativeOnTop(const QWidget& window) {
    return window.windowHandle() && window.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
}

// Runs `modal`, which returns once its window has closed; once a modal
// window shows, calls `whileUp` with it, then `close`.
inline void whileShowing(const std::function<void()>& modal, const std::function<void(QWidget&)>& whileUp,
                         const std::function<void(QWidget&)>& close) {
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [=] {
        QWidget* shown = QApplication::activeModalWidget();
        if (!shown) {
            QTimer::singleShot(1, qApp, *poll);
            return;
        }
        whileUp(*shown);
        close(*shown);
    };
    QTimer::singleShot(0, qApp, *poll);
    modal();
    *poll = nullptr;  // the copies in the timers no longer hold each other
}

inline void rejectIt(QWidget& modal) { static_cast<QDialog&>(modal).reject(); }
