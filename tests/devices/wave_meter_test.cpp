#include "devices/wave_meter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Meter {
    explicit Meter(uint32_t rate, uint16_t channels = 1)
        : k(MeterConstantsFor(rate)), channels(channels), dc(channels), power(channels) {
        for (uint16_t c = 0; c < channels; ++c) dc[c] = power[c] = 0.0f;
    }
    void Feed16(const std::vector<int16_t>& samples) {
        std::vector<uint8_t> bytes;
        for (int16_t s : samples) {
            bytes.push_back(uint8_t(uint16_t(s)));
            bytes.push_back(uint8_t(uint16_t(s) >> 8));
        }
        MeterBuffer(k, bytes.data(), uint32_t(bytes.size()), 16, channels, dc.data(), power.data());
    }
    float Level(uint16_t c = 0) const { return MeterLevelDb(k, power[c].load()); }

    MeterConstants k;
    uint16_t channels;
    std::vector<std::atomic<float>> dc, power;
};

struct Constants {
    uint32_t rate;
    float b, inverse, offset;
};

TEST(WaveMeter, ConstantsAreDerivedFromTheRate) {
    // Computed step by step in single precision; the values are given to 8
    // digits, so a float comparison within 4 ulps holds them.
    for (const Constants& c : {Constants{44100, 0.99773753f, 441.9942f, -116.76289f},
                               Constants{22050, 0.99548531f, 221.49895f, -113.76247f},
                               Constants{11025, 0.99101126f, 111.25032f, -110.7718f}}) {
        const MeterConstants k = MeterConstantsFor(c.rate);
        EXPECT_FLOAT_EQ(k.b, c.b) << c.rate;
        EXPECT_FLOAT_EQ(k.invOneMinusB, c.inverse) << c.rate;
        EXPECT_FLOAT_EQ(k.dbOffset, c.offset) << c.rate;
        EXPECT_FLOAT_EQ(k.oneMinusA, 1.0f - float(c.rate) / float(c.rate + 1)) << c.rate;
    }
    const MeterConstants reset;
    EXPECT_EQ(reset.b, 0.0f);
    EXPECT_EQ(reset.invOneMinusB, 1.0f);
    EXPECT_EQ(reset.dbOffset, -90.309f);
}

TEST(WaveMeter, SilenceStaysAtTheFloor) {
    Meter meter(44100);
    meter.Feed16(std::vector<int16_t>(44100, 0));
    EXPECT_EQ(meter.power[0].load(), 0.0f);
    EXPECT_EQ(meter.Level(), -90.309f);
}

TEST(WaveMeter, FullScaleSquareSettlesNearZeroDb) {
    Meter meter(44100);
    std::vector<int16_t> square(44100);
    for (size_t i = 0; i < square.size(); ++i) square[i] = (i / 50) % 2 ? -32767 : 32767;
    meter.Feed16(square);
    // 20 log10(32767 / 32768) = -0.0003 dB; the rounding of the constants
    // and the float power add a few hundredths.
    EXPECT_NEAR(meter.Level(), 0.0f, 0.05f);
}

TEST(WaveMeter, ADcOffsetShowsAndThenFallsAboutNineDbPerSecond) {
    Meter meter(44100);
    const std::vector<int16_t> second(44100, 256);
    meter.Feed16(second);
    const float first = meter.Level();
    EXPECT_GT(first, -60.0f);
    meter.Feed16(second);
    // The DC estimate's time constant is one second: 10 log10(e^2) = 8.69 dB
    // per second, within the float rounding of a slow recursion.
    EXPECT_NEAR(first - meter.Level(), 8.69f, 0.3f);
    for (int s = 0; s < 8; ++s) meter.Feed16(second);
    EXPECT_EQ(meter.Level(), -90.309f);
}

TEST(WaveMeter, ALargeDcOffsetKeepsTheResidueOfSinglePrecision) {
    // The estimate of an offset of 8000 grows to 3.5e8, where a float step is
    // 32: what the recursion cannot remove stays as a steady low level.
    Meter meter(44100);
    const std::vector<int16_t> second(44100, 8000);
    for (int s = 0; s < 40; ++s) meter.Feed16(second);
    EXPECT_NEAR(meter.Level(), -66.2268f, 0.01f);
}

TEST(WaveMeter, ChannelsAreMeteredApartAndEightBitIsCentred) {
    Meter stereo(22050, 2);
    std::vector<int16_t> frames;
    for (int i = 0; i < 22050; ++i) frames.insert(frames.end(), {0, int16_t(i % 2 ? -20000 : 20000)});
    stereo.Feed16(frames);
    EXPECT_EQ(stereo.Level(0), -90.309f);
    EXPECT_GT(stereo.Level(1), -5.0f);

    const MeterConstants k = MeterConstantsFor(11025);
    std::atomic<float> dc[1], power[1];
    dc[0] = power[0] = 0.0f;
    const std::vector<uint8_t> centre(11025, 128);
    MeterBuffer(k, centre.data(), uint32_t(centre.size()), 8, 1, dc, power);
    EXPECT_EQ(power[0].load(), 0.0f);
}

}  // namespace
