// The pitch analysis frame: cuts a block of audio into frames of one time
// tick, prepares the GS document's frames and the progress counters, and
// hands the work to the pitch method the settings select. It also owns the
// sample window through which every method reads its samples and the
// per-frame progress step every method calls.
//
// Samples are counted at 22050 per second. Everything here is process-wide
// (the window, the counters, the methods' tables): one analysis at a time, on
// the caller's thread; another thread may poll the progress counters.
#pragma once

#include <cstdint>

#include "engine/hmb.h"

class hfguess;
class hwav;
struct AlgorithmData;

inline constexpr int32_t pitch_rate = 22050;

// Every method reads its samples here through hwav::get, as int32 values. Its
// 66000 bytes hold the largest request (16384 samples) without growing.
extern hmb pitch_sample_window;

// Frame step in samples of a time tick in milliseconds: the tick in samples
// rounded down, then down to a multiple of 5 (tick 7 → 150, 20 → 440,
// 200 → 4410). 64-bit, since a raw settings record may hold any tick.
int64_t pitch_frame_step(int32_t tick);
// Frames per progress tick (one second of audio): 22050 / step; 0 for a step
// outside 1..22050, which has no frame grid.
int32_t pitch_frames_per_tick(int64_t step);

// A pitch method: fills the frames that pitch_process prepared in gs from the
// block start..end of audio, frame i from sample start + i × gs.step, calls
// pitch_tick after each frame and passes "\n" to process_info after the last.
using pitch_method = int32_t (*)(hfguess& gs, hwav& audio, const AlgorithmData& settings, int32_t start,
                                 int32_t end);

// Analyses start..end (end −1: to the end of the audio) with the settings'
// method and time tick. Returns 0 when the method ran, 1 when the block is
// unusable (shorter than a step, outside the audio) or the time tick gives no
// frame grid. Throws "Unknown processing method called" for a method code it
// does not know; a text thrown by the tick hook passes through.
int32_t pitch_process(hfguess& gs, hwav& audio, const AlgorithmData& settings, int32_t start, int32_t end);

// Method code 4: writes nothing, leaves every level 0.
int32_t pitch_oscillators(hfguess& gs, hwav& audio, const AlgorithmData& settings, int32_t start, int32_t end);

// Called by a method after it has written frame i: once a second of audio a
// "+" to process_info, one more tick done and the tick hook.
void pitch_tick(hfguess& gs, int32_t i);

// Calls process_tick_hook when it is set.
void process_call_tick_hook();

// Reads count samples from index on into pitch_sample_window (zeros past the
// end of the audio) and returns them.
const int32_t* pitch_read(hwav& audio, int64_t index, int32_t count);
