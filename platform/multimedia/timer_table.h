// The bookkeeping shared by the timer services: pending one-shot events by
// due time (ms in the service's own time base), the never-reused id counter,
// and which event's callback runs now.
//
// Thread-safe. A caller that takes an event runs its callback with no lock
// held and reports the end with Finished().
#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/multimedia/timer_service.h"

class TimerTable {
public:
    struct Event {
        uint32_t id;
        TimerProc proc;
        uintptr_t user;
    };

    // 0 when the ids are used up, `proc` is null or the flags ask for more
    // than a one-shot event.
    uint32_t Add(uint64_t due, TimerProc proc, uintptr_t user, uint32_t flags);
    MMRESULT Kill(uint32_t id);
    // Kills `id` and waits while a callback of it or of an earlier event runs
    // on another thread.
    void KillAndWait(uint32_t id);
    std::optional<uint64_t> EarliestDue();
    // The earliest event due at or before `now`, marked running on the
    // calling thread.
    std::optional<Event> TakeDue(uint64_t now);
    // Waits for the earliest event to fall due by `now()` and takes it; empty
    // once Stop() was called.
    std::optional<Event> WaitAndTake(uint64_t (*now)());
    void Finished();
    void Stop();
    size_t PendingCount();

private:
    std::optional<Event> TakeLocked(uint64_t now);

    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::pair<uint64_t, uint32_t>, Event> pending_;  // by (due, id)
    std::map<uint32_t, uint64_t> dueById_;
    uint32_t lastId_ = 0;
    uint32_t runningId_ = 0;
    std::thread::id runningThread_;
    bool stopping_ = false;
};
