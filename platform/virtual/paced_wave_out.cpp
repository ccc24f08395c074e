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
    // Each turn plays one period, however late it wakes: a late turn is
    // followed by the ones it missed at once, so the output keeps pace with
    // the clock and never runs ahead of it.
    auto next = std::chrono::steady_clock::now() + period_;
    std::unique_lock lock(mutex_);
    while (!wake_.wait_until(lock, next, [this] { return stop_; })) {
        system_.ConsumeTime(period_);
        next += period_;
    }
}
