// The Advanced Sensors pitch method (code 3, the default): the whole block of
// audio streams through one resonator note detector, and a band gets a level
// in a frame only while the detector holds a note there through the whole
// frame; every other band gets the floor level. With auto tuning on, the
// detector first learns the recording's tuning from the beginning of the
// block, then starts again from the block's first sample with it.
//
// Levels are 500 x ln of the detector's band level (its energy scale: a
// full-scale sine on a band's centre is about 4, 693 as a level).
#pragma once

#include <cstdint>

#include "engine/note_detector.h"

class hfguess;
class hwav;
struct AlgorithmData;
struct PitchRun;

// The level of a band the detector does not hold: (int)(500 x ln(1e-10f)).
inline constexpr int16_t adv_sensors_floor_level = -11512;
// Band levels at or below this (a float) give the floor.
inline constexpr float adv_sensors_least_level = 1e-10f;

// Clears a band's `allowed` flag at every detector tick at which the band is
// not sounding, so a note that stops and restarts within one frame shows a
// gap of one frame. Borrows both arrays.
class TprocRtTS107NoteHandler final : public INoteHandler {
public:
    TprocRtTS107NoteHandler(const bool* sounding, bool* allowed, int32_t count)
        : sounding(sounding), allowed(allowed), count(count) {}
    void OnTick() override;

    const bool* sounding;
    bool* allowed;
    int32_t count;  // bands looked at
};

// Ticks with a peak that the tuning pass measures: two seconds' worth,
// sampleRate x 2.0 / tickLength truncated (200 at 22050 Hz, where a tick is
// 220 samples).
int32_t adv_sensors_tuning_ticks(int32_t sampleRate, int32_t tickLength);

// One frame's levels from the detector's decisions at the frame's end, for
// bands 0 .. count - 1: 500 x ln of the band level, truncated, when the band
// is sounding, has sounded at every tick since its level was last the floor
// (`allowed`) and its level is above adv_sensors_least_level; otherwise the
// floor, and the band is allowed again.
void adv_sensors_frame_levels(const bool* sounding, const float* levels, bool* allowed, int32_t count,
                              int16_t* level);

// The method entry called by pitch_process, with its contract; always 0.
int32_t pitch_adv_sensors(PitchRun& run, hfguess& gs, hwav& audio, const AlgorithmData& settings, int32_t start,
                          int32_t end);
