// Digital silence in a note map: the levels each pitch method gives to audio
// that is all zeros, and whether a map holds nothing above them.
//
// Levelling a map by its highest level (normalisation) would turn such a map
// into a full-scale one, every band as loud as the loudest, so silence would
// come out as a chord. Note determination asks here first. Levels are in
// 1/500 natural-log units. Pure functions, callable from any thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "engine/hfnmap.h"

// The level of every band in a frame of digital silence as made by the
// pitch method (FFT: -5000 in the lowest octave, then -13157 rising by 693 an
// octave to -9692; Sensors: -2302; Advanced Sensors: -11512); none for a
// method whose silence is not known.
std::optional<std::array<int16_t, semitone_bands>> pitch_silence_levels(int32_t pitch_method);

// True when the map has frames, its pitch method has known silence levels
// and no level of any frame rises above its band's; a level the bass shift
// filled in (a shifted source outside the map) counts as silence too. The
// equaliser only ever lowers levels, so silence stays silence after it.
bool notes_map_is_silent(const hfnmap& nmap);
