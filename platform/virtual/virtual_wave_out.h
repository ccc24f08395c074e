// A virtual wave output: configurable devices and formats, and a sink that
// plays queued buffers only when told how many frames or how much time have
// passed, or what time it is on the steady clock. Tests tell it step by
// step; PacedVirtualWaveOut tells it the clock for the program.
//
// What it keeps: the caller's queued headers until they are done or reset,
// and each open device's position in bytes. With VirtualLog::Kept (tests)
// it also keeps every byte played, per device number, and every open tried,
// for as long as the system lives; with VirtualLog::None (the program) it
// keeps neither, so its memory stays bounded however long it plays.
//
// Faults of real devices can be asked for: a failing open, failing writes
// and a stall (nothing plays, no buffer gets done). Positions are answered
// in bytes unless another type is asked for. Thread-safe; devices may
// outlive the system.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/virtual/virtual_log.h"
#include "platform/virtual/virtual_wave_devices.h"
#include "platform/wave/wave_out.h"

class VirtualWaveOutDevice;

class VirtualWaveOutSystem final : public IWaveOutSystem, public VirtualWaveSystem<VirtualWaveOutDevice> {
public:
    explicit VirtualWaveOutSystem(std::vector<std::string> names = {}, VirtualLog log = VirtualLog::Kept);

    uint32_t GetNumDevs() override;
    MMRESULT GetDevCaps(uint32_t deviceId, WaveCaps& caps) override;
    MMRESULT Open(int32_t deviceId, const WaveFormat& format, AutoResetEvent& done,
                  std::unique_ptr<IWaveOutDevice>& device) override;

    // The next `count` writes answer `code` and queue nothing.
    void FailWrites(int count, MMRESULT code);
    void SetStalled(bool stalled);
    // TIME_MS, TIME_SAMPLES or TIME_BYTES for every position answer.
    void SetPositionType(uint32_t type);

    // Plays up to `frames` frames on every open device that is neither paused
    // nor stalled; returns the most frames one device played.
    uint64_t Consume(uint64_t frames);
    // Plays what `elapsed` holds at each device's own rate on every open
    // device that is neither paused nor stalled, carrying parts of a frame
    // to the next call. A device that runs dry owes nothing for the time it
    // stood empty, nor does one paused or stalled. Returns the most frames
    // one device played.
    uint64_t ConsumeTime(std::chrono::microseconds elapsed);
    using Clock = std::chrono::steady_clock;
    // The same on the clock: plays on each such device the time from when
    // it last played up to `now`, but never time from before it came to
    // have something to play (a buffer queued on an empty device, a
    // restart, the end of a stall): each device notes that moment on the
    // clock, so however late a call comes it never plays queued data
    // faster than real time from the moment it was queued.
    uint64_t PlayUntil(Clock::time_point now);
    // Waits until the open devices hold at least `buffers` queued buffers.
    bool WaitQueued(uint32_t buffers, std::chrono::milliseconds timeout);
    uint32_t Queued();
    // The bytes played so far on device `number` (the mapper plays on 0);
    // empty when the log is not kept.
    std::vector<uint8_t> Played(int32_t number);
    int Resets();
    bool Paused();

    struct Shared;

private:
    explicit VirtualWaveOutSystem(std::shared_ptr<Shared> shared);

    std::shared_ptr<Shared> shared_;
};
