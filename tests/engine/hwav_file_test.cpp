// The audio source on real files through the wave reader: conversion to
// 22050 Hz mono, the result codes of opening, and the info line.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/hmb.h"
#include "engine/hooks.h"
#include "engine/hwav.h"
#include "support/signals.h"
#include "support/temp_dir.h"
#include "support/wav_image.h"

namespace {

using testsig::TempDir;

// Collects everything passed to process_info_hook while capture_info is installed.
std::string info_text;
void capture_info(const char* text) { info_text += text; }

// Ten seconds of 44100 Hz stereo become 220500 samples, which is 10 × 22050 mono. At 5 s the
// sample still reads 1000, because the two channels are equal. The info line gives the stored
// format, not the converted one.
TEST(HwavFileTest, StereoFileIsConvertedAndDescribedAsItIs) {
    TempDir dir;
    const std::string path = dir.file("tone.wav");
    const auto left = testsig::dc(1000, 10.0, 44100);
    testsig::write_bytes(path, testsig::pcm16_wav(testsig::interleave({left, left}), 2, 44100));
    hwav audio;
    ASSERT_EQ(0, audio.open(path.c_str()));
    EXPECT_EQ(220500, audio.total());
    EXPECT_TRUE(audio.whole());
    EXPECT_EQ(1000, audio.sample(110000));
    info_text.clear();
    process_info_hook = capture_info;
    audio.print_info();
    // The hook is cleared so that later output does not land in info_text.
    process_info_hook = nullptr;
    EXPECT_EQ("Source name:" + path + " Length: 10.00s Freq: 44100 Channels: 2  16Bit\n", info_text);
}

// 700001 samples at 22050 Hz mono need no conversion but are too many to hold whole, so reads go
// through the ring. The starts go forward and back, and 699000 + 16384 runs past the end, where
// zeros are expected.
TEST(HwavFileTest, LongFileAtTheAnalysisFormatIsServedUnchangedThroughTheRing) {
    TempDir dir;
    const std::string path = dir.file("long.wav");
    const auto samples = testsig::ramp(700'001, -5000);
    testsig::write_bytes(path, testsig::pcm16_wav(samples, 1, 22050));
    hwav audio;
    ASSERT_EQ(0, audio.open(path.c_str()));
    EXPECT_FALSE(audio.whole());
    ASSERT_EQ(700'001, audio.total());
    // 66000 bytes holds one block of 16384 int32 samples, which is 65536 bytes.
    hmb out(66000);
    for (int32_t start : {0, 440, 300'000, 699'000, 5, 123'456}) {
        audio.get(out, start, 16384);
        const auto* v = reinterpret_cast<const int32_t*>(out.buf());
        for (int32_t k = 0; k < 16384; ++k) {
            const int64_t i = int64_t{start} + k;
            ASSERT_EQ(i < 700'001 ? samples[static_cast<size_t>(i)] : 0, v[k]) << start << "+" << k;
        }
    }
}

// At an analysis rate of 11025, one second at 22050 Hz gives 11025 samples.
TEST(HwavFileTest, AnotherAnalysisRateHalvesTheSamples) {
    TempDir dir;
    const std::string path = dir.file("a.wav");
    testsig::write_bytes(path, testsig::pcm16_wav(testsig::silence(1.0), 1, 22050));
    hwav audio(11025);
    ASSERT_EQ(0, audio.open(path.c_str()));
    EXPECT_EQ(11025, audio.total());
}

// Code 1 means the file is absent, 2 means a .wav whose contents are unreadable, and 3 means a
// file without a .wav extension, whatever its contents. Each failure leaves the source closed and
// without a name.
TEST(HwavFileTest, OpeningFailuresGiveTheirCodes) {
    TempDir dir;
    testsig::write_bytes(dir.file("bad.wav"), std::vector<uint8_t>(64, 0x5A));
    testsig::write_bytes(dir.file("notes.txt"), std::vector<uint8_t>(64, 0));
    struct Case {
        std::string path;
        int32_t code;
    };
    for (const Case& c : {Case{dir.file("absent.wav"), 1}, Case{dir.file("bad.wav"), 2},
                          Case{dir.file("notes.txt"), 3}, Case{dir.file("noextension"), 3}}) {
        SCOPED_TRACE(c.path);
        hwav audio;
        EXPECT_EQ(c.code, audio.open(c.path.c_str()));
        EXPECT_FALSE(audio.opened());
        EXPECT_EQ(nullptr, audio.name());
    }
}

// The failed open closes the audio opened earlier, and total drops to 0. The name of the earlier
// file stays.
TEST(HwavFileTest, AFailedOpenClosesTheAudioOpenBefore) {
    TempDir dir;
    const std::string path = dir.file("a.wav");
    testsig::write_bytes(path, testsig::pcm16_wav(testsig::dc(7, 0.1), 1, 22050));
    hwav audio;
    ASSERT_EQ(0, audio.open(path.c_str()));
    EXPECT_EQ(1, audio.open(dir.file("absent.wav").c_str()));
    EXPECT_FALSE(audio.opened());
    EXPECT_EQ(0, audio.total());
    EXPECT_EQ(path, audio.name());
}

}  // namespace
