// A long task for tests that works in steps the test lets through one at a
// time, calling the cancel check before each, so a test knows where the
// worker is without waiting on the clock.
#pragma once

#include <condition_variable>
#include <mutex>

#include "app/tasks/worker/long_task.h"

class StepTask final : public TLongTask {
public:
    explicit StepTask(int steps) : steps_(steps) {}

    void Execute() override {
        for (int step = 0; step < steps_; ++step) {
            waitForLeave(step);
            LongTaskCheckCancel();
            std::lock_guard lock(mutex_);
            done_ = step + 1;
            changed_.notify_all();
        }
    }
    void Finish() override { finishedSeen = finished.load(); ++finishCalls; }

    // Lets the worker into the cancel check of one more step.
    void leaveStep() {
        std::lock_guard lock(mutex_);
        ++allowed_;
        changed_.notify_all();
    }
    // Waits until the worker has passed the check of `count` steps.
    void waitForDone(int count) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return done_ >= count; });
    }
    int done() {
        std::lock_guard lock(mutex_);
        return done_;
    }

    bool finishedSeen = false;
    int finishCalls = 0;

private:
    void waitForLeave(int step) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return allowed_ > step; });
    }

    const int steps_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int allowed_ = 0;
    int done_ = 0;
};
