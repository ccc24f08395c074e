/*
 * Implements the settings record. A fixed table gives each parameter's default and inclusive
 * range, each pair is set and checked against the row for its own id, and a raw blob loaded from
 * storage is made valid again by repair. The blob is the struct's own bytes, so the asserts below
 * pin down its layout.
 */
#include "engine/algorithm_data.h"

#include <bit>
#include <cstring>
#include <type_traits>

static_assert(std::endian::native == std::endian::little, "the blob is the record's own bytes");
// 18 pairs of 8 bytes fill 144 bytes and 84 int16 coefficients add 168, which makes exactly 312
// with no padding; the memcpy calls in to_blob and load_blob rely on this.
static_assert(sizeof(AlgorithmParam) == 8);
static_assert(sizeof(AlgorithmData) == algorithm_data_blob_size);
static_assert(offsetof(AlgorithmData, eq) == 144);
static_assert(std::is_trivially_copyable_v<AlgorithmData>);

const std::array<AlgorithmParamInfo, algorithm_param_count> algorithm_param_info = {{
    {apPitchMethod, 3, 1, 3, "Wrong WAVE->Pitch processing method set"},
    {apTimeTick, 20, 7, 200, "Time Tick must be in range 7..200"},
    {apFftBassShift, 60, 0, 100, "Bass Shift for FFT must be in range 0..100"},
    {apSensorsBassShift, 0, 0, 100, "Bass Shift for Sensors must be in range 0..100"},
    {apAdvSensorsBassShift, 0, 0, 100, "Bass Shift for Adv. Sensors must be in range 0..100"},
    {apAdvSensorsAutoTune, 1, 0, 1, "Autotune for Adv. Sensors must be either 1(true) or 0(false)"},
    {apAdvSensorsHarmFilter, 1, 0, 1, "Harmonic Filter for Adv. Sensors must be either 1(true) or 0(false)"},
    {apAdvSensorsMonophonic, 0, 0, 1, "Monophonic for Adv. Sensors must be either 1(true) or 0(false)"},
    {apNoteMethod, 2, 1, 2, "Wrong Pitch->MIDI processing method set"},
    {apMinNoteDuration, 40, 7, 2000, "Minimal note duration must be in range 7..2000"},
    {apMusicPatch, 0, 0, 127, "Music Patch must be in range 0..127"},
    {apLocalPolyphony, 7, 1, 9, "Polyphony for Local must be in range 1..9"},
    {apPeakPolyphony, 9, 1, 18, "Polyphony for Peak must be in range 1..18"},
    {apMidiTempo, 120, 30, 250, "MIDI Tempo must be in range 30..250"},
    {apMidiMetreNum, 4, 1, 32, "Wrong MIDI Metre set"},
    {apMidiMetreDen, 2, 0, 4, "Wrong MIDI Metre set"},
    {apMidiKey, 0, -7, 7, "Wrong MIDI Key set"},
    {apMidiKeyMinor, 0, 0, 1, "MIDI Key Minor must be either 1(minor) or 0(major)"},
}};

namespace {

// Linear search by id. Any id not in the table, such as -1 or 18, throws a C string instead of
// returning.
const AlgorithmParamInfo& row_of(int32_t id) {
    for (const AlgorithmParamInfo& row : algorithm_param_info)
        if (row.id == id) return row;
    throw "Unknown parameter in Algorithm Data";
}

}  // namespace

void AlgorithmParam::set_default(int32_t param_id) {
    const AlgorithmParamInfo& row = row_of(param_id);
    id = row.id;
    value = row.default_value;
}

void AlgorithmParam::set(int32_t new_value) {
    // The row is found from the pair's stored id, so the pair must already hold a known id from
    // set_default or repair. The check comes before the store, so a throw leaves the value
    // unchanged.
    const AlgorithmParamInfo& row = row_of(id);
    if (new_value < row.minimum || new_value > row.maximum) throw row.message;
    value = new_value;
}

AlgorithmData::AlgorithmData() {
    set_defaults();
    for (int16_t& c : eq) c = eq_max;
}

void AlgorithmData::set_defaults() {
    for (int32_t k = 0; k < algorithm_param_count; ++k) params[k].set_default(k);
}

void AlgorithmData::get_eq(int32_t* out) const {
    for (int i = 0; i < eq_band_count; ++i) out[i] = eq[i];
}

void AlgorithmData::set_eq(const int32_t* in) {
    // Every band is checked before any is stored, so a single bad value, such as 1001 in band 83,
    // leaves all coefficients as they were. Once 0..1000 holds, the int16 cast cannot overflow.
    for (int i = 0; i < eq_band_count; ++i)
        if (in[i] < 0 || in[i] > eq_max) throw "EQ coefficients must be in range 0..1000";
    for (int i = 0; i < eq_band_count; ++i) eq[i] = static_cast<int16_t>(in[i]);
}

int AlgorithmData::repair() {
    int replaced = 0;
    for (int32_t k = 0; k < algorithm_param_count; ++k) {
        const AlgorithmParamInfo& row = algorithm_param_info[k];
        AlgorithmParam& pair = params[k];
        // Indexing the table by k works only because the table is in id order. A pair whose id
        // differs from its index is replaced even when its value would fit the range.
        if (pair.id != k || pair.value < row.minimum || pair.value > row.maximum) {
            pair.set_default(k);
            ++replaced;
        }
    }
    for (int16_t& c : eq) {
        if (c < 0 || c > eq_max) {
            c = eq_max;
            ++replaced;
        }
    }
    return replaced;
}

std::array<uint8_t, algorithm_data_blob_size> AlgorithmData::to_blob() const {
    std::array<uint8_t, algorithm_data_blob_size> blob;
    std::memcpy(blob.data(), this, blob.size());
    return blob;
}

int AlgorithmData::load_blob(const uint8_t* blob) {
    // Any 312 bytes are accepted here; repair then brings every field back into range.
    std::memcpy(static_cast<void*>(this), blob, algorithm_data_blob_size);
    return repair();
}
