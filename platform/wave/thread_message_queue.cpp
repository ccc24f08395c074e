/*
 * A mutex-guarded deque with a condition variable: Post appends and wakes the taker, and Get
 * blocks until a message is there, then takes the oldest.
 */
#include "platform/wave/thread_message_queue.h"

void ThreadMessageQueue::Post(uint32_t message, uintptr_t wParam, uintptr_t lParam) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back({message, wParam, lParam});
    }
    posted_.notify_all();
}

bool ThreadMessageQueue::Get(ThreadMessage& message) {
    std::unique_lock lock(mutex_);
    posted_.wait(lock, [&] { return !queue_.empty(); });
    message = queue_.front();
    queue_.pop_front();
    // WM_QUIT is still removed and handed out; only the answer says stop.
    return message.message != WM_QUIT;
}

void ThreadMessageQueue::Clear() {
    std::lock_guard lock(mutex_);
    queue_.clear();
}
