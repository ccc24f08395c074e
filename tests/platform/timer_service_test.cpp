/*
 * Exercises two services behind ITimerService: VirtualTimerService, whose one-shot events fire
 * only as the test advances a VirtualClock, and ThreadTimerService, which fires them in real time
 * on a thread of its own. Log::Record is the callback most tests share: it logs each id and, given
 * a clock, the time of the call, and it can arm a further event from inside the callback. The
 * real-time tests poll in 1 ms sleeps with a 5 s cap instead of blocking, and they sleep past due
 * times to show that nothing more fires.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/multimedia/thread_timer_service.h"
#include "support/doubles/virtual_timer_service.h"

namespace {

using namespace std::chrono_literals;

struct Log {
    std::mutex mutex;
    std::vector<uint32_t> ids;
    std::vector<uint32_t> times;
    // When null, Record logs no times; the thread tests leave it so.
    VirtualClock* clock = nullptr;
    ITimerService* service = nullptr;
    uint32_t rearmDelay = 0;
    // How many more events Record arms, each rearmDelay after the call; service must be set
    // whenever this is above zero.
    int rearms = 0;

    static void Record(uint32_t id, uint32_t message, uintptr_t user, uintptr_t r1, uintptr_t r2) {
        EXPECT_EQ(message, 0u);
        EXPECT_EQ(r1, 0u);
        EXPECT_EQ(r2, 0u);
        // The user value carries the Log's address; the lock matters for the thread service, whose
        // calls come from another thread.
        auto* log = reinterpret_cast<Log*>(user);
        std::lock_guard lock(log->mutex);
        log->ids.push_back(id);
        if (log->clock) log->times.push_back(log->clock->Now());
        if (log->rearms > 0) {
            --log->rearms;
            log->service->SetEvent(log->rearmDelay, 1, &Log::Record, user, TIME_ONESHOT);
        }
    }

    std::vector<uint32_t> Ids() {
        std::lock_guard lock(mutex);
        return ids;
    }
};

TEST(VirtualTimerService, FiresInDueOrderAtExactTimes) {
    VirtualClock clock(1000);
    VirtualTimerService timers(clock);
    Log log;
    log.clock = &clock;
    // Armed at +30, +10 and +10: ids rise with every SetEvent, whatever the due time.
    const uint32_t late = timers.SetEvent(30, 1, &Log::Record, uintptr_t(&log), TIME_ONESHOT);
    const uint32_t early = timers.SetEvent(10, 1, &Log::Record, uintptr_t(&log), TIME_ONESHOT);
    const uint32_t same = timers.SetEvent(10, 1, &Log::Record, uintptr_t(&log), TIME_ONESHOT);
    EXPECT_LT(late, early);
    EXPECT_LT(early, same);
    // Advance(9) reaches 1009, one short of the first due time 1010, so nothing fires.
    // Advance(100) then fires both 1010 events in arming order and then the 1030 one, and the
    // clock still ends at 1109.
    timers.Advance(9);
    EXPECT_TRUE(log.Ids().empty());
    timers.Advance(100);
    EXPECT_EQ(log.Ids(), (std::vector<uint32_t>{early, same, late}));
    EXPECT_EQ(log.times, (std::vector<uint32_t>{1010, 1010, 1030}));
    EXPECT_EQ(clock.Now(), 1109u);
}

TEST(VirtualTimerService, EventsArmedByCallbacksFireInTheSameAdvance) {
    VirtualClock clock;
    VirtualTimerService timers(clock);
    Log log;
    log.clock = &clock;
    log.service = &timers;
    log.rearmDelay = 7;
    log.rearms = 3;
    timers.SetEvent(5, 1, &Log::Record, uintptr_t(&log), TIME_ONESHOT);
    // Each call arms the next event 7 later, three times over, and RunUntilIdle runs until none is
    // left: 5, 12, 19, 26.
    EXPECT_TRUE(timers.RunUntilIdle());
    EXPECT_EQ(log.times, (std::vector<uint32_t>{5, 12, 19, 26}));
    EXPECT_EQ(timers.Delays(), (std::vector<uint32_t>{5, 7, 7, 7}));
}

TEST(VirtualTimerService, KilledAndFailedEventsNeverFire) {
    VirtualClock clock;
    VirtualTimerService timers(clock);
    Log log;
    const uint32_t id = timers.SetEvent(5, 1, &Log::Record, uintptr_t(&log), TIME_ONESHOT);
    EXPECT_EQ(timers.KillEvent(id), TIMERR_NOERROR);
    EXPECT_EQ(timers.KillEvent(id), MMSYSERR_INVALPARAM);
    // FailSetEvents(1) makes the next SetEvent fail with id 0; a periodic flag or a null callback
    // also gets 0.
    timers.FailSetEvents(1);
    EXPECT_EQ(timers.SetEvent(5, 1, &Log::Record, uintptr_t(&log), TIME_ONESHOT), 0u);
    EXPECT_EQ(timers.SetEvent(5, 1, &Log::Record, uintptr_t(&log), 1), 0u);  // periodic: not offered
    EXPECT_EQ(timers.SetEvent(5, 1, nullptr, 0, TIME_ONESHOT), 0u);
    const uint32_t next = timers.SetEvent(5, 1, &Log::Record, uintptr_t(&log), TIME_ONESHOT);
    EXPECT_GT(next, id);  // ids are never reused
    timers.Advance(10);
    EXPECT_EQ(log.Ids(), (std::vector<uint32_t>{next}));
}

TEST(VirtualTimerService, ReportsCapsAndCountsHeldPeriods) {
    VirtualClock clock;
    VirtualTimerService timers(clock);
    TimerCaps caps{};
    ASSERT_EQ(timers.GetDevCaps(caps), TIMERR_NOERROR);
    EXPECT_EQ(caps.periodMin, 1u);
    EXPECT_EQ(timers.BeginPeriod(1), TIMERR_NOERROR);
    EXPECT_EQ(timers.HeldPeriods(), 1);
    // A zero period is refused and is not counted among held periods.
    EXPECT_EQ(timers.BeginPeriod(0), TIMERR_NOCANDO);
    EXPECT_EQ(timers.EndPeriod(1), TIMERR_NOERROR);
    EXPECT_EQ(timers.HeldPeriods(), 0);
    timers.FailDevCaps(true);
    EXPECT_EQ(timers.GetDevCaps(caps), TIMERR_NOCANDO);
}

TEST(ThreadTimerService, FiresOnceAfterTheDelayInOrder) {
    ThreadTimerService timers;
    Log log;
    const auto start = std::chrono::steady_clock::now();
    // Armed later-first: they must fire in order of due time, and not before 40 ms have passed.
    const uint32_t second = timers.SetEvent(40, 1, &Log::Record, uintptr_t(&log), TIME_ONESHOT);
    const uint32_t first = timers.SetEvent(20, 1, &Log::Record, uintptr_t(&log), TIME_ONESHOT);
    while (log.Ids().size() < 2 && std::chrono::steady_clock::now() - start < 5s) std::this_thread::sleep_for(1ms);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 40ms);
    EXPECT_EQ(log.Ids(), (std::vector<uint32_t>{first, second}));
    // A further 20 ms shows that a one-shot event fires only once.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(log.Ids().size(), 2u);
}

TEST(ThreadTimerService, KilledEventNeverFires) {
    ThreadTimerService timers;
    Log log;
    const uint32_t id = timers.SetEvent(20, 1, &Log::Record, uintptr_t(&log), TIME_ONESHOT);
    EXPECT_EQ(timers.KillEvent(id), TIMERR_NOERROR);
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(log.Ids().empty());
}

struct SelfKill {
    ITimerService* service;
    std::atomic<uint32_t> other{0};
    std::atomic<int> calls{0};
    static void Run(uint32_t, uint32_t, uintptr_t user, uintptr_t, uintptr_t) {
        auto* self = reinterpret_cast<SelfKill*>(user);
        ++self->calls;
        self->service->KillEvent(self->other);
        // CancelAndWait also waits for a callback already running, as the last test shows, so
        // waiting here would mean waiting on this very callback.
        self->service->CancelAndWait(self->other);  // from inside a callback: does not wait
    }
};

TEST(ThreadTimerService, ACallbackCanKillAnotherEventWithoutWaiting) {
    ThreadTimerService timers;
    SelfKill self{&timers};
    self.other = timers.SetEvent(30, 1, &SelfKill::Run, uintptr_t(&self), TIME_ONESHOT);
    const auto start = std::chrono::steady_clock::now();
    timers.SetEvent(5, 1, &SelfKill::Run, uintptr_t(&self), TIME_ONESHOT);
    while (self.calls == 0 && std::chrono::steady_clock::now() - start < 5s) std::this_thread::sleep_for(1ms);
    // Past the killed event's time: it must not have fired.
    std::this_thread::sleep_for(50ms);
    // Only the 5 ms event ran; the 30 ms one was killed from inside it.
    EXPECT_EQ(self.calls, 1);
}

struct Slow {
    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};
    static void Run(uint32_t, uint32_t, uintptr_t user, uintptr_t, uintptr_t) {
        auto* slow = reinterpret_cast<Slow*>(user);
        slow->started = true;
        std::this_thread::sleep_for(60ms);
        slow->finished = true;
    }
};

TEST(ThreadTimerService, CancelAndWaitWaitsForTheRunningCallback) {
    ThreadTimerService timers;
    Slow slow;
    const uint32_t running = timers.SetEvent(1, 1, &Slow::Run, uintptr_t(&slow), TIME_ONESHOT);
    while (!slow.started) std::this_thread::sleep_for(1ms);
    // A later event armed while the earlier one runs: waiting on it also
    // waits for the earlier callback.
    const uint32_t later = timers.SetEvent(1000, 1, &Slow::Run, uintptr_t(&slow), TIME_ONESHOT);
    EXPECT_GT(later, running);
    // Returns only after the earlier event's 60 ms callback has finished, though later itself
    // never ran.
    timers.CancelAndWait(later);
    EXPECT_TRUE(slow.finished);
}

}  // namespace
