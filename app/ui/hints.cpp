#include "app/ui/hints.h"

#include <QApplication>
#include <QCursor>
#include <QStatusTipEvent>
#include <QWidget>
#include <utility>

namespace ui {

void setHint(QWidget* control, const QString& hint) {
    control->setToolTip(hint);
    control->setStatusTip(hint);
}

QString hintUnderPointer() {
    // Up to the control's own window, as far as its status tip would go.
    for (const QWidget* widget = QApplication::widgetAt(QCursor::pos()); widget;
         widget = widget->isWindow() ? nullptr : widget->parentWidget()) {
        if (!widget->statusTip().isEmpty()) return widget->statusTip();
    }
    return {};
}

ApplicationHint::ApplicationHint(std::function<void(const QString&)> show) : show_(std::move(show)) {
    qApp->installEventFilter(this);
}

ApplicationHint::~ApplicationHint() { qApp->removeEventFilter(this); }

bool ApplicationHint::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::StatusTip) return QObject::eventFilter(watched, event);
    // Taken at its first receiver, the tip goes no further up.
    show_(static_cast<QStatusTipEvent*>(event)->tip());
    return true;
}

}  // namespace ui
