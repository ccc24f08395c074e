// The system's timer service: one callback thread that sleeps until the
// earliest event falls due. Resolution requests are accepted and need
// nothing: the thread wakes to the millisecond anyway.
#pragma once

#include <thread>

#include "platform/multimedia/timer_service.h"
#include "platform/multimedia/timer_table.h"

class ThreadTimerService final : public ITimerService {
public:
    ThreadTimerService();
    ~ThreadTimerService() override;
    ThreadTimerService(const ThreadTimerService&) = delete;
    ThreadTimerService& operator=(const ThreadTimerService&) = delete;

    MMRESULT GetDevCaps(TimerCaps& caps) override;
    MMRESULT BeginPeriod(uint32_t period) override;
    MMRESULT EndPeriod(uint32_t period) override;
    uint32_t SetEvent(uint32_t delay, uint32_t resolution, TimerProc proc, uintptr_t user, uint32_t flags) override;
    MMRESULT KillEvent(uint32_t timerId) override;
    void CancelAndWait(uint32_t timerId) override;

private:
    void Run();

    TimerTable table_;
    std::thread thread_;
};
