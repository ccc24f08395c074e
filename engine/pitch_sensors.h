// The Sensors pitch method (code 2): the resonator bank runs over the whole
// block sample by sample; at the end of every frame each band's energy, less
// a share of its two neighbours', becomes its level (500 × ln, floored at
// 0.01). Works on the run's resonators.
#pragma once

#include <cstdint>

class hfguess;
class hwav;
struct AlgorithmData;
struct PitchRun;

// The method entry called by pitch_process, with its contract.
int32_t pitch_sensors(PitchRun& run, hfguess& gs, hwav& audio, const AlgorithmData& settings, int32_t start,
                      int32_t end);
