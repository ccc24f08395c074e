/*
 * Checks the algorithm parameter table, the range checks of AlgorithmParam, the equalizer setters
 * and the 312-byte blob form of AlgorithmData. One Row per parameter drives parameterised tests of
 * its table entry, its default, both ends of its range and the exact text thrown outside it. The
 * blob tests rely on a fixed layout: 18 little-endian int32 value/id pairs in bytes 0..143, then
 * 84 int16 equalizer coefficients in bytes 144..311. The Repair tests damage one field of a valid
 * blob and expect load_blob to count it and put back only that field's default.
 */
#include "engine/algorithm_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/thrown_text.h"

namespace {

// Holds one parameter's expected default, its inclusive minimum and maximum, and the exact text
// thrown when a value falls outside them.
struct Row {
    AlgorithmParamId id;
    int32_t def, min, max;
    const char* message;
};

// The table as the settings files and dialogs document it.
const Row rows[] = {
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
};

class Param : public ::testing::TestWithParam<Row> {};

TEST_P(Param, TableRowMatches) {
    const Row& r = GetParam();
    // The table is indexed by id, so an entry stored in the wrong slot fails the id check before
    // the others.
    const AlgorithmParamInfo& info = algorithm_param_info[r.id];
    EXPECT_EQ(info.id, r.id);
    EXPECT_EQ(info.default_value, r.def);
    EXPECT_EQ(info.minimum, r.min);
    EXPECT_EQ(info.maximum, r.max);
    EXPECT_STREQ(info.message, r.message);
}

TEST_P(Param, TakesItsDefaultAndBothEndsOfTheRange) {
    const Row& r = GetParam();
    AlgorithmData d;
    // A fresh record already holds each parameter's id and default value in its slot.
    EXPECT_EQ(d.params[r.id].id, r.id);
    EXPECT_EQ(d.get(r.id), r.def);
    d.params[r.id].set(r.min);
    EXPECT_EQ(d.get(r.id), r.min);
    d.params[r.id].set(r.max);
    EXPECT_EQ(d.get(r.id), r.max);
}

TEST_P(Param, OutsideTheRangeThrowsTheMessageAndKeepsTheValue) {
    const Row& r = GetParam();
    // p starts zeroed, and set_default must fill in both its id and its default before the bad
    // values are tried.
    AlgorithmParam p{};
    p.set_default(r.id);
    // One below the minimum and one above the maximum: for apTimeTick that is 6 and 201, both
    // throwing the Time Tick message and leaving the value at 20.
    for (int32_t bad : {r.min - 1, r.max + 1}) {
        EXPECT_EQ(testsig::thrown_text([&] { p.set(bad); }), r.message) << bad;
        EXPECT_EQ(p.value, r.def);
        EXPECT_EQ(p.id, r.id);
    }
}

// Each instance is named by the parameter's numeric id.
INSTANTIATE_TEST_SUITE_P(AlgorithmData, Param, ::testing::ValuesIn(rows),
                         [](const auto& info) { return std::to_string(info.param.id); });

TEST(AlgorithmParam, UnknownIdsThrow) {
    // The table covers ids 0..17, so -1, 18 and 1000 are all outside it, whether passed to
    // set_default or already stored as the id of a record.
    for (int32_t id : {-1, 18, 1000}) {
        // Brace order is value then id, as the checks on value 5 and id 1 show.
        AlgorithmParam p{5, 1};
        EXPECT_EQ(testsig::thrown_text([&] { p.set_default(id); }), "Unknown parameter in Algorithm Data");
        EXPECT_EQ(p.value, 5);
        EXPECT_EQ(p.id, 1);
        AlgorithmParam damaged{5, id};
        EXPECT_EQ(testsig::thrown_text([&] { damaged.set(1); }), "Unknown parameter in Algorithm Data");
        EXPECT_EQ(damaged.value, 5);
    }
}

// set_defaults resets the parameters only; a changed coefficient survives it.
TEST(AlgorithmData, SetDefaultsLeavesTheEqualizer) {
    AlgorithmData d;
    d.eq[5] = 17;
    d.params[apTimeTick].set(50);
    d.set_defaults();
    EXPECT_EQ(d.get(apTimeTick), 20);
    EXPECT_EQ(d.eq[5], 17);
}

TEST(AlgorithmData, SetEqChecksAllBeforeStoringAny) {
    // The bad value sits at the first band, a middle one and the last; since every coefficient
    // must still read 1000 afterwards, set_eq has stored none of them before throwing.
    for (int bad_at : {0, 41, 83}) {
        for (int32_t bad : {-1, 1001}) {
            AlgorithmData d;
            std::vector<int32_t> in(eq_band_count, 500);
            in[bad_at] = bad;
            EXPECT_EQ(testsig::thrown_text([&] { d.set_eq(in.data()); }), "EQ coefficients must be in range 0..1000");
            for (int16_t c : d.eq) ASSERT_EQ(c, 1000);
        }
    }
}

TEST(AlgorithmData, SetEqAndGetEqRoundTrip) {
    AlgorithmData d;
    std::vector<int32_t> in(eq_band_count);
    // The largest, 83 * 12 = 996, stays inside 0..1000; the zeros below cover the lower end.
    for (int i = 0; i < eq_band_count; ++i) in[i] = i * 12;  // 0 .. 996
    d.set_eq(in.data());
    std::vector<int32_t> out(eq_band_count, -1);
    d.get_eq(out.data());
    EXPECT_EQ(out, in);
    std::vector<int32_t> zeros(eq_band_count, 0);
    d.set_eq(zeros.data());
    for (int16_t c : d.eq) EXPECT_EQ(c, 0);
}

TEST(AlgorithmData, FreshRecordBlobHoldsTheDefaults) {
    const auto blob = AlgorithmData().to_blob();
    // 312 bytes: 18 pairs of 8 bytes (144) plus 84 coefficients of 2 bytes (168).
    ASSERT_EQ(blob.size(), 312u);
    for (const Row& r : rows) {
        int32_t value, id;
        // The pair of parameter n starts at byte 8n, with the value first and the id after it.
        std::memcpy(&value, &blob[8 * r.id], 4);
        std::memcpy(&id, &blob[8 * r.id + 4], 4);
        EXPECT_EQ(value, r.def) << r.id;
        EXPECT_EQ(id, r.id);
    }
    // Pins the byte order: the pitch method's default 3 in its low byte first, then id 0.
    const uint8_t first_pair[] = {3, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(blob.data(), first_pair, 8), 0);
    // Each default coefficient of 1000 is stored as 0xE8 0x03, low byte first.
    for (size_t i = 144; i < 312; i += 2) {
        EXPECT_EQ(blob[i], 0xE8) << i;
        EXPECT_EQ(blob[i + 1], 0x03) << i;
    }
}

// Values at the very ends of their ranges (-7, 200, 1, and coefficients 0 and 1000) must count as
// no repairs and leave the blob byte for byte the same, both in place and when loaded into a new
// record.
TEST(AlgorithmData, ValidRecordsPassRepairUnchanged) {
    AlgorithmData d;
    d.params[apMidiKey].set(-7);
    d.params[apTimeTick].set(200);
    d.params[apPitchMethod].set(1);
    std::vector<int32_t> in(eq_band_count, 0);
    in[83] = 1000;
    d.set_eq(in.data());
    const auto before = d.to_blob();
    EXPECT_EQ(d.repair(), 0);
    EXPECT_EQ(d.to_blob(), before);
    AlgorithmData loaded;
    EXPECT_EQ(loaded.load_blob(before.data()), 0);
    EXPECT_EQ(loaded.to_blob(), before);
}

// An offset below 144 lands in a parameter pair; any other offset lands in a coefficient.
struct DamageCase {
    const char* name;
    int offset;   // byte in the blob
    int32_t value;  // written there as int32 (pairs) or int16 (coefficients)
};

class Repair : public ::testing::TestWithParam<DamageCase> {};

TEST_P(Repair, DamagedFieldTakesItsDefault) {
    const DamageCase& c = GetParam();
    AlgorithmData good;
    good.params[apMidiTempo].set(90);
    // The expected blob is the good one with only the damaged field reset: offset o in a pair
    // belongs to parameter o / 8, so an id at 8n + 4 still maps to n, and a coefficient offset
    // maps to band (o - 144) / 2, so 310 is band 83.
    const auto expected = [&] {
        AlgorithmData e = good;
        if (c.offset < 144)
            e.params[c.offset / 8].set_default(c.offset / 8);
        else
            e.eq[(c.offset - 144) / 2] = 1000;
        return e.to_blob();
    }();
    auto blob = good.to_blob();
    if (c.offset < 144) {
        std::memcpy(&blob[c.offset], &c.value, 4);
    } else {
        const int16_t v = static_cast<int16_t>(c.value);
        std::memcpy(&blob[c.offset], &v, 2);
    }
    AlgorithmData d;
    // load_blob returns the number of fields it repaired, one here; the tempo of 90 must come
    // through from the blob, not from d's defaults.
    EXPECT_EQ(d.load_blob(blob.data()), 1);
    EXPECT_EQ(d.to_blob(), expected);
}

// The damage covers values outside their ranges, an id changed to a neighbour's id or to 99, and
// coefficients of -1, 1001 and 32767. pmOscillators written as the pitch method is also expected
// to be repaired.
INSTANTIATE_TEST_SUITE_P(AlgorithmData, Repair,
                         ::testing::Values(DamageCase{"tick_zero", 8 * apTimeTick, 0},
                                           DamageCase{"tick_too_long", 8 * apTimeTick, 201},
                                           DamageCase{"tempo_negative", 8 * apMidiTempo, -120},
                                           DamageCase{"pitch_method_oscillators", 8 * apPitchMethod, pmOscillators},
                                           DamageCase{"polyphony_past_the_table", 8 * apPeakPolyphony, 19},
                                           DamageCase{"wrong_id", 8 * apMidiKey + 4, apMidiKeyMinor},
                                           DamageCase{"id_out_of_table", 8 * apNoteMethod + 4, 99},
                                           DamageCase{"coefficient_negative", 144, -1},
                                           DamageCase{"coefficient_too_high", 144 + 2 * 83, 1001},
                                           DamageCase{"coefficient_max_int16", 144 + 2 * 40, 32767}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AlgorithmData, GarbageBlobBecomesTheDefaults) {
    // All-0xFF bytes read as -1 in every int32 and int16, so every pair carries id -1 and every
    // coefficient -1; each field is repaired once, giving 18 + 84, and the result matches a fresh
    // record.
    std::vector<uint8_t> garbage(312, 0xFF);
    AlgorithmData d;
    EXPECT_EQ(d.load_blob(garbage.data()), algorithm_param_count + eq_band_count);
    EXPECT_EQ(d.to_blob(), AlgorithmData().to_blob());
}

}  // namespace
