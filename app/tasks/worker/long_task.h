// A long operation: work that runs on a worker thread of its own while the
// modal progress window polls it (building the wave display, the
// recognition, expanding a source to a temporary WAV file).
//
// A task object serves one run and is a local object of the function that
// runs it. Execute runs on the worker thread; Finish, GetMax, GetPosition and
// HasProgress are asked on the GUI thread (GetMax and GetPosition while the
// work runs, so they read only what the work publishes atomically).
//
// The flags are shared between the two threads and so are atomics. The
// failure text is copied into the task by the worker before it sets
// `finished`, and read only after `finished` is seen: a text thrown by the
// engine may live in the worker thread's own buffer.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

class TLongTask {
public:
    TLongTask() = default;
    TLongTask(const TLongTask&) = delete;
    TLongTask& operator=(const TLongTask&) = delete;

    // The work; may throw a text to fail. Worker thread.
    virtual void Execute() = 0;
    // Runs after the progress window has closed, whatever the outcome. GUI thread.
    virtual void Finish() {}
    // The gauge's maximum and position, asked only when HasProgress answers true.
    virtual int32_t GetMax() { return 100; }
    virtual int32_t GetPosition() { return 0; }
    virtual bool HasProgress() { return false; }

    // Set by the progress window's Cancel; read by the cancel check.
    std::atomic<bool> canceled{false};
    // Set by the worker when the work ended by an exception.
    std::atomic<bool> failed{false};
    // Set by the worker when the work has ended, whether it succeeded or not.
    std::atomic<bool> finished{false};
    // The failure text; meaningful once `finished` and `failed` are both set.
    std::string message;

protected:
    // Never deleted through this type.
    ~TLongTask() = default;
};

// The text a cancelled run ends with.
inline constexpr const char* kLongTaskCanceledText = "The operation was canceled by user.";

// The task the current run executes; none outside a run.
TLongTask* CurrentLongTask();

// The one point where a cancel request becomes a failure: holds the calling
// worker while the run is paused, then throws kLongTaskCanceledText when the
// current task is cancelled. Outside a run it returns at once. Worker thread.
void LongTaskCheckCancel();
