// Level preparation of a note map before note determination: the user's
// equalizer gains, then the time shift of the bass bands.
//
// Both work in place on the 84 levels of every frame (1/500 natural-log
// units) and touch nothing else. Run on the converting thread.
#pragma once

#include <array>
#include <cstdint>

#include "engine/algorithm_data.h"
#include "engine/hfnmap.h"

// Level of a frame whose shifted source lies outside the map.
constexpr int16_t notes_shift_fill_level = -6000;

// Gain of every band for the equalizer coefficients of the settings:
// (int)(1000 x ln(coefficient x 0.001 + 0.00001)); 0 for 1000 (and 999),
// -11512 for 0.
std::array<int16_t, semitone_bands> notes_equaliser_gains(const AlgorithmData& settings);

// Shift of every band in samples for levels made by a pitch method: FFT
// levels move later (halving per octave from the FFT percentage), Sensors
// and Advanced Sensors levels move earlier (inversely to the band's
// frequency), any other method does not shift. The Sensors shifts read
// the FFT tables' note_frequency.
std::array<int32_t, semitone_bands> notes_bass_shifts(int32_t pitch_method, const AlgorithmData& settings);

// Adds the gains to every frame. The sum saturates at the 16-bit range, so
// a very low level stays very low instead of wrapping round to a loud one.
void notes_equalise(hfnmap& nmap, const AlgorithmData& settings);

// Shifts the bands by the note map's pitch method. A map with frames and a
// frame step that is not positive throws "Bad frame step in note map".
void notes_bass_shift(hfnmap& nmap, const AlgorithmData& settings);
