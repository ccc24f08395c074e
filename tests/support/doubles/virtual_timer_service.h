// A timer service driven by hand on a VirtualClock, for exact and instant
// timing tests.
//
// Events fire only inside Advance or RunUntilIdle, on the thread that calls
// them: the clock is set to each event's due time while its callback runs,
// so everything the callback reads from the clock is exact. Faults of the
// real service can be asked for. Thread-safe.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/multimedia/timer_table.h"
#include "support/doubles/virtual_clock.h"

class VirtualTimerService final : public ITimerService {
public:
    explicit VirtualTimerService(VirtualClock& clock);

    MMRESULT GetDevCaps(TimerCaps& caps) override;
    MMRESULT BeginPeriod(uint32_t period) override;
    MMRESULT EndPeriod(uint32_t period) override;
    uint32_t SetEvent(uint32_t delay, uint32_t resolution, TimerProc proc, uintptr_t user, uint32_t flags) override;
    MMRESULT KillEvent(uint32_t timerId) override;
    void CancelAndWait(uint32_t timerId) override;

    // Fires, in due order, every event due up to now + ms (also those armed
    // by the callbacks themselves), then leaves the clock at now + ms.
    void Advance(uint64_t ms);
    // Fires events until none is pending or the clock would pass now + limit;
    // returns true when none is pending.
    bool RunUntilIdle(uint64_t limitMs = 24ull * 3600 * 1000);

    size_t PendingCount() { return table_.PendingCount(); }
    // Periods begun and not ended.
    int HeldPeriods() const { return heldPeriods_.load(); }
    // Every delay asked for, in order.
    std::vector<uint32_t> Delays();

    void SetCaps(TimerCaps caps) { caps_ = caps; }
    void FailDevCaps(bool fail) { failDevCaps_ = fail; }
    void FailBeginPeriod(bool fail) { failBeginPeriod_ = fail; }
    // The next `count` SetEvent calls return 0.
    void FailSetEvents(int count) { failSetEvents_ = count; }

private:
    bool FireNext(uint64_t until);

    VirtualClock& clock_;
    TimerTable table_;
    std::atomic<TimerCaps> caps_{TimerCaps{1, 1000000}};
    std::atomic<bool> failDevCaps_{false};
    std::atomic<bool> failBeginPeriod_{false};
    std::atomic<int> failSetEvents_{0};
    std::atomic<int> heldPeriods_{0};
    std::mutex delaysMutex_;
    std::vector<uint32_t> delays_;
};
