// The 64-byte parameter block that GS pitch data and note maps carry with
// them and store raw (little-endian) in their files.
#pragma once

#include <cstdint>

struct AnalysisBlock {
    // Highest level of the document (1/500 natural-log units): set by
    // hfguess::max_level and hfnmap::measure, cleared by hfnmap::normalize.
    int32_t highest_level = 0;
    // PitchMethod code of the method that made the levels.
    int32_t pitch_method = 0;
    // Highest frame energy and highest energy rise (note maps only).
    float highest_energy = 0.0f;
    float highest_energy_rise = 0.0f;
    // Reserved, kept zero.
    uint8_t reserved[48] = {};
};

static_assert(sizeof(AnalysisBlock) == 64, "stored raw in GS and NMP files");
