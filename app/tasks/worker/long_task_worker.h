// One run of a long task: the worker thread, started for the run and joined
// at its end, and the pause gate the worker meets in LongTaskCheckCancel.
//
// Pause never suspends the thread from outside (it could be stopped holding
// a lock the GUI thread then needs); the worker waits on a condition variable
// at its next cancel check until Resume or Cancel opens the gate.
//
// Control calls (start, setPaused, cancel, join) come from one thread, the
// GUI thread; only one run is current in the process at a time, since the
// engine's work space is shared. A worker that cannot be started fails the
// task with kLongTaskNotStartedText, so no caller waits for it for ever.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "app/tasks/worker/long_task.h"

// The text of a run whose worker thread could not be started.
inline constexpr const char* kLongTaskNotStartedText = "Cannot start the worker thread of the operation.";

class LongTaskWorker {
public:
    // Starts a thread running `body`; throws std::system_error when it cannot.
    using ThreadStart = std::function<std::thread(std::function<void()> body)>;

    LongTaskWorker();
    explicit LongTaskWorker(ThreadStart threadStart);
    LongTaskWorker(const LongTaskWorker&) = delete;
    LongTaskWorker& operator=(const LongTaskWorker&) = delete;
    // Lets a paused worker through to its end and joins it.
    ~LongTaskWorker();

    // Makes `task` current, clears the pause and starts the worker. When the
    // thread cannot start, the task ends at once, failed with its text, and
    // is no longer current.
    void start(TLongTask& task);
    // Closes (true) or opens (false) the pause gate.
    void setPaused(bool paused);
    bool paused() const;
    // Sets the task's cancel flag and lets a paused worker through.
    void cancel();
    // Whether the worker is waiting at the closed gate.
    bool heldAtGate() const { return held_.load(); }
    // Waits for the worker to end; the task is no longer current afterwards.
    void join();

    // The run in progress in the process, if any, and its task.
    static LongTaskWorker* current();
    TLongTask* task() const { return task_; }
    // The gate, met by the worker in LongTaskCheckCancel.
    void passGate();

private:
    void body(TLongTask& task);

    ThreadStart threadStart_;
    std::thread thread_;
    TLongTask* task_ = nullptr;
    mutable std::mutex mutex_;
    std::condition_variable gateOpened_;
    bool paused_ = false;  // guarded by mutex_
    std::atomic<bool> held_{false};
};
