// Window notices posted by devices (end of play and the like).
//
// Post only queues the notice: it never calls the receiver, so a device may
// post from its own thread, or from inside a control call, with locks held.
// The receiving side (the program's event loop, or a test) takes notices off
// the queue. Thread-safe.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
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

private:
    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<PostedMessage> queue_;
};

// The process's queue, drained by the program's event loop.
NotifyQueue& SystemNotifyQueue();
