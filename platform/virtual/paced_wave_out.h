// A virtual wave output that plays in real time: every period it plays, on
// each open device that is neither paused nor stalled, the frames the time
// passed since that device last played holds at its own rate, never time
// from before it had something to play, so buffers get done, the position
// moves and the end of a range comes as on a sound card, on a machine
// without one, and never sooner.
// It keeps what the virtual output keeps under `log`: with VirtualLog::Kept
// what was played stays readable, as on the step-by-step output; the
// program asks for VirtualLog::None, so memory stays bounded however long
// it plays.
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
#include "platform/virtual/virtual_wave_out.h"

class PacedVirtualWaveOut final {
public:
    PacedVirtualWaveOut(std::vector<std::string> names, std::chrono::milliseconds period,
                        VirtualLog log = VirtualLog::Kept);
    ~PacedVirtualWaveOut();
    PacedVirtualWaveOut(const PacedVirtualWaveOut&) = delete;
    PacedVirtualWaveOut& operator=(const PacedVirtualWaveOut&) = delete;

    VirtualWaveOutSystem& System() { return system_; }

private:
    void Run();

    VirtualWaveOutSystem system_;
    std::chrono::milliseconds period_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread pacer_;
};
