/*
 * Implements the notice queue: posters append under one mutex and wake any waiter, and takers
 * remove from the front, oldest first.
 */
#include "platform/multimedia/notify_post.h"

void NotifyQueue::Post(NotifyWindow window, uint32_t message, uintptr_t wParam, uintptr_t lParam) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back({window, message, wParam, lParam});
    }
    // Notified after the queue lock is released, so a woken waiter can take the lock at once.
    posted_.notify_all();
    // The hook runs under its own mutex only, never the queue's.
    std::lock_guard hookLock(wakeUpMutex_);
    if (wakeUp_) wakeUp_();
}

void NotifyQueue::SetWakeUp(std::function<void()> hook) {
    std::lock_guard hookLock(wakeUpMutex_);
    wakeUp_ = std::move(hook);
}

bool NotifyQueue::Take(PostedMessage& message) {
    std::lock_guard lock(mutex_);
    if (queue_.empty()) return false;
    message = queue_.front();
    queue_.pop_front();
    return true;
}

bool NotifyQueue::WaitTake(PostedMessage& message, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // The predicate also covers notices posted before the wait began and spurious wakeups; false
    // when the timeout passes with none queued.
    if (!posted_.wait_for(lock, timeout, [&] { return !queue_.empty(); })) return false;
    message = queue_.front();
    queue_.pop_front();
    return true;
}

std::vector<PostedMessage> NotifyQueue::TakeAll() {
    std::lock_guard lock(mutex_);
    // Oldest first; the queue is left empty.
    std::vector<PostedMessage> all(queue_.begin(), queue_.end());
    queue_.clear();
    return all;
}

NotifyQueue& SystemNotifyQueue() {
    static NotifyQueue queue;
    return queue;
}
