/*
 * Stores a widget's help context as a dynamic property and finds the context F1 should open by
 * walking up the parent chain. The filter, installed on the application, catches every F1 press.
 * When the receiver or an ancestor has a context, the filter opens it and consumes the key;
 * otherwise the key goes on.
 */
#include "app/ui/help_context.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "app/ui/guard.h"

namespace ui {
namespace {
constexpr const char* kHelpContextProperty = "kuvoHelpContext";
}

void setHelpContext(QWidget* widget, int context) { widget->setProperty(kHelpContextProperty, context); }

// A widget without the property gives an invalid variant, whose toInt is 0, which means none.
int helpContext(const QWidget* widget) { return widget->property(kHelpContextProperty).toInt(); }

int helpContextFor(const QWidget* widget) {
    for (; widget; widget = widget->parentWidget()) {
        if (const int context = helpContext(widget)) return context;
    }
    return 0;
}

HelpKeyFilter::HelpKeyFilter(HelpOpener opener, QObject* parent) : QObject(parent), opener_(std::move(opener)) {
    qApp->installEventFilter(this);
}

HelpKeyFilter::~HelpKeyFilter() { qApp->removeEventFilter(this); }

bool HelpKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget) return false;
    const int context = helpContextFor(widget);
    if (context == 0) return false;
    guarded([&] { opener_(context); });
    // The key is consumed even when the opener throws, so F1 never reaches the control.
    return true;
}

}  // namespace ui
