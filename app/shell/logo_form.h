// The start-up splash: the program's picture on a borderless window that
// stays on top, centred on the screen, from the moment it is made until
// 4000 ms later (or the first timer tick the running event loop delivers
// after that) or a click on it; it then destroys itself. GUI thread.
//
// It never takes the keyboard: a window manager would focus it on the click
// that closes it, and the focus it hands back to the main window can reach
// Qt after the splash is gone, or not at all, leaving the menu keys dead.
// Once it is gone, however it closed, its heir (the main window) is
// activated and takes the keyboard focus, unless a modal dialog asks.
#pragma once

#include <QTimer>

#include "app/ui/form.h"

class TLogoForm final : public ui::Form {
public:
    static constexpr int kShowMs = 4000;

    // `heir`: the window that has the keyboard once the splash is gone.
    explicit TLogoForm(QWidget* heir = nullptr);

protected:
    void onCreate() override;
    void onClose(ui::CloseAction& action) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void closeSplash();

    QTimer timer_{this};  // "CloseTimer"
};
