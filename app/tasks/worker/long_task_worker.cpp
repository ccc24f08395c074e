/*
 * Runs a task's Execute on a thread made by the injected ThreadStart and records the outcome in
 * the task's flags. It also holds the worker at a gate while paused. A process-wide pointer names
 * the current run: start sets it, and join or a failed start clears it; LongTaskCheckCancel finds
 * the run through it. The mutex guards paused_ and orders the cancel flag against the gate's wait.
 */
#include "app/tasks/worker/long_task_worker.h"

#include <exception>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "app/ui/thrown_text.h"

namespace {

// Set before the worker starts and cleared after it is joined, so the worker
// always sees its own run.
std::atomic<LongTaskWorker*> currentRun{nullptr};

std::thread startThread(std::function<void()> body) { return std::thread(std::move(body)); }

}  // namespace

LongTaskWorker::LongTaskWorker() : LongTaskWorker(startThread) {}

LongTaskWorker::LongTaskWorker(ThreadStart threadStart) : threadStart_(std::move(threadStart)) {}

LongTaskWorker::~LongTaskWorker() {
    setPaused(false);
    join();
}

LongTaskWorker* LongTaskWorker::current() { return currentRun.load(); }

void LongTaskWorker::start(TLongTask& task) {
    // Starting again first waits for any previous thread of this object.
    join();
    setPaused(false);
    task_ = &task;
    // Stored before the thread starts, so the worker's first cancel check already finds this run.
    currentRun.store(this);
    try {
        thread_ = threadStart_([this, &task] { body(task); });
    } catch (const std::exception&) {
        currentRun.store(nullptr);
        task_ = nullptr;
        task.message = kLongTaskNotStartedText;
        task.failed.store(true);
        task.finished.store(true);
    }
}

void LongTaskWorker::setPaused(bool paused) {
    {
        std::lock_guard lock(mutex_);
        paused_ = paused;
    }
    if (!paused) gateOpened_.notify_all();
}

bool LongTaskWorker::paused() const {
    std::lock_guard lock(mutex_);
    return paused_;
}

void LongTaskWorker::cancel() {
    if (!task_) return;
    {
        std::lock_guard lock(mutex_);
        // Stored under the mutex so a worker between its predicate check and its wait cannot miss
        // the notify.
        task_->canceled.store(true);
    }
    gateOpened_.notify_all();
}

void LongTaskWorker::join() {
    if (thread_.joinable()) thread_.join();
    if (currentRun.load() == this) currentRun.store(nullptr);
    task_ = nullptr;
}

void LongTaskWorker::passGate() {
    std::unique_lock lock(mutex_);
    if (!paused_ || task_->canceled.load()) return;
    held_.store(true);
    gateOpened_.wait(lock, [this] { return !paused_ || task_->canceled.load(); });
    held_.store(false);
}

void LongTaskWorker::body(TLongTask& task) {
    if (std::optional<std::string> text = ui::CatchText([&task] { task.Execute(); }, "Unknown Error.")) {
        task.message = std::move(*text);
        task.failed.store(true);
    }
    // Stored last, after message and failed, so a thread that sees it set also sees those.
    task.finished.store(true);
}
