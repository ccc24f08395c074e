// The start-up splash: the program's picture on a borderless window that
// stays on top, centred on the screen, from the moment it is made until
// 4000 ms later (or the first timer tick the running event loop delivers
// after that) or a click on it; it then destroys itself. GUI thread.
#pragma once

#include <QTimer>

#include "app/ui/form.h"

class TLogoForm final : public ui::Form {
public:
    static constexpr int kShowMs = 4000;

    TLogoForm();

protected:
    void onCreate() override;
    void onClose(ui::CloseAction& action) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void closeSplash();

    QTimer timer_{this};  // "CloseTimer"
};
