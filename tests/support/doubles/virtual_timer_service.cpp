/*
 * Runs timer events from a TimerTable on the virtual clock. SetEvent records each delay and arms
 * an event due at the 64-bit now plus that delay. Advance and RunUntilIdle fire due events one at
 * a time through FireNext on the calling thread, moving the clock to each due time first. Switches
 * make caps, periods or arming fail on request.
 */
#include "support/doubles/virtual_timer_service.h"

VirtualTimerService::VirtualTimerService(VirtualClock& clock) : clock_(clock) {}

MMRESULT VirtualTimerService::GetDevCaps(TimerCaps& caps) {
    if (failDevCaps_) return TIMERR_NOCANDO;
    caps = caps_.load();
    return TIMERR_NOERROR;
}

MMRESULT VirtualTimerService::BeginPeriod(uint32_t period) {
    const TimerCaps caps = caps_.load();
    // A period outside the caps fails uncounted, so HeldPeriods counts only accepted begins.
    if (failBeginPeriod_ || period < caps.periodMin || period > caps.periodMax) return TIMERR_NOCANDO;
    ++heldPeriods_;
    return TIMERR_NOERROR;
}

MMRESULT VirtualTimerService::EndPeriod(uint32_t period) {
    const TimerCaps caps = caps_.load();
    if (period < caps.periodMin || period > caps.periodMax) return TIMERR_NOCANDO;
    --heldPeriods_;
    return TIMERR_NOERROR;
}

uint32_t VirtualTimerService::SetEvent(uint32_t delay, uint32_t, TimerProc proc, uintptr_t user, uint32_t flags) {
    {
        std::lock_guard lock(delaysMutex_);
        delays_.push_back(delay);
    }
    int failing = failSetEvents_.load();
    // Takes one from a positive fail count, retrying if another thread changed it, so each
    // requested failure is used once; the delay is recorded either way.
    while (failing > 0 && !failSetEvents_.compare_exchange_weak(failing, failing - 1)) {
    }
    if (failing > 0) return 0;
    return table_.Add(clock_.Now64() + delay, proc, user, flags);
}

MMRESULT VirtualTimerService::KillEvent(uint32_t timerId) { return table_.Kill(timerId); }

void VirtualTimerService::CancelAndWait(uint32_t timerId) { table_.KillAndWait(timerId); }

bool VirtualTimerService::FireNext(uint64_t until) {
    const auto due = table_.EarliestDue();
    if (!due || *due > until) return false;
    // The clock only moves forward: an overdue event fires at the current time.
    if (*due > clock_.Now64()) clock_.Set(*due);
    const auto event = table_.TakeDue(clock_.Now64());
    if (!event) return true;  // killed meanwhile by another thread: look again
    event->proc(event->id, 0, event->user, 0, 0);
    table_.Finished();
    return true;
}

void VirtualTimerService::Advance(uint64_t ms) {
    const uint64_t until = clock_.Now64() + ms;
    while (FireNext(until)) {
    }
    if (clock_.Now64() < until) clock_.Set(until);
}

bool VirtualTimerService::RunUntilIdle(uint64_t limitMs) {
    const uint64_t until = clock_.Now64() + limitMs;
    while (FireNext(until)) {
    }
    return table_.PendingCount() == 0;
}

std::vector<uint32_t> VirtualTimerService::Delays() {
    std::lock_guard lock(delaysMutex_);
    return delays_;
}
