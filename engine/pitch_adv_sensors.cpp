/*
 * Runs the Advanced Sensors method: pitch_adv_sensors sets up one detector from the settings, lets
 * learn_tuning take an optional tuning pass over the block's opening, then streams each frame's
 * samples through the detector. A TprocRtTS107NoteHandler, attached after the tuning pass, clears
 * a band's `allowed` flag at every tick where it falls silent. At each frame's end
 * adv_sensors_frame_levels turns the detector's outputs into levels and allows the floored bands
 * again.
 */
#include "engine/pitch_adv_sensors.h"

#include <algorithm>
#include <cmath>

#include "engine/algorithm_data.h"
#include "engine/hfguess.h"
#include "engine/hooks.h"
#include "engine/pitch_run.h"
#include "engine/rt_ts107.h"

namespace {

constexpr int32_t reference_band = 45;  // 440 Hz
constexpr double tuning_pass_seconds = 2.0;

// Runs the detector from the block's first frame until it has measured the
// tuning at tuneUpdatesLeft ticks with a peak, or the block ends, without
// the harmonic filter and the monophonic rule; then starts the bands afresh
// while the tuning and its sums keep what the pass learnt.
void learn_tuning(PitchRun& run, TRealTimeTS107& detector, hfguess& gs, hwav& audio, int32_t start) {
    // Saved so the caller's harmonic filter and monophonic choice come back once the pass ends.
    const bool filter = detector.harmonicFilter;
    const bool monophonic = detector.monophonic;
    detector.harmonicFilter = false;
    detector.SetMonophonic(false);
    // The loops stop once this reaches 0, e.g. 200 ticks at 22050 Hz with 220-sample ticks, or at
    // the block's end.
    detector.tuneUpdatesLeft = adv_sensors_tuning_ticks(detector.sampleRate, detector.tickLength);
    for (int32_t i = 0; i < gs.count && detector.tuneUpdatesLeft != 0; ++i) {
        const int32_t* samples = pitch_read(run, audio, start + int64_t{i} * gs.step, gs.step);
        for (int32_t k = 0; k < gs.step && detector.tuneUpdatesLeft != 0; ++k) detector.ProcessSample(samples[k]);
    }
    // Drops the band state of the pass, so the main run, which restarts at the block's first
    // sample, does not carry notes the pass heard.
    detector.ClearBands();
    detector.harmonicFilter = filter;
    detector.SetMonophonic(monophonic);
}

}  // namespace

int32_t adv_sensors_tuning_ticks(int32_t sampleRate, int32_t tickLength) {
    // Computed in double and truncated: 22050 × 2.0 / 220 = 200.45 gives 200.
    return static_cast<int32_t>(sampleRate * tuning_pass_seconds / tickLength);
}

void TprocRtTS107NoteHandler::OnTick() {
    for (int32_t b = 0; b < count; ++b)
        if (!sounding[b]) allowed[b] = false;
}

void adv_sensors_frame_levels(const bool* sounding, const float* levels, bool* allowed, int32_t count,
                              int16_t* level) {
    for (int32_t b = 0; b < count; ++b) {
        // A level of 4 gives (int)(500 × ln 4) = (int)693.1 = 693. Taking the floor branch
        // re-allows the band, so a note broken at some tick loses exactly one frame.
        if (sounding[b] && allowed[b] && levels[b] > adv_sensors_least_level) {
            level[b] = static_cast<int16_t>(static_cast<int32_t>(500.0 * std::log(static_cast<double>(levels[b]))));
        } else {
            level[b] = adv_sensors_floor_level;
            allowed[b] = true;
        }
    }
}

int32_t pitch_adv_sensors(PitchRun& run, hfguess& gs, hwav& audio, const AlgorithmData& settings, int32_t start,
                          int32_t) {
    TRealTimeTS107 detector(pitch_rate, reference_band);
    const bool monophonic = settings.get(apAdvSensorsMonophonic) != 0;
    detector.SetAutoTune(settings.get(apAdvSensorsAutoTune) != 0);
    detector.SetAdaptiveLevel(true);
    detector.SetMonophonic(monophonic);
    if (monophonic) {
        // One voice: no harmonics to split off, a higher threshold and wider
        // resonators that follow a melody's attacks.
        detector.harmonicFilter = false;
        detector.SetRelativeThreshold(0.3f);
        detector.SetBandwidth(0.06f);
    } else {
        detector.harmonicFilter = settings.get(apAdvSensorsHarmFilter) != 0;
        detector.SetRelativeThreshold(0.1f);
        detector.SetBandwidth(0.02f);
    }
    const bool* sounding = detector.soundingOut;
    const float* levels = detector.levelsOut;
    // Bounds every per-band loop so the semitone_bands arrays are never overrun.
    const int32_t bands = std::min(detector.bandCount, semitone_bands);

    if (detector.autoTune) learn_tuning(run, detector, gs, audio, start);

    bool allowed[semitone_bands];
    TprocRtTS107NoteHandler handler(sounding, allowed, bands);
    detector.noteHandler = &handler;
    // Every band starts allowed before the first sample reaches the detector.
    std::fill(allowed, allowed + semitone_bands, true);
    for (int32_t i = 0; i < gs.count; ++i) {
        const int32_t* samples = pitch_read(run, audio, start + int64_t{i} * gs.step, gs.step);
        for (int32_t k = 0; k < gs.step; ++k) detector.ProcessSample(samples[k]);
        // Read only after all of the frame's samples, so levels reflect the detector at the
        // frame's end.
        adv_sensors_frame_levels(sounding, levels, allowed, bands, gs.frame(i).level);
        pitch_tick(gs, i);
    }
    process_info("\n");
    return 0;
}
