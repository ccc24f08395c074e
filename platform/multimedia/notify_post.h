// Window notices posted by devices (end of play and the like).
//
// Post only queues the notice: it never calls the receiver, so a device may
// post from its own thread, or from inside a control call, with locks held.
// The receiving side (the program's event loop, or a test) takes notices off
// the queue. Thread-safe. A wake-up hook, when set, is called after each
// post on the posting thread, so an event loop can be told to drain the queue;
// it must only signal (never take notices or post), and setting it waits for a
// call in progress, so the hook's owner may go once it has cleared it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

using NotifyWindow = uintptr_t;  // 0 = no window

struct PostedMessage {
    NotifyWindow window;
    uint32_t message;
    uintptr_t wParam;
    uintptr_t lParam;
};

class INotifyPost {
public:
    virtual void Post(NotifyWindow window, uint32_t message, uintptr_t wParam, uintptr_t lParam) = 0;
    virtual ~INotifyPost() = default;
};

class NotifyQueue final : public INotifyPost {
public:
    void Post(NotifyWindow window, uint32_t message, uintptr_t wParam, uintptr_t lParam) override;
    // The oldest notice, if one is queued.
    bool Take(PostedMessage& message);
    // Waits up to `timeout` for a notice.
    bool WaitTake(PostedMessage& message, std::chrono::milliseconds timeout);
    std::vector<PostedMessage> TakeAll();
    // Replaces the hook (an empty one: none).
    void SetWakeUp(std::function<void()> hook);

private:
    std::mutex mutex_;
    std::mutex wakeUpMutex_;
    std::function<void()> wakeUp_;
    std::condition_variable posted_;
    std::deque<PostedMessage> queue_;
};

// The process's queue, drained by the program's event loop.
NotifyQueue& SystemNotifyQueue();
