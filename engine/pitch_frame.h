// The pitch analysis frame: cuts a block of audio into frames of one time
// tick, prepares the GS document's frames and the progress counters, and
// hands the work, with the run's working state, to the pitch method the
// settings select.
//
// Samples are counted at 22050 per second. Runs on the caller's thread with
// the run it is given; another thread may poll the progress counters.
#pragma once

#include <cstdint>

#include "engine/pitch_run.h"

class hfguess;
class hwav;
struct AlgorithmData;

// Frame step in samples of a time tick in milliseconds: the tick in samples
// rounded down, then down to a multiple of 5 (tick 7 → 150, 20 → 440,
// 200 → 4410). 64-bit, since a raw settings record may hold any tick.
int64_t pitch_frame_step(int32_t tick);

// A pitch method: fills the frames that pitch_process prepared in gs from the
// block start..end of audio, frame i from sample start + i × gs.step, reading
// through the run's sample window; calls pitch_tick after each frame and
// passes "\n" to process_info after the last.
using pitch_method = int32_t (*)(PitchRun& run, hfguess& gs, hwav& audio, const AlgorithmData& settings,
                                 int32_t start, int32_t end);

// Analyses start..end (end −1: to the end of the audio) with the settings'
// method and time tick. Returns 0 when the method ran, 1 when the block is
// unusable (shorter than a step, outside the audio) or the time tick gives no
// frame grid. Throws "Unknown processing method called" for a method code it
// does not know; a text thrown by the tick hook passes through.
int32_t pitch_process(PitchRun& run, hfguess& gs, hwav& audio, const AlgorithmData& settings, int32_t start,
                      int32_t end);

// Method code 4: writes nothing, leaves every level 0.
int32_t pitch_oscillators(PitchRun& run, hfguess& gs, hwav& audio, const AlgorithmData& settings, int32_t start,
                          int32_t end);
