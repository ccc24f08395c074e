/*
 * Prepares the levels of a note map in place. notes_equaliser_gains turns the settings' equalizer
 * coefficients into additive per-band gains, and notes_bass_shifts turns a pitch method's
 * bass-shift percentage into a per-band offset in samples. notes_equalise adds the gains to every
 * frame. notes_bass_shift converts each band's offset into whole frames and copies each frame's
 * level from the frame that offset points to, using notes_shift_fill_level where that frame lies
 * outside the map.
 */
#include "engine/notes_levels.h"

#include <cmath>

#include "engine/notes_frames.h"
#include "engine/pitch_fft_tables.h"

std::array<int16_t, semitone_bands> notes_equaliser_gains(const AlgorithmData& settings)
{
    int32_t coefficients[semitone_bands];
    settings.get_eq(coefficients);
    std::array<int16_t, semitone_bands> gains;
    for (int k = 0; k < semitone_bands; ++k)
        gains[k] = static_cast<int16_t>(static_cast<int32_t>(1000.0 * std::log(coefficients[k] * 0.001 + 0.00001)));
    return gains;
}

std::array<int32_t, semitone_bands> notes_bass_shifts(int32_t pitch_method, const AlgorithmData& settings)
{
    std::array<int32_t, semitone_bands> shifts{};
    if (pitch_method == pmFFT) {
        // a is halved before each octave's first band is stored. At 100% (a = 65536), bands 0-11
        // get 32768 samples and each octave above gets half as much, down to 512 for bands 72-83.
        int32_t a = (settings.get(apFftBassShift) * 65536) / 100;
        for (int k = 0; k < semitone_bands; ++k) {
            if (k % 12 == 0)
                a /= 2;
            shifts[k] = a;
        }
    } else if (pitch_method == pmSensors || pitch_method == pmAdvancedSensors) {
        const int32_t percent = settings.get(pitch_method == pmSensors ? apSensorsBassShift : apAdvSensorsBassShift);
        const double x = percent * 0.04;
        for (int k = 0; k < semitone_bands; ++k)
            shifts[k] = static_cast<int32_t>(22050 * x / (0.25132 * fft_tables().note_frequency[k]));
    }
    return shifts;
}

void notes_equalise(hfnmap& nmap, const AlgorithmData& settings)
{
    const std::array<int16_t, semitone_bands> gains = notes_equaliser_gains(settings);
    const int32_t count = notes_frame_count(nmap);
    for (int32_t i = 0; i < count; ++i) {
        int16_t* level = nmap.frame(i).level;
        for (int k = 0; k < semitone_bands; ++k) {
            const int32_t sum = level[k] + gains[k];
            level[k] = static_cast<int16_t>(sum < INT16_MIN ? INT16_MIN : sum > INT16_MAX ? INT16_MAX : sum);
        }
    }
}

void notes_bass_shift(hfnmap& nmap, const AlgorithmData& settings)
{
    const int32_t method = nmap.block.pitch_method;
    const bool later = method == pmFFT;
    const int64_t count = notes_frame_count(nmap);
    // Other methods and empty maps return before the step check, so only a map that would be
    // shifted can throw.
    if (count == 0 || (!later && method != pmSensors && method != pmAdvancedSensors))
        return;
    notes_check_step(nmap);
    const int64_t step = nmap.step;
    const std::array<int32_t, semitone_bands> shifts = notes_bass_shifts(method, settings);
    if (later) {
        // Each frame takes the level of an earlier one: from the last frame
        // back, every source is still unshifted when it is read.
        for (int64_t n = count - 1; n >= 0; --n) {
            hnmap& f = nmap.frame(static_cast<int32_t>(n));
            for (int k = 0; k < semitone_bands; ++k) {
                // Truncation toward zero: a numerator short of one step
                // below zero still reads frame 0.
                const int64_t q = (n * step - shifts[k]) / step;
                // With step 512 and shift 1024, frame 5 reads frame 3, and frames 0 and 1 get the
                // fill level.
                f.level[k] = q < 0 ? notes_shift_fill_level : nmap.frame(static_cast<int32_t>(q)).level[k];
            }
        }
    } else {
        // Each frame takes the level of a later one: from the first frame on.
        for (int64_t i = 0; i < count; ++i) {
            hnmap& f = nmap.frame(static_cast<int32_t>(i));
            for (int k = 0; k < semitone_bands; ++k) {
                // A shift shorter than one step moves nothing: with step 512 and shift 300, frame
                // i reads frame i itself.
                const int64_t q = (i * step + shifts[k]) / step;
                f.level[k] = q >= count ? notes_shift_fill_level : nmap.frame(static_cast<int32_t>(q)).level[k];
            }
        }
    }
}
