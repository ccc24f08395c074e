// Shared pieces of the pitch method tests: settings for a method, the run of
// a method over audio made in code, and where a frame's levels peak.
#pragma once

#include "engine/algorithm_data.h"
#include "engine/hfguess.h"
#include "engine/pitch_frame.h"
#include "engine/pitch_test_audio.h"

#include <gtest/gtest.h>

#include <vector>

namespace pitchtest {

inline AlgorithmData settings_for(int32_t method, int32_t tick = 20) {
    AlgorithmData settings;
    settings.params[apPitchMethod].value = method;
    settings.params[apTimeTick].value = tick;
    return settings;
}

// Analyses all of `samples` with the method in `run`; the GS data it made.
inline std::unique_ptr<hfguess> analyse(PitchRun& run, int32_t method, std::vector<int16_t> samples,
                                        int32_t tick = 20) {
    auto gs = std::make_unique<hfguess>();
    auto audio = audio_of(std::move(samples));
    EXPECT_EQ(pitch_process(run, *gs, *audio, settings_for(method, tick), 0, -1), 0);
    return gs;
}

// The same in a run of its own.
inline std::unique_ptr<hfguess> analyse(int32_t method, std::vector<int16_t> samples, int32_t tick = 20) {
    PitchRun run;
    return analyse(run, method, std::move(samples), tick);
}

// The first band of the highest level among bands first..83.
inline int peak_band(const hguess& frame, int first = 0) {
    int best = first;
    for (int band = first; band < 84; ++band)
        if (frame.level[band] > frame.level[best]) best = band;
    return best;
}

inline bool local_maximum(const hguess& frame, int band) {
    return frame.level[band] > frame.level[band - 1] && frame.level[band] > frame.level[band + 1];
}

// Bands and frequencies of the tones the tests play.
struct Tone {
    int band;
    double hz;
};

}  // namespace pitchtest
