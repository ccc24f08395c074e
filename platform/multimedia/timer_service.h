// One-shot multimedia timer events.
//
// SetEvent arms one event that calls `proc` once, `delay` milliseconds later,
// on the service's callback thread; it returns the event's id, or 0 when it
// cannot. Ids count up and are never reused, so a stale id can never kill a
// newer event. Callbacks of one service run one at a time, in due order.
//
// KillEvent may be called from any thread, the callback's own included; it
// does not wait: a callback already running finishes. Owners that are about
// to be destroyed call CancelAndWait, which also waits until no callback of
// that event or of any earlier one is running (it does not wait when called
// from inside a callback). Only TIME_ONESHOT is offered.
#pragma once

#include <cstdint>

#include "platform/multimedia/multimedia_result.h"

// timer id, message (always 0), user value, two reserved words (always 0).
using TimerProc = void (*)(uint32_t timerId, uint32_t message, uintptr_t user, uintptr_t reserved1, uintptr_t reserved2);

constexpr uint32_t TIME_ONESHOT = 0;

struct TimerCaps {
    uint32_t periodMin;  // ms
    uint32_t periodMax;  // ms
};

class ITimerService {
public:
    virtual MMRESULT GetDevCaps(TimerCaps& caps) = 0;
    // Resolution requests; every BeginPeriod is matched by an EndPeriod of
    // the same period.
    virtual MMRESULT BeginPeriod(uint32_t period) = 0;
    virtual MMRESULT EndPeriod(uint32_t period) = 0;
    virtual uint32_t SetEvent(uint32_t delay, uint32_t resolution, TimerProc proc, uintptr_t user, uint32_t flags) = 0;
    virtual MMRESULT KillEvent(uint32_t timerId) = 0;
    virtual void CancelAndWait(uint32_t timerId) = 0;
    virtual ~ITimerService() = default;
};

// The process's timer service: one callback thread, started on first use.
ITimerService& SystemTimerService();
