// One pitch analysis run: the working state it owns and the services every
// pitch method draws on (the sample window it reads through, the progress
// step after each frame). Apart from the GS document it fills and the audio
// it reads, a method writes only here and on its own stack.
//
// hprocess makes one run per conversion and pitch_process hands it to the
// method. A run belongs to one thread at a time; runs on different threads
// share only the read-only tables (built once, on first use) and the
// engine's hooks and progress counters. Samples are counted at 22050 per
// second.
#pragma once

#include <cstdint>

#include "engine/hmb.h"
#include "engine/pitch_fft_tables.h"
#include "engine/pitch_sensors_bank.h"

class hfguess;
class hwav;

inline constexpr int32_t pitch_rate = 22050;

struct PitchRun {
    // The Sensors bank as designed, cleared, its block position 11.
    PitchRun();

    // Every method reads its samples here through hwav::get, as int32 values.
    // Its 66000 bytes hold the largest request (16384 samples) without growing.
    hmb pitch_sample_window;
    // The FFT method's transform input, transform and power spectrum of one
    // octave at a time.
    alignas(16) float fft_work[fft_max_points];
    // The Sensors method's resonators and the samples still missing in their
    // current block.
    SensorsBank sensors_bank;
    int32_t sensors_block_pos;
};

// Reads count samples from index on into the run's sample window (zeros past
// the end of the audio) and returns them; valid until the next read.
const int32_t* pitch_read(PitchRun& run, hwav& audio, int64_t index, int32_t count);

// Frames per progress tick (one second of audio): 22050 / step; 0 for a step
// outside 1..22050, which has no frame grid.
int32_t pitch_frames_per_tick(int64_t step);

// Called by a method after it has written frame i: once a second of audio a
// "+" to process_info, one more tick done and the tick hook.
void pitch_tick(hfguess& gs, int32_t i);

// Calls process_tick_hook when it is set.
void process_call_tick_hook();
