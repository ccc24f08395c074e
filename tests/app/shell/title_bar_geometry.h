// Where the style draws a document window's title bar and its parts, so a
// test can click a caption or a button as the user's mouse would. GUI thread.
#pragma once

#include <QMdiSubWindow>
#include <QRect>
#include <QStyle>
#include <QStyleOptionTitleBar>

inline int TitleBarHeight(const QMdiSubWindow* window) {
    QStyleOptionTitleBar options;
    options.initFrom(window);
    return window->style()->pixelMetric(QStyle::PM_TitleBarHeight, &options, window);
}

// The title bar's own rectangle of a sub-control, in the frame's coordinates.
inline QRect TitleBarControl(const QMdiSubWindow* window, QStyle::SubControl control) {
    QStyleOptionTitleBar options;
    options.initFrom(window);
    options.subControls = QStyle::SC_All;
    options.titleBarFlags = window->windowFlags();
    options.titleBarState = static_cast<int>(window->windowState());
    options.text = window->windowTitle();
    options.rect = QRect(0, 0, window->width(), TitleBarHeight(window));
    return window->style()->subControlRect(QStyle::CC_TitleBar, &options, control, window);
}
