/*
 * Decides whether a note map holds only silence. pitch_silence_levels builds the levels each pitch
 * method produces for zero input by running that method's own level functions on empty data.
 * notes_map_is_silent compares every frame with those levels and finds the map silent when no band
 * rises above them, ignoring bands that hold the bass-shift fill level.
 */
#include "engine/notes_silence.h"

#include "engine/algorithm_data.h"
#include "engine/notes_levels.h"
#include "engine/pitch_adv_sensors.h"
#include "engine/pitch_levels.h"

std::optional<std::array<int16_t, semitone_bands>> pitch_silence_levels(int32_t pitch_method)
{
    std::array<int16_t, semitone_bands> levels{};
    switch (pitch_method) {
    case pmFFT: {
        // Silence puts no power in any bin, so one bin stands for the band's;
        // the octave's normaliser halves from 16384 in octave 1.
        const float no_power[1] = {0.0f};
        for (int band = 0; band < 12; ++band)
            levels[band] = fft_unanalysed_level;
        for (int band = 12; band < semitone_bands; ++band)
            levels[band] = fft_band_level(no_power, FftBandBins{0, 0}, int32_t{1} << (15 - band / 12));
        return levels;
    }
    case pmSensors: {
        const double no_energy[semitone_bands] = {};
        sensors_levels(no_energy, sensors_neighbour_factor(), levels.data());
        return levels;
    }
    case pmAdvancedSensors:
        levels.fill(adv_sensors_floor_level);
        return levels;
    default:
        return std::nullopt;
    }
}

bool notes_map_is_silent(const hfnmap& nmap)
{
    const auto silence = pitch_silence_levels(nmap.block.pitch_method);
    // Unknown pitch methods and maps without frames count as not silent, so note determination
    // normalises them as usual.
    if (!silence || !nmap.frames || nmap.count <= 0)
        return false;
    for (int32_t i = 0; i < nmap.count; ++i) {
        const int16_t* level = nmap.frame(i).level;
        for (int band = 0; band < semitone_bands; ++band)
            if (level[band] > (*silence)[band] && level[band] != notes_shift_fill_level)
                return false;
    }
    return true;
}
