// The host's other thread polls the progress counters while an analysis runs
// (the interactive program's progress window does this without a lock).
#include "engine/hooks.h"
#include "engine/pitch_method_signals.h"
#include "support/signals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(PitchProgress, CountersCanBePolledFromAnotherThread) {
    auto audio = pitchtest::audio_of(testsig::sine(440.0, 30.0));
    hfguess gs;
    PitchRun run;
    std::atomic<bool> finished{false};
    int32_t result = -1;
    std::thread worker([&] {
        result = pitch_process(run, gs, *audio, pitchtest::settings_for(pmSensors), 0, -1);
        finished = true;
    });
    int32_t seen = 0;
    while (!finished) {
        const int32_t done = process_ticks_done;
        EXPECT_GE(done, seen) << "the position only moves forward";
        seen = done;
        std::this_thread::yield();
    }
    worker.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(process_ticks_done, 31);  // after frames 0, 50, ..., 1500
    EXPECT_EQ(process_ticks_total, 34);  // (1503 / 50 + 1) × 1.1 = 34.1
}

}  // namespace
