#include "platform/virtual/paced_wave_out.h"

PacedVirtualWaveOut::PacedVirtualWaveOut(std::vector<std::string> names, std::chrono::milliseconds period,
                                         VirtualLog log)
    : system_(std::move(names), log), period_(period) {
    pacer_ = std::thread([this] { Run(); });
}

PacedVirtualWaveOut::~PacedVirtualWaveOut() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    pacer_.join();
}

void PacedVirtualWaveOut::Run() {
    // Each turn plays the time that has passed on the clock, however late it
    // wakes, so the output keeps pace with the clock; a device is owed no
    // time from before it had something to play, so it never runs ahead.
    std::unique_lock lock(mutex_);
    while (!wake_.wait_for(lock, period_, [this] { return stop_; }))
        system_.PlayUntil(VirtualWaveOutSystem::Clock::now());
}
