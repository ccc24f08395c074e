/*
 * Holds a run's state and the shared helpers: pitch_read fills the run's sample window and
 * pitch_tick paces progress per second of audio.
 */
#include "engine/pitch_run.h"

#include "engine/hfguess.h"
#include "engine/hooks.h"
#include "engine/hwav.h"

PitchRun::PitchRun() : pitch_sample_window(66000) { sensors_init(sensors_bank, sensors_block_pos); }

const int32_t* pitch_read(PitchRun& run, hwav& audio, int64_t index, int32_t count) {
    audio.get(run.pitch_sample_window, static_cast<int32_t>(index), count);
    // The pointer aliases the window, so the next pitch_read overwrites what it points to.
    return reinterpret_cast<const int32_t*>(run.pitch_sample_window.buf());
}

int32_t pitch_frames_per_tick(int64_t step) {
    // Step 440 gives 22050 / 440 = 50 frames per tick.
    return step > 0 && step <= pitch_rate ? static_cast<int32_t>(pitch_rate / step) : 0;
}

void pitch_tick(hfguess& gs, int32_t i) {
    const int32_t per_tick = pitch_frames_per_tick(gs.step);
    // Ticks at frames 0, 50, 100, … for that step, so the first frame already counts.
    if (per_tick == 0 || i % per_tick != 0) return;
    process_info("+");
    ++process_ticks_done;
    process_call_tick_hook();
}

void process_call_tick_hook() {
    if (process_tick_hook) process_tick_hook();
}
