/*
 * Implements the key preview filter and the two halves of closing that FormOf's close paths share.
 * The filter sees every key press in the application and hands each one aimed at the form or its
 * children to the handler once. runCloseHandlers asks the query and then OnClose, and finishClose
 * turns the action they leave into accepting or ignoring the close event.
 */
#include "app/ui/form.h"

#include <QApplication>

namespace ui {

KeyPreviewFilter::KeyPreviewFilter(QWidget* form, std::function<bool(QKeyEvent*)> handler)
    : form_(form), handler_(std::move(handler)) {
    qApp->installEventFilter(this);
}

KeyPreviewFilter::~KeyPreviewFilter() { qApp->removeEventFilter(this); }

bool KeyPreviewFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !form_->isAncestorOf(widget)) return false;
    // A key that travels up from a child reaches the filter again for each
    // parent; the form sees it once, on the widget that got it first.
    if (event == lastEvent_ && lastReceiver_ && widget != lastReceiver_ && widget->isAncestorOf(lastReceiver_)) {
        return false;
    }
    lastEvent_ = event;
    lastReceiver_ = widget;
    bool consumed = false;
    // A handler that throws shows its message and leaves consumed false, so the key still reaches
    // the focused control.
    guarded([&] { consumed = handler_(static_cast<QKeyEvent*>(event)); });
    return consumed;
}

bool runCloseHandlers(const std::function<bool()>& query, const std::function<void(CloseAction&)>& onClose,
                      CloseAction& action) {
    bool mayClose = false;
    // A query that throws counts as a refusal, as false does, and OnClose is then never run.
    if (!guarded([&] { mayClose = query(); }) || !mayClose) return false;
    if (!guarded([&] { onClose(action); })) return false;
    // OnClose may set the action to None, which keeps the form open even after the query agreed.
    return action != CloseAction::None;
}

void finishClose(QWidget* form, CloseAction action, QCloseEvent* event) {
    switch (action) {
        case CloseAction::None:
            event->ignore();
            return;
        case CloseAction::Hide:
            event->accept();
            return;
        case CloseAction::Free:
            event->accept();
            form->deleteLater();
            return;
        // The close is ignored so that the form lives on; it is only minimised.
        case CloseAction::Minimize:
            event->ignore();
            form->showMinimized();
            return;
    }
}

}  // namespace ui
