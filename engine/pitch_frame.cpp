#include "engine/pitch_frame.h"

#include "engine/algorithm_data.h"
#include "engine/hfguess.h"
#include "engine/hooks.h"
#include "engine/hwav.h"
#include "engine/pitch_adv_sensors.h"
#include "engine/pitch_fft.h"
#include "engine/pitch_sensors.h"

namespace {

struct PitchMethodEntry {
    int32_t code;
    pitch_method run;
};

// The methods by their settings code; pitch_process dispatches through this
// table only.
constexpr PitchMethodEntry pitch_methods[] = {
    {pmFFT, pitch_fft},
    {pmSensors, pitch_sensors},
    {pmAdvancedSensors, pitch_adv_sensors},
    {pmOscillators, pitch_oscillators},
};

}  // namespace

int64_t pitch_frame_step(int32_t tick) { return (int64_t{tick} * pitch_rate) / 1000 / 5 * 5; }

int32_t pitch_process(PitchRun& run, hfguess& gs, hwav& audio, const AlgorithmData& settings, int32_t start,
                      int32_t end) {
    const int64_t total = audio.total();
    const int64_t last = end == -1 ? total : end;
    const int64_t step = pitch_frame_step(settings.get(apTimeTick));
    const int32_t per_tick = pitch_frames_per_tick(step);
    // A tick the settings record would refuse can give a step of 0 or more
    // than a second: no frame grid and no progress tick to divide by.
    if (per_tick == 0) return 1;
    gs.step = static_cast<int32_t>(step);
    if (last - start < step || start < 0 || start > total || last > total) return 1;

    const int64_t count = (last - start) / step;
    gs.alloc_frames(static_cast<int32_t>(count), true);
    process_ticks_done = 0;
    process_ticks_total = static_cast<int32_t>(static_cast<double>(count / per_tick + 1) * 1.1);

    const int32_t code = settings.get(apPitchMethod);
    gs.block.pitch_method = code;
    for (const PitchMethodEntry& method : pitch_methods)
        if (method.code == code) return method.run(run, gs, audio, settings, start, static_cast<int32_t>(last));
    throw "Unknown processing method called";
}

int32_t pitch_oscillators(PitchRun&, hfguess&, hwav&, const AlgorithmData&, int32_t, int32_t) { return 0; }
