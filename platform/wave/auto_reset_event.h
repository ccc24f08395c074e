// An event that a device sets when it has something for its user, and that
// a wait clears again (auto-reset). Set may come from any thread; one thread
// waits at a time.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

class AutoResetEvent {
public:
    AutoResetEvent() = default;
    AutoResetEvent(const AutoResetEvent&) = delete;
    AutoResetEvent& operator=(const AutoResetEvent&) = delete;

    void Set();
    void Reset();
    // True when the event was set within `timeout` (and clears it); false on
    // a time-out.
    bool Wait(std::chrono::milliseconds timeout);

private:
    std::mutex mutex_;
    std::condition_variable set_;
    bool signalled_ = false;
};
