// A virtual wave input that captures in real time: every period it fills one
// added buffer of each started device with a test tone (a sine of 50 frames'
// period at a quarter of full scale, the same on every channel). With
// buffers of the period's length, capture keeps pace with the clock, so the
// program records on a machine without sound hardware. It keeps what the
// virtual input keeps under `log` (the program asks for VirtualLog::None).
//
// The pacer is a thread of its own, stopped and joined by the destructor.
// The system may be used from any thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/virtual/virtual_log.h"
#include "platform/virtual/virtual_wave_in.h"

// The test tone's sample of `frame`.
int16_t PacedToneSample(uint64_t frame);

class PacedVirtualWaveIn final {
public:
    PacedVirtualWaveIn(std::vector<std::string> names, std::chrono::milliseconds period,
                       VirtualLog log = VirtualLog::Kept);
    ~PacedVirtualWaveIn();
    PacedVirtualWaveIn(const PacedVirtualWaveIn&) = delete;
    PacedVirtualWaveIn& operator=(const PacedVirtualWaveIn&) = delete;

    IWaveInSystem& System() { return system_; }

private:
    void Run();

    VirtualWaveInSystem system_;
    std::chrono::milliseconds period_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread pacer_;
};
