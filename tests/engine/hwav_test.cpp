// The audio source: whole and ring modes, the edges of the audio, and the
// ring window proved equal to direct access over long synthetic sources.
#include "engine/hwav.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/hmb.h"
#include "engine/hooks.h"
#include "support/memory_sample_source.h"

namespace {

using testsig::MemorySampleSource;

// Sources of at most W samples are held whole, and longer ones go through a ring window of W
// samples.
constexpr int32_t W = hwav::window_limit;

// Sample i of the synthetic sources: distinct over any stretch the tests
// compare, so a sample from the wrong place shows.
int16_t value_at(int64_t i) { return static_cast<int16_t>((i * 40503) ^ (i >> 11)); }

// Sample i of the result is value_at(i).
std::vector<int16_t> numbered(int64_t n) {
    std::vector<int16_t> v(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) v[static_cast<size_t>(i)] = value_at(i);
    return v;
}

// What hwav must serve: the delivered samples, zeros beyond them up to the
// reported length, zeros outside the audio.
struct Direct {
    std::vector<int16_t> samples;
    // Zero for any index before 0 or from the end of the samples onward.
    int32_t at(int64_t i) const {
        return i >= 0 && i < static_cast<int64_t>(samples.size()) ? samples[static_cast<size_t>(i)] : 0;
    }
};

// Reads the block as int32 samples, one for every four bytes of size.
std::vector<int32_t> values_of(const hmb& out) {
    const auto* v = reinterpret_cast<const int32_t*>(out.buf());
    return std::vector<int32_t>(v, v + out.size() / 4);
}

// The count samples from index onward, as direct access gives them.
std::vector<int32_t> direct_block(const Direct& d, int64_t index, int32_t count) {
    std::vector<int32_t> v(static_cast<size_t>(count));
    for (int32_t k = 0; k < count; ++k) v[static_cast<size_t>(k)] = d.at(index + k);
    return v;
}

// source is a raw pointer kept after hwav takes ownership, so tests can read its counters. It is
// valid only while audio lives.
struct Opened {
    std::unique_ptr<hwav> audio = std::make_unique<hwav>();
    MemorySampleSource* source = nullptr;
};

// A reported value of 0 or more makes the source claim that length whatever it delivers, and -1
// keeps its own count. The open must succeed.
Opened open_on(std::vector<int16_t> samples, int64_t reported = -1) {
    Opened o;
    auto source = std::make_unique<MemorySampleSource>(std::move(samples));
    if (reported >= 0) source->report_length(static_cast<uint32_t>(reported));
    o.source = source.get();
    EXPECT_EQ(0, o.audio->open(std::move(source), "memory"));
    return o;
}

// In ring mode the window never starts before 0 and always spans exactly W samples.
void expect_window_sound(const hwav& a) {
    EXPECT_GE(a.window_start(), 0);
    EXPECT_EQ(a.window_end() - a.window_start(), W);
}

// A closed source still answers: get gives zeros of the requested count and sample gives 0. The
// rate defaults to 22050.
TEST(HwavTest, NewSourceIsClosedAndWhole) {
    hwav audio;
    EXPECT_FALSE(audio.opened());
    EXPECT_TRUE(audio.whole());
    EXPECT_EQ(0, audio.total());
    EXPECT_EQ(nullptr, audio.name());
    EXPECT_EQ(22050, audio.rate());
    EXPECT_EQ(11025, hwav(11025).rate());
    // A buffer of capacity 0 shows that get sizes its output itself.
    hmb out(0);
    audio.get(out, 0, 3);
    EXPECT_EQ((std::vector<int32_t>{0, 0, 0}), values_of(out));
    EXPECT_EQ(0, audio.sample(0));
}

TEST(HwavTest, WholeModeHoldsEverySampleAndReadsOnce) {
    const auto samples = numbered(5000);
    Opened o = open_on(samples);
    hwav& a = *o.audio;
    EXPECT_TRUE(a.opened());
    EXPECT_TRUE(a.whole());
    EXPECT_EQ(5000, a.total());
    EXPECT_STREQ("memory", a.name());
    hmb out(0);
    a.get(out, 0, 5000);
    EXPECT_EQ(direct_block({samples}, 0, 5000), values_of(out));
    a.get(out, 1234, 7);
    EXPECT_EQ(direct_block({samples}, 1234, 7), values_of(out));
    EXPECT_EQ(samples[4999], a.sample(4999));
    // Every sample came from the source once, at open, plus the probe for more.
    EXPECT_EQ(5000u, o.source->samples_read);
    EXPECT_EQ(0u, o.source->seeks);
}

// When the block reaches the end of the audio, pos is the byte offset of that end: 10 samples × 4
// = 40. A block that starts at the end gives pos 0, and a block wholly inside the audio sets pos
// back to 0.
TEST(HwavTest, ReadingPastTheEndGivesZerosAndLeavesPosAtTheEnd) {
    const auto samples = numbered(1000);
    Opened o = open_on(samples);
    hwav& a = *o.audio;
    hmb out(0);
    a.get(out, 990, 100);
    std::vector<int32_t> expected = direct_block({samples}, 990, 10);
    expected.resize(100, 0);
    EXPECT_EQ(expected, values_of(out));
    EXPECT_EQ(40, out.pos());
    EXPECT_EQ(400, out.size());

    a.get(out, 1000, 5);
    EXPECT_EQ((std::vector<int32_t>(5, 0)), values_of(out));
    EXPECT_EQ(0, out.pos());
    a.get(out, 10, 5);
    EXPECT_EQ(0, out.pos());

    // Indices outside the audio read as 0.
    EXPECT_EQ(0, a.sample(-1));
    EXPECT_EQ(0, a.sample(1000));
}

TEST(HwavTest, SamplesBeforeTheStartReadAsZeros) {
    const auto samples = numbered(1000);
    Opened o = open_on(samples);
    hmb out(0);
    // A start of -3 gives three leading zeros, then samples 0 to 2.
    o.audio->get(out, -3, 6);
    EXPECT_EQ((std::vector<int32_t>{0, 0, 0, samples[0], samples[1], samples[2]}), values_of(out));
    EXPECT_EQ(0, out.pos());
    // A count of 0 leaves an empty block.
    o.audio->get(out, 0, 0);
    EXPECT_EQ(0, out.size());
}

// Exactly W samples are held whole, and one more switches to the ring. sample(W) lies past the
// first window, so the window must move to serve it.
TEST(HwavTest, WindowLimitDecidesBetweenWholeAndRing) {
    {
        Opened o = open_on(numbered(W));
        EXPECT_TRUE(o.audio->whole());
        EXPECT_EQ(W, o.audio->total());
    }
    {
        Opened o = open_on(numbered(W + 1));
        EXPECT_FALSE(o.audio->whole());
        EXPECT_EQ(W + 1, o.audio->total());
        EXPECT_EQ(W, o.audio->window());
        EXPECT_EQ(131072, o.audio->half());
        EXPECT_EQ(value_at(W), o.audio->sample(W));
    }
}

// In whole mode the length is what the source actually delivered.
TEST(HwavTest, SourceShorterThanReportedIsHeldWholeAtWhatItDelivered) {
    Opened o = open_on(numbered(1500), 2000);
    EXPECT_TRUE(o.audio->whole());
    EXPECT_EQ(1500, o.audio->total());
}

// Samples beyond the reported length are not kept, even though the source has them.
TEST(HwavTest, SourceLongerThanReportedIsHeldAtTheReportedLength) {
    Opened o = open_on(numbered(1500), 1000);
    EXPECT_TRUE(o.audio->whole());
    EXPECT_EQ(1000, o.audio->total());
    EXPECT_EQ(0, o.audio->sample(1000));
}

// Reading the last block leaves the window ending at the end of the audio. A block at 0 must then
// move the window back to start at 0.
TEST(HwavTest, BlockReadAtTheStartAfterTheEndSlidesBackToZero) {
    const auto samples = numbered(1'000'000);
    Opened o = open_on(samples);
    hwav& a = *o.audio;
    hmb out(0);
    a.get(out, 1'000'000 - 16384, 16384);
    EXPECT_EQ(1'000'000, a.window_end());
    a.get(out, 0, 16384);
    EXPECT_EQ(0, a.window_start());
    EXPECT_EQ(direct_block({samples}, 0, 16384), values_of(out));
    expect_window_sound(a);
}

// A sample just past the window moves the window only until it ends one past that sample (W + 11).
// A far sample places the window so that it ends half a window past the sample. Near the end of
// the audio, the window is held at the end.
TEST(HwavTest, SampleMovesTheWindowOnlyAsFarAsNeededWhenNear) {
    Opened o = open_on(numbered(1'000'000));
    hwav& a = *o.audio;
    EXPECT_EQ(value_at(W + 10), a.sample(W + 10));
    EXPECT_EQ(W + 11, a.window_end());
    EXPECT_EQ(value_at(800'000), a.sample(800'000));
    EXPECT_EQ(800'000 + a.half(), a.window_end());
    EXPECT_EQ(value_at(999'999), a.sample(999'999));
    EXPECT_EQ(1'000'000, a.window_end());
}

TEST(HwavTest, RequestLongerThanHalfAWindowIsServedInPieces) {
    // Served in pieces; the last piece lies inside the window already.
    const auto samples = numbered(1'000'000);
    Opened o = open_on(samples);
    hmb out(0);
    o.audio->get(out, 1000, 200'000);
    EXPECT_EQ(direct_block({samples}, 1000, 200'000), values_of(out));
    // The same request again starts from the window the first one left and must give the same
    // samples.
    o.audio->get(out, 1000, 200'000);
    EXPECT_EQ(direct_block({samples}, 1000, 200'000), values_of(out));
    expect_window_sound(*o.audio);
}

// From the first seek on, every seek fails. Samples read into the window at open are still served,
// but a refill that cannot seek gives zeros.
TEST(HwavTest, FailedSeeksInARefillGiveZeros) {
    auto source = std::make_unique<MemorySampleSource>(numbered(600'000));
    source->fail_seeks_from(0);
    hwav a;
    ASSERT_EQ(0, a.open(std::move(source), "memory"));
    hmb out(0);
    a.get(out, 0, 4);  // inside the window read at open
    EXPECT_EQ(value_at(3), values_of(out)[3]);
    a.get(out, 500'000, 4);
    EXPECT_EQ((std::vector<int32_t>(4, 0)), values_of(out));
    EXPECT_EQ(0, a.sample(599'999));
}

// In ring mode the reported 400000 stays as the length, unlike whole mode. Samples beyond the
// 300000 that the source delivered read as zeros.
TEST(HwavTest, RingSamplesBeyondWhatTheSourceDeliversAreZero) {
    const auto samples = numbered(300'000);
    Opened o = open_on(samples, 400'000);
    hwav& a = *o.audio;
    EXPECT_FALSE(a.whole());
    EXPECT_EQ(400'000, a.total());
    hmb out(0);
    a.get(out, 299'998, 4);
    EXPECT_EQ((std::vector<int32_t>{samples[299'998], samples[299'999], 0, 0}), values_of(out));
}

TEST(HwavTest, ForwardFramesReadEverySampleAboutOnce) {
    const int32_t n = 2'000'000;
    Opened o = open_on(numbered(n));
    hmb out(66000);
    const uint8_t* block = out.buf();
    // Frames of 16384 samples start every 440 samples, so each sample is requested many times but
    // should be read from the source about once.
    for (int32_t start = 0; start < n; start += 440) o.audio->get(out, start, 16384);
    // Half-window refills: the whole source plus at most one window of waste.
    EXPECT_LE(o.source->samples_read, static_cast<uint64_t>(n) + W);
    // The sample window never had to grow.
    EXPECT_EQ(block, out.buf());
}

// close keeps the name but drops the samples: total is 0, the source counts as whole, and samples
// read as 0.
TEST(HwavTest, CloseDropsTheAudioAndKeepsTheName) {
    Opened o = open_on(numbered(600'000));
    o.audio->close();
    EXPECT_FALSE(o.audio->opened());
    EXPECT_TRUE(o.audio->whole());
    EXPECT_EQ(0, o.audio->total());
    EXPECT_STREQ("memory", o.audio->name());
    EXPECT_EQ(0, o.audio->sample(5));
}

// Opening again replaces the ring source with a two-sample whole one and takes the new name.
TEST(HwavTest, ReopeningReplacesTheSource) {
    Opened o = open_on(numbered(600'000));
    ASSERT_EQ(0, o.audio->open(std::make_unique<MemorySampleSource>(std::vector<int16_t>{7, 8}), "second"));
    EXPECT_TRUE(o.audio->whole());
    EXPECT_EQ(2, o.audio->total());
    EXPECT_EQ(8, o.audio->sample(1));
    EXPECT_STREQ("second", o.audio->name());
}

std::string info_text;
void capture_info(const char* text) { info_text += text; }

// The info line uses the format the source describes: 441000 / 44100 = 10.00 s. It does not use
// the 100 samples it delivers.
TEST(HwavTest, InfoLineDescribesTheSourceFile) {
    auto source = std::make_unique<MemorySampleSource>(numbered(100));
    source->describe({441000, 44100, 2, 16});
    hwav a;
    a.open(std::move(source), "song.wav");
    info_text.clear();
    process_info_hook = capture_info;
    a.print_info();
    process_info_hook = nullptr;
    EXPECT_EQ("Source name:song.wav Length: 10.00s Freq: 44100 Channels: 2  16Bit\n", info_text);
}

// One request, checked against direct access.
struct Step {
    bool block;  // get, else sample
    // 64-bit, so steps can name indices before 0 and past the end. count is unused for single
    // samples.
    int64_t index;
    int32_t count;
};

// Checks each step against direct access. After every step in ring mode it also checks that the
// window starts at 0 or later and spans window().
void run_and_compare(hwav& a, const Direct& d, const std::vector<Step>& steps) {
    hmb out(0);
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        SCOPED_TRACE("step " + std::to_string(i) + " index " + std::to_string(s.index) + " count " +
                     std::to_string(s.count));
        if (s.block) {
            // The indices in these scripts fit in int32.
            a.get(out, static_cast<int32_t>(s.index), s.count);
            ASSERT_EQ(direct_block(d, s.index, s.count), values_of(out));
        } else {
            ASSERT_EQ(d.at(s.index), a.sample(static_cast<int32_t>(s.index)));
        }
        if (!a.whole()) {
            ASSERT_GE(a.window_start(), 0);
            ASSERT_EQ(a.window_end() - a.window_start(), a.window());
        }
    }
}

// n = 1300000 is more than W, so every script runs in ring mode. Each script gets a freshly opened
// source, so no window position carries over from the one before.
TEST(HwavRingTest, ScriptedSequencesEqualDirectAccess) {
    const int64_t n = 1'300'000;
    Direct d{numbered(n)};
    // h is half a window, used to place requests just inside or outside a half-window slide.
    const int32_t h = W / 2;
    const std::vector<std::vector<Step>> scripts = {
        // Forward frames, then back to the start.
        {{true, 0, 16384}, {true, 440, 16384}, {true, 200'000, 16384}, {true, 0, 16384}},
        // Around every case of the backward slide: small, overlapping, far.
        {{true, 900'000, 100}, {true, 899'000, 100}, {true, 800'000, 5000}, {true, 10, 10},
         {true, 5, 10}},
        // Forward slides that wrap around the buffer's end, step by step.
        {{true, W - 5, 10}, {true, W + h - 3, 7}, {true, W + h + 1, h}, {true, 2 * W + 3, h},
         {true, 3 * W, 1}},
        // Long requests: from the start, from behind the window, past the end.
        {{true, 0, W + 17}, {true, 3, 2 * W}, {false, 1'000'000, 0}, {true, 500'000, 3 * h + 5},
         {true, 100, h + 1}, {true, n - 400'000, 500'000}},
        // Single samples spread like the display's points, forward and back.
        {{false, 0, 0}, {false, 260'000, 0}, {false, 520'000, 0}, {false, n - 1, 0},
         {false, 1, 0}, {false, 262'143, 0}, {false, 262'144, 0}, {false, n, 0}},
        // At and past the ends.
        {{true, n - 10, 100}, {true, n, 4}, {true, -20, 40}, {true, n - h, h}, {true, 0, 1}},
    };
    for (size_t k = 0; k < scripts.size(); ++k) {
        SCOPED_TRACE("script " + std::to_string(k));
        Opened o = open_on(d.samples);
        ASSERT_FALSE(o.audio->whole());
        run_and_compare(*o.audio, d, scripts[k]);
    }
}

TEST(HwavRingTest, RandomSequencesEqualDirectAccess) {
    const int64_t n = 1'100'003;
    Direct d{numbered(n)};
    // A fixed seed makes every run give the same steps.
    std::mt19937_64 random(20261215);
    for (int run = 0; run < 6; ++run) {
        std::vector<Step> steps;
        int64_t cursor = 0;
        for (int i = 0; i < 400; ++i) {
            // Kinds 0 to 3 walk forward (40%), 4 to 6 read short blocks anywhere (30%), 7 reads a
            // long block (10%), and 8 to 9 read single samples (20%).
            const int kind = static_cast<int>(random() % 10);
            Step s{};
            if (kind < 4) {  // walking forward in frames, as a pitch method does
                cursor += static_cast<int64_t>(random() % 5000);
                // The walk starts over at 0 once it passes the end.
                if (cursor > n) cursor = 0;
                s = {true, cursor, static_cast<int32_t>(1 + random() % 16384)};
            } else if (kind < 7) {  // anywhere, short
                // Starts range from -1000 to n + 999, so blocks overlap both ends.
                s = {true, static_cast<int64_t>(random() % (n + 2000)) - 1000,
                     static_cast<int32_t>(1 + random() % 140'000)};
            } else if (kind < 8) {  // anywhere, long
                s = {true, static_cast<int64_t>(random() % n),
                     static_cast<int32_t>(1 + random() % 700'000)};
            } else {  // single samples
                // Indices range from -10 to n + 9.
                s = {false, static_cast<int64_t>(random() % (n + 20)) - 10, 0};
            }
            steps.push_back(s);
        }
        SCOPED_TRACE("run " + std::to_string(run));
        Opened o = open_on(d.samples);
        run_and_compare(*o.audio, d, steps);
    }
}

}  // namespace
