/*
 * A flag guarded by a mutex, with a condition variable: Set raises it and wakes waiters, and Reset
 * lowers it.
 */
#include "platform/wave/auto_reset_event.h"

void AutoResetEvent::Set() {
    {
        std::lock_guard lock(mutex_);
        signalled_ = true;
    }
    set_.notify_all();
}

void AutoResetEvent::Reset() {
    std::lock_guard lock(mutex_);
    signalled_ = false;
}

bool AutoResetEvent::Wait(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    if (!set_.wait_for(lock, timeout, [&] { return signalled_; })) return false;
    // Clearing the flag under the lock means one Set satisfies exactly one Wait, even with several
    // waiters.
    signalled_ = false;
    return true;
}
