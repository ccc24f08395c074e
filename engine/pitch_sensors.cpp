#include "engine/pitch_sensors.h"

#include "engine/hfguess.h"
#include "engine/hooks.h"
#include "engine/pitch_levels.h"
#include "engine/pitch_run.h"
#include "engine/pitch_sensors_bank.h"

int32_t pitch_sensors(PitchRun& run, hfguess& gs, hwav& audio, const AlgorithmData&, int32_t start, int32_t) {
    const double neighbour = sensors_neighbour_factor();
    SensorsBank& sensors_bank = run.sensors_bank;
    sensors_clear(sensors_bank);
    // Every analysis starts on a block boundary, so the same stretch always
    // gives the same levels, whatever an earlier analysis left unfinished.
    run.sensors_block_pos = sensors_block;

    for (int32_t i = 0; i < gs.count; ++i) {
        const int32_t* samples = pitch_read(run, audio, start + int64_t{i} * gs.step, gs.step);
        sensors_feed(sensors_bank, run.sensors_block_pos, samples, gs.step);
        // A block still in progress is not in the energies.
        double energy[sensors_count];
        for (int k = 0; k < sensors_count; ++k) energy[k] = sensors_bank.energy[k];
        sensors_levels(energy, neighbour, gs.frame(i).level);
        pitch_tick(gs, i);
    }
    process_info("\n");
    return 0;
}
