// The recognition settings record: 18 checked parameters and the 84
// equalizer coefficients, stored raw as a 312-byte little-endian blob.
//
// One process-wide instance exists in each program; every stage of a
// recognition run reads it. Not thread safe.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

enum AlgorithmParamId : int32_t {
    apPitchMethod = 0,
    apTimeTick = 1,
    apFftBassShift = 2,
    apSensorsBassShift = 3,
    apAdvSensorsBassShift = 4,
    apAdvSensorsAutoTune = 5,
    apAdvSensorsHarmFilter = 6,
    apAdvSensorsMonophonic = 7,
    apNoteMethod = 8,
    apMinNoteDuration = 9,
    apMusicPatch = 10,
    apLocalPolyphony = 11,
    apPeakPolyphony = 12,
    apMidiTempo = 13,
    apMidiMetreNum = 14,
    apMidiMetreDen = 15,
    apMidiKey = 16,
    apMidiKeyMinor = 17,
};

enum PitchMethod : int32_t { pmFFT = 1, pmSensors = 2, pmAdvancedSensors = 3, pmOscillators = 4 };
enum NoteMethod : int32_t { nmLocal = 1, nmPeak = 2 };

constexpr int algorithm_param_count = 18;
constexpr int eq_band_count = 84;   // band i is MIDI key i + 24
constexpr int eq_max = 1000;        // 1000 leaves a band unchanged
constexpr size_t algorithm_data_blob_size = 312;

// One row of the parameter table; ranges are inclusive.
struct AlgorithmParamInfo {
    int32_t id;
    int32_t default_value;
    int32_t minimum;
    int32_t maximum;
    const char* message;
};

// The table, in id order.
extern const std::array<AlgorithmParamInfo, algorithm_param_count> algorithm_param_info;

struct AlgorithmParam {
    int32_t value;
    int32_t id;

    // Stores the id and its default; an unknown id throws "Unknown parameter
    // in Algorithm Data".
    void set_default(int32_t param_id);
    // Range-checks the value against the row of the pair's own id; throws the
    // row's message (or the unknown-parameter text) and leaves the pair as it
    // was.
    void set(int32_t new_value);
};

struct AlgorithmData {
    AlgorithmParam params[algorithm_param_count];  // pair k holds parameter id k
    int16_t eq[eq_band_count];

    // Defaults and all coefficients 1000.
    AlgorithmData();

    // Value of parameter id (pair id).
    int32_t get(AlgorithmParamId id) const { return params[id].value; }

    // Every pair to its default; the coefficients are not touched.
    void set_defaults();
    // The 84 coefficients as int32.
    void get_eq(int32_t* out) const;
    // Checks all 84 first: any outside 0..1000 throws "EQ coefficients must be
    // in range 0..1000" and changes nothing.
    void set_eq(const int32_t* in);

    // A record loaded raw is checked here once: a pair whose id is not its
    // index or whose value is out of range takes its default, a coefficient
    // outside 0..1000 becomes 1000. Returns how many fields it replaced.
    int repair();

    // The raw blob; load_blob copies one in and repairs it.
    std::array<uint8_t, algorithm_data_blob_size> to_blob() const;
    int load_blob(const uint8_t* blob);
};
