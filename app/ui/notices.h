// Posted window notices (end of play, playback taken over, play ticks) in
// the GUI's event loop.
//
// Windows that take notices enter the registry and get a number, the window
// handle the device classes are given. A notice travels as a NoticeEvent
// posted to the window it names; a notice for a window that has closed (left
// the registry or been destroyed) is dropped, also when it was already on its
// way.
//
// The pump drains the process notify queue on the GUI thread: the queue's
// wake-up hook, called on whichever thread posted, only posts one wake-up
// event to the pump. Destroying the pump clears the hook before anything it
// uses goes. Registry and pump: GUI thread (the hook: any thread).
#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <atomic>
#include <map>

#include "platform/multimedia/notify_post.h"

namespace ui {

class NoticeEvent final : public QEvent {
public:
    static QEvent::Type eventType();
    static const NoticeEvent* from(const QEvent* event);

    explicit NoticeEvent(const PostedMessage& notice);
    const PostedMessage notice;
};

class WindowRegistry {
public:
    NotifyWindow add(QObject* window);
    void remove(NotifyWindow id);
    QObject* find(NotifyWindow id) const;
    // Posts the notice to its window when it is still live; false: dropped.
    bool post(const PostedMessage& notice);

private:
    std::map<NotifyWindow, QPointer<QObject>> windows_;
    NotifyWindow next_ = 1;
};

// A window's entry in a registry for as long as the object lives, so a
// window whose constructor throws leaves no entry behind.
struct WindowRegistration {
    WindowRegistration(WindowRegistry& registry, QObject* window) : windows(registry), id(registry.add(window)) {}
    ~WindowRegistration() { windows.remove(id); }
    WindowRegistration(const WindowRegistration&) = delete;
    WindowRegistration& operator=(const WindowRegistration&) = delete;
    WindowRegistry& windows;
    const NotifyWindow id;
};

class NoticePump final : public QObject {
public:
    NoticePump(NotifyQueue& queue, WindowRegistry& windows);
    ~NoticePump() override;
    NoticePump(const NoticePump&) = delete;
    NoticePump& operator=(const NoticePump&) = delete;

    // Hands every queued notice to the registry, oldest first.
    void drain();

protected:
    bool event(QEvent* event) override;

private:
    NotifyQueue& queue_;
    WindowRegistry& windows_;
    std::atomic<bool> wakeUpPending_{false};
};

}  // namespace ui
