// The wave recorder against the virtual wave input: buffers are captured
// only when a test delivers them, with a signal the test chooses.
#include "devices/wave_recorder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/virtual/virtual_wave_in.h"
#include "support/doubles/failing_wave_devices.h"

namespace {

using namespace std::chrono_literals;

// Keeps a copy of every buffer the recorder hands to its processor. Process and Buffers lock the
// same mutex, so the test thread can read the copies while the recorder is still delivering.
class Collector final : public IWaveProcessor {
public:
    // Copies exactly `bytes` bytes. A call with 0 bytes stores an empty vector, which is how the
    // tests see buffers that the recorder returns unfilled.
    void Process(const void* data, uint32_t bytes) override {
        std::lock_guard lock(mutex_);
        const auto* in = static_cast<const uint8_t*>(data);
        buffers_.emplace_back(in, in + bytes);
    }
    // Returns a copy taken under the lock, so callers can iterate over it without holding the
    // mutex.
    std::vector<std::vector<uint8_t>> Buffers() {
        std::lock_guard lock(mutex_);
        return buffers_;
    }
    // Polls every 1 ms for up to 10 s. It returns true as soon as at least `count` buffers have
    // arrived, and false if the deadline passes first.
    bool WaitFor(size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < deadline) {
            if (Buffers().size() >= count) return true;
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }

private:
    std::mutex mutex_;
    std::vector<std::vector<uint8_t>> buffers_;
};

// Gives each frame and channel a distinct sample value. For example, frame 10 on channel 1 gives
// 30 + 1000 = 1030. The cast to int16_t wraps large values: frame 11000 gives 33000, which becomes
// -32536. Expected16 wraps the same way, so the comparison still holds.
int16_t FrameSignal(uint64_t frame, uint16_t channel) { return static_cast<int16_t>(frame * 3 + channel * 1000); }

// Builds interleaved little-endian 16-bit PCM for frames [first, first + frames), frame by frame
// and channel by channel. For example, frame 1 on channel 0 is 3, which gives the bytes 0x03 and
// 0x00.
std::vector<uint8_t> Expected16(uint64_t first, uint64_t frames, uint16_t channels) {
    std::vector<uint8_t> bytes;
    for (uint64_t f = first; f < first + frames; ++f)
        for (uint16_t c = 0; c < channels; ++c) {
            const auto v = static_cast<uint16_t>(FrameSignal(f, c));
            bytes.push_back(uint8_t(v));
            bytes.push_back(uint8_t(v >> 8));
        }
    return bytes;
}

// Pairs one invalid format with the error text that Start must report for it.
struct StartCheck {
    uint32_t rate;
    uint16_t channels;
    uint16_t bits;
    bool processor;
    const char* text;
};

// The second case has both the rate and the channel count at zero but expects the rate message, so
// the rate must be checked before the channel count.
TEST(WaveRecorder, StartChecksItsSettingsInOrder) {
    VirtualWaveInSystem in({"Mic"});
    Collector collector;
    for (const StartCheck& c : {StartCheck{44100, 1, 24, true, "Invalid BitsPerSample."},
                                StartCheck{0, 0, 16, true, "Null SamplesPerSec."},
                                StartCheck{44100, 0, 16, true, "Null Channels."},
                                StartCheck{44100, 2, 16, false, "Null WaveProcessor."}}) {
        // Each case uses a fresh recorder, so no error state is carried over from the case before.
        TWaveRecorder recorder(100, in);
        recorder.SetFormat(c.rate, c.channels, c.bits, c.processor ? &collector : nullptr);
        EXPECT_FALSE(recorder.Start()) << c.text;
        EXPECT_STREQ(recorder.GetErrorText(), c.text);
        EXPECT_FALSE(recorder.IsRunning());
    }
    // None of the refused starts may have opened a device.
    EXPECT_TRUE(in.Opens().empty());
}

TEST(WaveRecorder, CapturesBuffersInOrderAndStopReturnsTheRest) {
    VirtualWaveInSystem in({"Mic"});
    in.SetSignal(FrameSignal);
    Collector collector;
    TWaveRecorder recorder(100, in);
    recorder.SetFormat(22050, 1, 16, &collector);
    ASSERT_TRUE(recorder.Start());
    EXPECT_TRUE(recorder.IsRunning());
    // 4410 bytes is 2205 mono 16-bit frames at 2 bytes each, which is a tenth of 22050 Hz.
    EXPECT_EQ(recorder.BufferLength(), 4410u);  // 2205 frames
    // More than the ten buffers: each one must come back to the device.
    for (int i = 0; i < 25; ++i) {
        // Each delivery waits until a buffer is back with the device, so a delivery never finds
        // the device without a buffer.
        ASSERT_TRUE(in.WaitAdded(1, 5s));
        ASSERT_EQ(in.Deliver(1), 1u);
    }
    ASSERT_TRUE(collector.WaitFor(25));
    // The recorder hands the last buffer back to the device after the
    // processor has it; Stop must find all ten with the device again.
    ASSERT_TRUE(in.WaitAdded(10, 5s));
    recorder.Stop();
    EXPECT_FALSE(recorder.IsRunning());
    EXPECT_EQ(in.OpenDevices(), 0);
    const auto buffers = collector.Buffers();
    ASSERT_EQ(buffers.size(), 35u);  // the ten still added come back empty
    std::vector<uint8_t> captured;
    for (size_t i = 0; i < 25; ++i) captured.insert(captured.end(), buffers[i].begin(), buffers[i].end());
    // Joined in order, the 25 filled buffers must form one unbroken signal from frame 0. This
    // catches reordered, dropped or duplicated buffers.
    EXPECT_EQ(captured, Expected16(0, 25 * 2205, 1));
    for (size_t i = 25; i < 35; ++i) EXPECT_TRUE(buffers[i].empty());
}

// With no input device, the count is 0 and index 0 still names the mapper. Index 1 is out of range
// and gives null, and Start fails with the driver's own code and text.
TEST(WaveRecorder, NoInputDeviceReportsNoDriver) {
    VirtualWaveInSystem in;
    Collector collector;
    TWaveRecorder recorder(100, in);
    EXPECT_EQ(recorder.GetDeviceCount(), 0u);
    EXPECT_STREQ(recorder.GetDeviceName(0), "Wave Mapper");
    EXPECT_EQ(recorder.GetDeviceName(1), nullptr);
    recorder.SetFormat(44100, 2, 16, &collector);
    EXPECT_FALSE(recorder.Start());
    EXPECT_EQ(recorder.GetErrorCode(), MMSYSERR_NODRIVER);
    EXPECT_STREQ(recorder.GetErrorText(), MultimediaResultText(MMSYSERR_NODRIVER));
    EXPECT_FALSE(recorder.IsRunning());
}

// A fault is injected at one step of Start: opening, format, adding buffers or starting. That
// step's code must surface, and no device may be left open. The format fault comes from a device
// that accepts only 8000 Hz mono 8-bit, which refuses 44100 Hz stereo 16-bit.
TEST(WaveRecorder, EveryFailedStartLeavesItStopped) {
    struct Fault {
        const char* name;
        void (*inject)(VirtualWaveInSystem&);
        MMRESULT code;
    };
    for (const Fault& f : {Fault{"open", [](VirtualWaveInSystem& in) { in.FailOpens(MMSYSERR_ALLOCATED); },
                                 MMSYSERR_ALLOCATED},
                           Fault{"format", [](VirtualWaveInSystem& in) { in.SetAcceptedFormats({PcmWaveFormat(8000, 1, 8)}); },
                                 WAVERR_BADFORMAT},
                           Fault{"add", [](VirtualWaveInSystem& in) { in.FailAddBuffers(MMSYSERR_NOMEM); }, MMSYSERR_NOMEM},
                           Fault{"start", [](VirtualWaveInSystem& in) { in.FailStarts(MMSYSERR_ERROR); }, MMSYSERR_ERROR}}) {
        VirtualWaveInSystem in({"Mic"});
        f.inject(in);
        Collector collector;
        TWaveRecorder recorder(100, in);
        recorder.SetFormat(44100, 2, 16, &collector);
        EXPECT_FALSE(recorder.Start()) << f.name;
        EXPECT_EQ(recorder.GetErrorCode(), f.code) << f.name;
        EXPECT_STREQ(recorder.GetErrorText(), MultimediaResultText(f.code)) << f.name;
        EXPECT_FALSE(recorder.IsRunning()) << f.name;
        EXPECT_EQ(in.OpenDevices(), 0) << f.name;
    }
}

// One failed unprepare ends the capture by itself. Both waits share a single 5 s deadline, first
// for the recorder to stop and then for the device to close.
TEST(WaveRecorder, ABufferThatWillNotUnprepareEndsTheCaptureAndStartWorksAgain) {
    VirtualWaveInSystem in({"Mic"});
    Collector collector;
    TWaveRecorder recorder(100, in);
    recorder.SetFormat(11025, 1, 8, &collector);
    ASSERT_TRUE(recorder.Start());
    in.FailUnprepares(1, MMSYSERR_ERROR);
    ASSERT_EQ(in.Deliver(1), 1u);
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (recorder.IsRunning() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    EXPECT_FALSE(recorder.IsRunning());
    while (in.OpenDevices() > 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    EXPECT_EQ(in.OpenDevices(), 0);
    // Starting again must succeed after that failure. WaitFor(2) counts buffers from both
    // captures, because the collector is shared.
    ASSERT_TRUE(recorder.Start());
    ASSERT_TRUE(in.WaitAdded(10, 5s));
    EXPECT_EQ(in.Deliver(1), 1u);
    ASSERT_TRUE(collector.WaitFor(2));
    recorder.Stop();
    EXPECT_EQ(in.OpenDevices(), 0);
}

// The failing wrapper passes calls through to the virtual device until FailOpenDevices is called.
// After that the capture must end by itself and record the failure text.
TEST(WaveRecorder, ADeviceThatFailsForGoodEndsTheCaptureKeepingEverythingCaptured) {
    VirtualWaveInSystem in({"Mic"});
    in.SetSignal(FrameSignal);
    FailingWaveInSystem failing(in);
    Collector collector;
    TWaveRecorder recorder(100, failing);
    recorder.SetFormat(22050, 1, 16, &collector);
    ASSERT_TRUE(recorder.Start());
    ASSERT_TRUE(in.WaitAdded(10, 5s));
    ASSERT_EQ(in.Deliver(3), 3u);
    ASSERT_TRUE(collector.WaitFor(3));
    ASSERT_TRUE(in.WaitAdded(10, 5s));
    EXPECT_EQ(recorder.GetFailureText(), nullptr);
    failing.FailOpenDevices("Connection terminated");
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (recorder.IsRunning() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    ASSERT_FALSE(recorder.IsRunning());
    ASSERT_NE(recorder.GetFailureText(), nullptr);
    EXPECT_STREQ(recorder.GetFailureText(), "Connection terminated");
    while (in.OpenDevices() > 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    EXPECT_EQ(in.OpenDevices(), 0);
    // Every buffer the device held went to the processor first.
    const auto buffers = collector.Buffers();
    // 13 buffers are the 3 that were delivered plus the 10 the device held. Only the first 3 carry
    // data, so the joined bytes equal 3 × 2205 frames.
    ASSERT_EQ(buffers.size(), 13u);
    std::vector<uint8_t> captured;
    for (const auto& buffer : buffers) captured.insert(captured.end(), buffer.begin(), buffer.end());
    EXPECT_EQ(captured, Expected16(0, 3 * 2205, 1));

    // The device back: a new start captures again.
    ASSERT_TRUE(recorder.Start());
    // A new Start clears the previous failure text.
    EXPECT_EQ(recorder.GetFailureText(), nullptr);
    ASSERT_TRUE(in.WaitAdded(10, 5s));
    ASSERT_EQ(in.Deliver(1), 1u);
    ASSERT_TRUE(collector.WaitFor(14));
    recorder.Stop();
    // Two opens: one for each Start.
    EXPECT_EQ(failing.Opened(), 2);
}

// Selector index 0 opens WAVE_MAPPER and index 2 opens device id 1 ("Line"). Selecting index 2 a
// second time adds no open, which gives exactly two opens. Index 3 is past the two devices and is
// refused.
TEST(WaveRecorder, SelectDeviceRestartsARunningRecorderOnTheNewDevice) {
    VirtualWaveInSystem in({"Mic", "Line"});
    Collector collector;
    TWaveRecorder recorder(100, in);
    EXPECT_STREQ(recorder.GetDeviceName(2), "Line");
    recorder.SetFormat(22050, 2, 16, &collector);
    ASSERT_TRUE(recorder.Start());
    ASSERT_TRUE(recorder.SelectDevice(2));
    EXPECT_TRUE(recorder.IsRunning());
    ASSERT_TRUE(recorder.SelectDevice(2));
    EXPECT_FALSE(recorder.SelectDevice(3));
    EXPECT_STREQ(recorder.GetErrorText(), "Device ID out of range.");
    const auto opens = in.Opens();
    ASSERT_EQ(opens.size(), 2u);
    EXPECT_EQ(opens[0].deviceId, WAVE_MAPPER);
    EXPECT_EQ(opens[1].deviceId, 1);
    recorder.Stop();
    EXPECT_EQ(in.OpenDevices(), 0);
}

// A refused index (3) keeps the previous choice (2). Index 0 returns to the mapper.
TEST(WaveRecorder, TheChosenDeviceStaysReadableAndARefusedIndexLeavesIt) {
    VirtualWaveInSystem in({"Mic", "Line"});
    TWaveRecorder recorder(100, in);
    EXPECT_EQ(recorder.GetSelectedDevice(), 0u);
    for (const auto& [index, chosen] : {std::pair{2u, 2u}, {3u, 2u}, {1u, 1u}, {0u, 0u}}) {
        recorder.SelectDevice(index);
        EXPECT_EQ(recorder.GetSelectedDevice(), chosen) << index;
    }
}

}  // namespace
