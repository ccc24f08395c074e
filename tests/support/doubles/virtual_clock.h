// A multimedia clock that moves only when a test moves it.
//
// Held as a 64-bit count so that timer services can order events past the
// 32-bit wrap; Now() gives the low 32 bits as the system clock would.
// Safe to read and set from any thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/multimedia/multimedia_clock.h"

class VirtualClock final : public IMultimediaClock {
public:
    explicit VirtualClock(uint64_t start = 0) : now_(start) {}
    uint32_t Now() override { return uint32_t(now_.load()); }
    uint64_t Now64() const { return now_.load(); }
    void Set(uint64_t ms) { now_.store(ms); }
    void Advance(uint64_t ms) { now_.fetch_add(ms); }

private:
    std::atomic<uint64_t> now_;
};
