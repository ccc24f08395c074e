/*
 * For each frame, reads 16384 samples from its start, gives the lowest twelve bands
 * fft_unanalysed_level, then runs six octave transforms through fft_window and fft_power and turns
 * each band's bins into a level with fft_band_level.
 */
#include "engine/pitch_fft.h"

#include "engine/hfguess.h"
#include "engine/hooks.h"
#include "engine/pitch_fft_tables.h"
#include "engine/pitch_fft_transform.h"
#include "engine/pitch_levels.h"
#include "engine/pitch_run.h"

namespace {

// Samples of the longest transform: 4096 points of 4 summed samples.
inline constexpr int32_t frame_samples = 16384;

}  // namespace

int32_t pitch_fft(PitchRun& run, hfguess& gs, hwav& audio, const AlgorithmData&, int32_t start, int32_t) {
    float* const fft_work = run.fft_work;
    FftBandBins bins[fft_band_count];
    // Bins depend only on the band, so they are worked out once; entries 0..11 stay unused.
    for (int band = 12; band < fft_band_count; ++band) bins[band] = fft_band_bins(band);

    for (int32_t i = 0; i < gs.count; ++i) {
        const int32_t* samples = pitch_read(run, audio, start + int64_t{i} * gs.step, frame_samples);
        int16_t* level = gs.frame(i).level;
        for (int band = 0; band < 12; ++band) level[band] = fft_unanalysed_level;
        for (int octave = 1; octave <= 6; ++octave) {
            // log2 of the samples consumed: 16384 for octave 1 down to 512.
            const int c = 15 - octave;
            // Octave 1: c = 14, bits 12, 4096 points of 4 samples; octave 3: c = 12, 4096 single
            // samples; octave 6: c = 9, 512 points.
            const int bits = c < 12 ? c : 12;
            const int n = 1 << bits;
            fft_window(samples, fft_work, n, c);
            fft_power(fft_work, n, bits);
            // Each power is divided by the square of the samples consumed, 1 << c.
            for (int band = octave * 12; band < octave * 12 + 12; ++band)
                level[band] = fft_band_level(fft_work, bins[band], int32_t{1} << c);
        }
        pitch_tick(gs, i);
    }
    process_info("\n");
    return 0;
}
