/*
 * The virtual wave input's signal is the test tone, and a pacer thread delivers once per period
 * until the destructor sets stop_ and joins it.
 */
#include "platform/virtual/paced_wave_in.h"

#include <cmath>
#include <numbers>

int16_t PacedToneSample(uint64_t frame) {
    constexpr double kPeriodFrames = 50;
    constexpr double kAmplitude = 8192;
    const double phase = 2 * std::numbers::pi * static_cast<double>(frame % 50) / kPeriodFrames;
    return static_cast<int16_t>(std::lround(kAmplitude * std::sin(phase)));
}

PacedVirtualWaveIn::PacedVirtualWaveIn(std::vector<std::string> names, std::chrono::milliseconds period, VirtualLog log)
    : system_(std::move(names), log), period_(period) {
    system_.SetSignal([](uint64_t frame, uint16_t) { return PacedToneSample(frame); });
    pacer_ = std::thread([this] { Run(); });
}

PacedVirtualWaveIn::~PacedVirtualWaveIn() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    pacer_.join();
}

void PacedVirtualWaveIn::Run() {
    auto next = std::chrono::steady_clock::now() + period_;
    std::unique_lock lock(mutex_);
    // Deadlines advance by the period from the start, not from each wake, so a late wake does not
    // shift later deliveries; wait_until returns true only once stop_ is set.
    while (!wake_.wait_until(lock, next, [this] { return stop_; })) {
        system_.Deliver(1);
        next += period_;
    }
}
