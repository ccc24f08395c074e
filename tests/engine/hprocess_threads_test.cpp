// Conversions on two threads at once: each makes its own pitch analysis
// state and the tables are built once on first use, so two conversions that
// run together give the same GS data as the same two run one after the other.
#include "engine/hprocess.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/algorithm_data.h"
#include "engine/hfguess.h"
#include "engine/hslot.h"
#include "engine/hwav.h"
#include "support/memory_sample_source.h"
#include "support/signals.h"

namespace {

struct Conversion {
    int32_t method;
    std::vector<double> chord;
};

// The levels of every frame of the GS data that one Audio->GS conversion of
// two seconds of the chord makes with the pitch method.
std::vector<int16_t> gs_levels_of(const Conversion& conversion) {
    hslot source, target;
    source.type = hdoc_audio;
    source.create_object();
    source.wav()->open(std::make_unique<testsig::MemorySampleSource>(testsig::chord(conversion.chord, 2.0)), "chord");
    target.type = hdoc_gs;
    AlgorithmData settings;
    settings.params[apPitchMethod].set(conversion.method);
    hprocess process;
    process.convert(source, target, settings);
    const hfguess& gs = *target.gs();
    std::vector<int16_t> levels;
    for (int32_t i = 0; i < gs.count; ++i) levels.insert(levels.end(), gs.frame(i).level, gs.frame(i).level + 84);
    return levels;
}

struct Pair {
    const char* label;
    Conversion first, second;
};

void PrintTo(const Pair& pair, std::ostream* out) { *out << pair.label; }

class TwoConversions : public ::testing::TestWithParam<Pair> {};

TEST_P(TwoConversions, AtOnceOnTwoThreadsGiveTheGsDataOfOneAfterTheOther) {
    const Pair& pair = GetParam();
    // Together first, so the tables are also built by the two threads at once.
    std::vector<int16_t> together[2];
    std::thread other([&] { together[1] = gs_levels_of(pair.second); });
    together[0] = gs_levels_of(pair.first);
    other.join();

    const std::vector<int16_t> alone[2] = {gs_levels_of(pair.first), gs_levels_of(pair.second)};
    for (int k = 0; k < 2; ++k) {
        ASSERT_EQ(together[k].size(), 100u * 84u) << k;
        EXPECT_TRUE(together[k] == alone[k]) << "conversion " << k;
    }
}

const std::vector<double> low_chord = {110.0, 138.59, 164.81};
const std::vector<double> high_chord = {880.0, 1108.73, 1318.51, 1760.0};

INSTANTIATE_TEST_SUITE_P(Methods, TwoConversions,
                         ::testing::Values(Pair{"fft", {pmFFT, low_chord}, {pmFFT, high_chord}},
                                           Pair{"sensors", {pmSensors, low_chord}, {pmSensors, high_chord}},
                                           Pair{"advanced_sensors", {pmAdvancedSensors, low_chord},
                                                {pmAdvancedSensors, high_chord}},
                                           Pair{"fft_and_sensors", {pmFFT, low_chord}, {pmSensors, high_chord}}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
