// A picture that runs a handler, guarded, when clicked. GUI thread.
#pragma once

#include <QLabel>
#include <functional>

#include "app/ui/guard.h"

class TClickLabel final : public QLabel {
public:
    explicit TClickLabel(QWidget* parent) : QLabel(parent) {}
    std::function<void()> onClick;

protected:
    void mousePressEvent(QMouseEvent*) override {
        if (onClick) ui::guarded(onClick);
    }
};
