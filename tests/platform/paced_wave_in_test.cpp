// The paced virtual input against a recorder: it captures the test tone
// without the test delivering anything.
#include "platform/virtual/paced_wave_in.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

#include "devices/wave_recorder.h"

using namespace std::chrono_literals;

namespace {

// Gathers each buffer the recorder hands to Process as 16-bit samples; a mutex guards the data
// because Process runs off the test thread, and the condition variable lets the test wait for a
// number of buffers.
class Collector final : public IWaveProcessor {
public:
    void Process(const void* data, uint32_t bytes) override {
        std::lock_guard lock(mutex_);
        const auto* samples = static_cast<const int16_t*>(data);
        captured_.insert(captured_.end(), samples, samples + bytes / 2);
        buffers_++;
        arrived_.notify_all();
    }
    bool WaitBuffers(int count) {
        std::unique_lock lock(mutex_);
        // False if fewer than count buffers came within 10 s, so a stalled pacer fails the test
        // rather than hanging it.
        return arrived_.wait_for(lock, 10s, [&] { return buffers_ >= count; });
    }
    std::vector<int16_t> Captured() {
        std::lock_guard lock(mutex_);
        return captured_;
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<int16_t> captured_;
    int buffers_ = 0;
};

TEST(PacedVirtualWaveIn, ARecorderOnItCapturesTheTestToneByItself) {
    PacedVirtualWaveIn in({"Virtual Wave Input"}, 10ms);
    Collector collector;
    TWaveRecorder recorder(10, in.System());
    EXPECT_STREQ(recorder.GetDeviceName(1), "Virtual Wave Input");
    recorder.SetFormat(22050, 1, 16, &collector);
    ASSERT_TRUE(recorder.Start());
    ASSERT_TRUE(collector.WaitBuffers(3));
    recorder.Stop();
    const std::vector<int16_t> captured = collector.Captured();
    ASSERT_GE(captured.size(), 600u);
    // The first 600 samples must equal the tone from frame 0 on, so nothing was skipped or
    // repeated at the start.
    for (size_t i = 0; i < 600; ++i) ASSERT_EQ(captured[i], PacedToneSample(i)) << i;
}

TEST(PacedVirtualWaveIn, TheToneIsASineOfFiftyFramesAtAQuarterOfFullScale) {
    EXPECT_EQ(PacedToneSample(0), 0);
    EXPECT_EQ(PacedToneSample(12), 8176);  // just before the crest at 12.5
    EXPECT_EQ(PacedToneSample(25), 0);
    EXPECT_EQ(PacedToneSample(50), PacedToneSample(0));
    // Frame 37 lies half of the 50-frame period after frame 12, so it holds the same value
    // negated.
    EXPECT_EQ(PacedToneSample(37), -8176);
}

}  // namespace
