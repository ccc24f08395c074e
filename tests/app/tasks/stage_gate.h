// Holds a recognition's worker where the engine reports the start of a stage
// (its status hook) until the test lets it go, so a test can act while the
// run is known to be under way without waiting on the clock.
#pragma once

#include <condition_variable>
#include <mutex>

#include "engine/hooks.h"

class StageGate {
public:
    StageGate() {
        active_ = this;
        process_status_hook = [](const char*) { active_->wait(); };
    }
    ~StageGate() {
        process_status_hook = nullptr;
        active_ = nullptr;
    }
    StageGate(const StageGate&) = delete;
    StageGate& operator=(const StageGate&) = delete;

    void waitUntilReached() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return reached_; });
    }
    void open() {
        std::lock_guard lock(mutex_);
        opened_ = true;
        changed_.notify_all();
    }

private:
    void wait() {
        std::unique_lock lock(mutex_);
        reached_ = true;
        changed_.notify_all();
        changed_.wait(lock, [&] { return opened_; });
    }

    static inline StageGate* active_ = nullptr;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool reached_ = false;
    bool opened_ = false;
};
