/*
 * Runs timer events on a thread of its own. SetEvent adds an event with a due time to the table,
 * and Run takes each due one in turn, calls its procedure and reports it finished. The destructor
 * stops the table, which ends Run's loop, and then joins the thread.
 */
#include "platform/multimedia/thread_timer_service.h"

#include <chrono>

namespace {

// Periods of 1 ms to 1000 s; BeginPeriod and EndPeriod only check this range.
constexpr uint32_t kPeriodMin = 1;
constexpr uint32_t kPeriodMax = 1000000;

uint64_t SteadyMs() {
    using namespace std::chrono;
    return uint64_t(floor<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Due times round the start up to the next whole millisecond, so that an event
// compared against the rounded-down clock never fires before its full delay.
uint64_t SteadyMsRoundedUp() {
    using namespace std::chrono;
    return uint64_t(ceil<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

ThreadTimerService::ThreadTimerService() : thread_([this] { Run(); }) {}

ThreadTimerService::~ThreadTimerService() {
    table_.Stop();
    thread_.join();
}

MMRESULT ThreadTimerService::GetDevCaps(TimerCaps& caps) {
    caps = {kPeriodMin, kPeriodMax};
    return TIMERR_NOERROR;
}

MMRESULT ThreadTimerService::BeginPeriod(uint32_t period) {
    return period < kPeriodMin || period > kPeriodMax ? TIMERR_NOCANDO : TIMERR_NOERROR;
}

MMRESULT ThreadTimerService::EndPeriod(uint32_t period) { return BeginPeriod(period); }

uint32_t ThreadTimerService::SetEvent(uint32_t delay, uint32_t, TimerProc proc, uintptr_t user, uint32_t flags) {
    // The resolution is ignored. An event asked for at 1000.3 ms with delay 5 is due at 1006, so
    // it fires at least 5.7 ms later.
    return table_.Add(SteadyMsRoundedUp() + delay, proc, user, flags);
}

MMRESULT ThreadTimerService::KillEvent(uint32_t timerId) { return table_.Kill(timerId); }

void ThreadTimerService::CancelAndWait(uint32_t timerId) { table_.KillAndWait(timerId); }

void ThreadTimerService::Run() {
    while (auto event = table_.WaitAndTake(&SteadyMs)) {
        // Callbacks run one at a time on this thread, so a slow one delays the next.
        event->proc(event->id, 0, event->user, 0, 0);
        table_.Finished();
    }
}

ITimerService& SystemTimerService() {
    static ThreadTimerService service;
    return service;
}
