#include "engine/pitch_frame.h"

#include "engine/algorithm_data.h"
#include "engine/hfguess.h"
#include "engine/hooks.h"
#include "engine/pitch_test_audio.h"
#include "support/signals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string info_text;
int tick_calls = 0;
int throw_at_tick = 0;

void collect_info(const char* text) { info_text += text; }
void count_tick() {
    ++tick_calls;
    if (tick_calls == throw_at_tick) throw "The operation was canceled by user.";
}

class PitchFrame : public ::testing::Test {
protected:
    void SetUp() override {
        info_text.clear();
        tick_calls = 0;
        throw_at_tick = 0;
        process_info_hook = collect_info;
        process_tick_hook = count_tick;
        process_ticks_done = -7;
        process_ticks_total = -7;
    }
    void TearDown() override {
        process_info_hook = nullptr;
        process_tick_hook = nullptr;
    }
    AlgorithmData settings_for(int32_t method, int32_t tick = 20) {
        AlgorithmData settings;
        // Raw, as a stored record may hold it: unchecked values included.
        settings.params[apPitchMethod].value = method;
        settings.params[apTimeTick].value = tick;
        return settings;
    }
    PitchRun analysis;
};

TEST_F(PitchFrame, StepIsTheTickInSamplesRoundedDownToFive) {
    const struct {
        int32_t tick;
        int64_t step;
        int32_t per_tick;
    } rows[] = {{7, 150, 147}, {10, 220, 100}, {20, 440, 50}, {50, 1100, 20}, {100, 2205, 10}, {200, 4410, 5},
                {1000, 22050, 1}, {1001, 22070, 0}, {0, 0, 0}, {-20, -440, 0}};
    for (const auto& row : rows) {
        EXPECT_EQ(pitch_frame_step(row.tick), row.step) << row.tick;
        EXPECT_EQ(pitch_frames_per_tick(row.step), row.per_tick) << row.tick;
    }
}

TEST_F(PitchFrame, BlockRules) {
    auto audio = pitchtest::audio_of(testsig::silence(1.0));  // 22050 samples
    const struct {
        int32_t start, end;
        int32_t result;
        int32_t count;
    } rows[] = {
        {0, 440, 0, 1},         // exactly one step
        {0, 439, 1, 0},         // one sample short
        {100, 539, 1, 0},
        {22050, -1, 1, 0},      // start at the total: shorter than a step
        {21610, 22050, 0, 1},   // end at the total
        {22051, 22051, 1, 0},   // start past the total
        {-1, 439, 1, 0},        // start before the audio
        {0, 22051, 1, 0},       // end past the total
        {0, -1, 0, 50},         // to the end: the last whole frame
        {1, -1, 0, 50},         // 22049 samples: a remainder of 439 is not analysed
        {3, -2, 1, 0},          // an end before the start
    };
    for (const auto& row : rows) {
        hfguess gs;
        process_ticks_done = -7;
        EXPECT_EQ(pitch_process(analysis, gs, *audio, settings_for(pmOscillators), row.start, row.end), row.result)
            << row.start << ".." << row.end;
        EXPECT_EQ(gs.count, row.count) << row.start << ".." << row.end;
        EXPECT_EQ(gs.step, 440) << "the step is stored before the checks";
        if (row.result != 0) {
            EXPECT_FALSE(gs.frames) << "no frames for a rejected block";
            EXPECT_EQ(process_ticks_done, -7) << "counters untouched";
        }
    }
}

// A raw record may hold ticks the settings would refuse; they must neither
// divide by zero nor overflow.
TEST_F(PitchFrame, TicksWithoutAFrameGridAreRejected) {
    auto audio = pitchtest::audio_of(testsig::silence(2.0));
    for (int32_t tick : {0, -1, -200, 1001, 5000, INT32_MAX, INT32_MIN}) {
        hfguess gs;
        EXPECT_EQ(pitch_process(analysis, gs, *audio, settings_for(pmSensors, tick), 0, -1), 1) << tick;
        EXPECT_EQ(gs.count, 0);
        EXPECT_EQ(gs.step, 0) << "no step is stored without a frame grid";
        EXPECT_EQ(process_ticks_total, -7);
    }
    // Ticks outside 7..200 that still give a grid are analysed.
    for (int32_t tick : {1, 1000}) {
        hfguess gs;
        EXPECT_EQ(pitch_process(analysis, gs, *audio, settings_for(pmOscillators, tick), 0, -1), 0) << tick;
        EXPECT_EQ(gs.count, 44100 / pitch_frame_step(tick));
    }
}

TEST_F(PitchFrame, FramesAreLaidOutFromTheBlockStart) {
    auto audio = pitchtest::audio_of(testsig::silence(1.0));
    hfguess gs;
    ASSERT_EQ(pitch_process(analysis, gs, *audio, settings_for(pmOscillators, 7), 1000, 2000), 0);
    ASSERT_EQ(gs.count, 6);  // 1000 / 150
    EXPECT_EQ(gs.step, 150);
    EXPECT_EQ(gs.block.pitch_method, pmOscillators);
    for (int32_t i = 0; i < gs.count; ++i) {
        EXPECT_EQ(gs.frame(i).start, i * 150);
        EXPECT_EQ(gs.frame(i).length, 150);
        for (int band = 0; band < 84; ++band) ASSERT_EQ(gs.frame(i).level[band], 0);
    }
    // The method that writes nothing ticks nothing and ends no line.
    EXPECT_EQ(info_text, "");
    EXPECT_EQ(tick_calls, 0);
    EXPECT_EQ(process_ticks_done, 0);
}

TEST_F(PitchFrame, ProgressMarksOncePerSecondOfAudio) {
    auto audio = pitchtest::audio_of(testsig::silence(20.0));
    hfguess gs;
    ASSERT_EQ(pitch_process(analysis, gs, *audio, settings_for(pmSensors), 0, 440000), 0);
    ASSERT_EQ(gs.count, 1000);
    EXPECT_EQ(info_text, std::string(20, '+') + "\n");  // after frames 0, 50, ..., 950
    EXPECT_EQ(tick_calls, 20);
    EXPECT_EQ(process_ticks_done, 20);
    EXPECT_EQ(process_ticks_total, 23);  // (1000 / 50 + 1) × 1.1 = 23.1
}

TEST_F(PitchFrame, ShortBlocksTickOncePerStartedSecond) {
    auto audio = pitchtest::audio_of(testsig::silence(1.0));
    hfguess gs;
    ASSERT_EQ(pitch_process(analysis, gs, *audio, settings_for(pmFFT), 0, 440 * 51), 1);  // past the end
    ASSERT_EQ(pitch_process(analysis, gs, *audio, settings_for(pmFFT), 0, 440 * 49), 0);
    EXPECT_EQ(info_text, "+\n");
    EXPECT_EQ(process_ticks_done, 1);
    EXPECT_EQ(process_ticks_total, 1);  // (49 / 50 + 1) × 1.1 = 1.1
}

TEST_F(PitchFrame, UnknownMethodCodesThrow) {
    auto audio = pitchtest::audio_of(testsig::silence(1.0));
    for (int32_t code : {0, 5, -1}) {
        hfguess gs;
        try {
            pitch_process(analysis, gs, *audio, settings_for(code), 0, -1);
            FAIL() << code;
        } catch (const char* text) {
            EXPECT_STREQ(text, "Unknown processing method called");
        }
        EXPECT_EQ(gs.block.pitch_method, code);
    }
}

TEST_F(PitchFrame, AThrowingTickHookStopsTheRunAndKeepsTheFramesWritten) {
    auto audio = pitchtest::audio_of(testsig::sine(440.0, 3.0));
    hfguess gs;
    throw_at_tick = 2;  // after frame 50
    try {
        pitch_process(analysis, gs, *audio, settings_for(pmSensors), 0, -1);
        FAIL();
    } catch (const char* text) {
        EXPECT_STREQ(text, "The operation was canceled by user.");
    }
    EXPECT_EQ(info_text, "++");
    ASSERT_EQ(gs.count, 150);
    EXPECT_NE(gs.frame(50).level[45], 0);
    EXPECT_EQ(gs.frame(51).level[45], 0);
}

// The frame array is allocated once; the sample window and the audio's ring
// buffer are reused, so the number of allocations does not grow with the
// number of frames.
int allocations = 0;
void* counting_realloc(void* block, size_t bytes) {
    ++allocations;
    return std::realloc(block, bytes);
}

TEST_F(PitchFrame, TheFrameLoopAllocatesNothing) {
    // Longer than the audio's whole-file limit, so it is served through its
    // sliding window.
    auto audio = pitchtest::audio_of(testsig::sine(440.0, 30.0));
    for (int32_t method : {pmFFT, pmSensors}) {
        int counts[2];
        const int32_t ends[2] = {440 * 10, 440 * 1400};
        for (int run = 0; run < 2; ++run) {
            hfguess gs;
            allocations = 0;
            hmb_set_realloc(counting_realloc);
            pitch_process(analysis, gs, *audio, settings_for(method), 0, ends[run]);
            hmb_set_realloc(nullptr);
            counts[run] = allocations;
        }
        EXPECT_EQ(counts[0], counts[1]) << method;
        EXPECT_LE(counts[1], 1) << method;
    }
}

}  // namespace
