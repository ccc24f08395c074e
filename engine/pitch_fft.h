// The FFT pitch method (code 1): for every frame, one windowed Hartley
// transform per octave from 65 Hz up, each starting at the frame's first
// sample, longer and over summed samples for the lower octaves; a band's
// level is 500 × ln of the normalised power of its bins. The lowest octave
// is not analysed (level −5000). Works in the run's FFT work area.
#pragma once

#include <cstdint>

class hfguess;
class hwav;
struct AlgorithmData;
struct PitchRun;

// The method entry called by pitch_process, with its contract.
int32_t pitch_fft(PitchRun& run, hfguess& gs, hwav& audio, const AlgorithmData& settings, int32_t start,
                  int32_t end);
