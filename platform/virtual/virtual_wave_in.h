// A virtual wave input: configurable devices and formats, and a capture
// that fills added buffers only when they are delivered, with a signal of
// the caller's choice (silence until one is set). Tests deliver step by
// step; PacedVirtualWaveIn delivers a test tone in real time for the program.
//
// It keeps the caller's added buffers until they are delivered or reset,
// and a count of the frames filled; with VirtualLog::Kept (tests) also every
// open tried, for as long as the system lives, and with VirtualLog::None
// (the program) no log at all.
//
// Faults of real devices can be asked for: a failing open, start, add or
// unprepare. Thread-safe; devices may outlive the system.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/virtual/virtual_log.h"
#include "platform/virtual/virtual_wave_devices.h"
#include "platform/wave/wave_in.h"

// Sample of `channel` in frame `frame` on the 16-bit scale; 8-bit formats
// capture its high byte + 128.
using VirtualWaveSignal = std::function<int16_t(uint64_t frame, uint16_t channel)>;

class VirtualWaveInDevice;

class VirtualWaveInSystem final : public IWaveInSystem, public VirtualWaveSystem<VirtualWaveInDevice> {
public:
    explicit VirtualWaveInSystem(std::vector<std::string> names = {}, VirtualLog log = VirtualLog::Kept);

    uint32_t GetNumDevs() override;
    MMRESULT GetDevCaps(uint32_t deviceId, WaveCaps& caps) override;
    MMRESULT Open(int32_t deviceId, const WaveFormat& format, ThreadMessageQueue& queue,
                  std::unique_ptr<IWaveInDevice>& device) override;

    // Every following Start answers `code`.
    void FailStarts(MMRESULT code);
    // Every following AddBuffer answers `code`.
    void FailAddBuffers(MMRESULT code);
    // The next `count` unprepares answer `code` (the header stays prepared).
    void FailUnprepares(int count, MMRESULT code);
    // Set before the capture starts; called with the system's lock held.
    void SetSignal(VirtualWaveSignal signal);

    // Fills and posts up to `buffers` added buffers of every started device,
    // oldest first; returns the most one device delivered.
    uint32_t Deliver(uint32_t buffers);
    // Waits until the started devices hold at least `buffers` added buffers.
    bool WaitAdded(uint32_t buffers, std::chrono::milliseconds timeout);
    // Frames filled since the system was made, over all devices.
    uint64_t FramesDelivered();

    struct Shared;

private:
    explicit VirtualWaveInSystem(std::shared_ptr<Shared> shared);

    std::shared_ptr<Shared> shared_;
};
