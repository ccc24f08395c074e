/*
 * Delivers the notices in the process notify queue to the windows they name, on the GUI thread.
 * WindowRegistry numbers each window and holds it by QPointer, so a destroyed window reads as
 * absent; post wraps a notice in a NoticeEvent and posts it to its window. NoticePump's wake-up
 * hook posts at most one wake-up event until the pump handles it, and handling it drains the queue
 * into the registry.
 */
#include "app/ui/notices.h"

#include <QCoreApplication>

namespace ui {
namespace {

QEvent::Type wakeUpType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

}  // namespace

QEvent::Type NoticeEvent::eventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

const NoticeEvent* NoticeEvent::from(const QEvent* event) {
    return event->type() == eventType() ? static_cast<const NoticeEvent*>(event) : nullptr;
}

NoticeEvent::NoticeEvent(const PostedMessage& posted) : QEvent(eventType()), notice(posted) {}

NotifyWindow WindowRegistry::add(QObject* window) {
    // Numbers start at 1 and are never handed out twice, so a removed window's number finds
    // nothing.
    const NotifyWindow id = next_++;
    windows_[id] = window;
    return id;
}

void WindowRegistry::remove(NotifyWindow id) { windows_.erase(id); }

QObject* WindowRegistry::find(NotifyWindow id) const {
    const auto found = windows_.find(id);
    return found == windows_.end() ? nullptr : found->second.data();
}

bool WindowRegistry::post(const PostedMessage& notice) {
    QObject* window = find(notice.window);
    if (!window) return false;
    // Qt drops the events still queued for an object when it is destroyed.
    QCoreApplication::postEvent(window, new NoticeEvent(notice));
    return true;
}

NoticePump::NoticePump(NotifyQueue& queue, WindowRegistry& windows) : queue_(queue), windows_(windows) {
    // Registers the wake-up type here, on the GUI thread, before the hook can first ask for it
    // from another thread.
    wakeUpType();
    queue_.SetWakeUp([this] {
        // exchange returns the old flag, so only the first wake-up after the pump cleared it posts
        // an event.
        if (!wakeUpPending_.exchange(true)) QCoreApplication::postEvent(this, new QEvent(wakeUpType()));
    });
}

NoticePump::~NoticePump() { queue_.SetWakeUp(nullptr); }

void NoticePump::drain() {
    for (const PostedMessage& notice : queue_.TakeAll()) windows_.post(notice);
}

bool NoticePump::event(QEvent* event) {
    if (event->type() != wakeUpType()) return QObject::event(event);
    // Cleared before draining, so a notice queued during the drain posts a fresh wake-up instead
    // of waiting for a later one.
    wakeUpPending_ = false;
    drain();
    return true;
}

}  // namespace ui
