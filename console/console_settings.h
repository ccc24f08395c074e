// The console program's settings: "tarnel.ini" bound to the recognition
// parameters, "freqcorr.set" for the equalizer, and the print of the
// settings in use. Everything here reads and writes files of the current
// directory and prints through the engine's information hook.
#pragma once

#include <cstdint>

#include "engine/algorithm_data.h"

class hini;

// One key of "tarnel.ini" and the parameter it sets.
struct ini_binding {
    const char* key;
    AlgorithmParamId param;
};

// The 13 keys, in the order they are read and appended.
extern const ini_binding ini_bindings[13];

inline constexpr char settings_file_name[] = "tarnel.ini";
inline constexpr char freqcorr_file_name[] = "freqcorr.set";

// Reads the settings file into ini and every bound parameter of data
// (warning about each value out of range, which keeps its default), writes
// the values in use back into ini, reads the equalizer file and prints the
// settings through the information hook. Throws ini's refusal, which ini
// keeps, when the settings file is too large to be one (hini::load).
void load_settings(hini& ini, AlgorithmData& data);

// The 84 equalizer coefficients from "freqcorr.set": pairs of band 1..84 and
// gain, read until the end, 84 pairs, or a token that is not a number. Bands
// outside 1..84 are skipped; a pair missing its gain is not applied. Any gain
// outside 0..1000 discards the whole file, and the record keeps the
// coefficients it had.
void load_freqcorr(AlgorithmData& data);

// The settings in use, one line each, through process_info.
void print_settings(const AlgorithmData& data);
