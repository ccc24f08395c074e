// Digital silence through note determination: the levels each pitch method
// gives to zeros, which note maps count as silent, and the whole pipeline on
// silence and on a melody between silences for every pitch and note method.
#include "engine/notes_silence.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/algorithm_data.h"
#include "engine/hfguess.h"
#include "engine/hfnmap.h"
#include "engine/hmid.h"
#include "engine/hprocess.h"
#include "engine/hslot.h"
#include "engine/hwav.h"
#include "engine/notes_determine.h"
#include "engine/notes_levels.h"
#include "engine/pitch_frame.h"
#include "engine/pitch_run.h"
#include "engine/process_init_tables.h"
#include "note_map_fixture.h"
#include "pitch_test_audio.h"
#include "support/melody.h"
#include "support/memory_sample_source.h"
#include "support/signals.h"
#include "support/thrown_text.h"

namespace {

class NotesSilence : public testing::Test {
protected:
    // Runs once before the first test of the suite, including the pipeline tests derived from this
    // fixture, so every test sees the tables that process_init_tables sets up.
    static void SetUpTestSuite() { process_init_tables(); }
};

// A note map of `count` frames made by `pitch_method`, every level at that
// method's silence.
void silent_map(hfnmap& nmap, int32_t pitch_method, int32_t count = 10)
{
    notes_test::make_map(nmap, count);
    nmap.block.pitch_method = pitch_method;
    // Holds no value for a method without known silence levels. In that case each band gets
    // notes_test::floor_level instead, which is how the unknown-method map further down is built.
    const auto silence = pitch_silence_levels(pitch_method);
    // Every frame and every band gets the level, so the map is silent in every cell and a test can
    // break that by changing one cell.
    for (int32_t i = 0; i < count; ++i)
        for (int band = 0; band < semitone_bands; ++band)
            nmap.frame(i).level[band] = silence ? (*silence)[band] : notes_test::floor_level;
}

TEST_F(NotesSilence, EachPitchMethodHasItsOwnSilenceLevels)
{
    // Each case gives a method, a band and the level that band has in silence. For FFT, bands 0
    // and 11 sit at -5000. From band 12 the level rises by 693 each octave, for example -13157 at
    // band 12 and -12464 at band 24. Band 83 repeats band 72's -9692. Sensors and Advanced Sensors
    // are flat across all bands.
    const struct {
        int32_t method;
        int band;
        int16_t level;
    } cases[] = {
        {pmFFT, 0, -5000},       {pmFFT, 11, -5000},      {pmFFT, 12, -13157}, {pmFFT, 24, -12464},
        {pmFFT, 36, -11771},     {pmFFT, 48, -11078},     {pmFFT, 60, -10385}, {pmFFT, 72, -9692},
        {pmFFT, 83, -9692},      {pmSensors, 0, -2302},   {pmSensors, 45, -2302}, {pmSensors, 83, -2302},
        {pmAdvancedSensors, 0, -11512}, {pmAdvancedSensors, 83, -11512},
    };
    for (const auto& c : cases) {
        const auto levels = pitch_silence_levels(c.method);
        ASSERT_TRUE(levels) << c.method;
        EXPECT_EQ((*levels)[c.band], c.level) << "method " << c.method << " band " << c.band;
    }
    // Oscillators and method 0 have no silence levels at all.
    EXPECT_FALSE(pitch_silence_levels(pmOscillators));
    EXPECT_FALSE(pitch_silence_levels(0));
}

// Ties the silence table to real output: one second of zeros goes through the full pitch run of
// each method, and every frame and band must equal the table exactly.
TEST_F(NotesSilence, SilenceLevelsAreWhatEachPitchMethodWritesForZeros)
{
    for (const int32_t method : {pmFFT, pmSensors, pmAdvancedSensors}) {
        AlgorithmData settings;
        settings.params[apPitchMethod].set(method);
        auto audio = pitchtest::audio_of(testsig::silence(1.0));
        hfguess gs;
        PitchRun run;
        ASSERT_EQ(pitch_process(run, gs, *audio, settings, 0, -1), 0);
        const auto silence = pitch_silence_levels(method);
        ASSERT_TRUE(silence);
        // Guards against an empty guess, which would pass the loop below vacuously.
        ASSERT_GT(gs.count, 0);
        for (int32_t i = 0; i < gs.count; ++i)
            for (int band = 0; band < semitone_bands; ++band)
                ASSERT_EQ(gs.frame(i).level[band], (*silence)[band])
                    << "method " << method << " frame " << i << " band " << band;
    }
}

TEST_F(NotesSilence, AMapOfNothingButSilenceOrBassShiftFillIsSilent)
{
    for (const int32_t method : {pmFFT, pmSensors, pmAdvancedSensors}) {
        hfnmap nmap;
        silent_map(nmap, method);
        EXPECT_TRUE(notes_map_is_silent(nmap)) << method;
        // The bass-shift fill level also counts as silence. It is placed in the first and last
        // frames to cover both ends of the map.
        nmap.frame(0).level[5] = notes_shift_fill_level;
        nmap.frame(9).level[80] = notes_shift_fill_level;
        EXPECT_TRUE(notes_map_is_silent(nmap)) << method;
        // Equaliser gains only lower levels.
        nmap.frame(4).level[40] = static_cast<int16_t>(nmap.frame(4).level[40] - 693);
        EXPECT_TRUE(notes_map_is_silent(nmap)) << method;
    }
}

TEST_F(NotesSilence, OneLevelAboveSilenceAnywhereMakesAMapSound)
{
    for (const int32_t method : {pmFFT, pmSensors, pmAdvancedSensors}) {
        for (const int band : {0, 45, 83}) {
            hfnmap nmap;
            silent_map(nmap, method);
            // One unit above silence, in a single frame and band, is enough. Bands 0, 45 and 83
            // cover the low end, the middle and the top.
            nmap.frame(7).level[band] = static_cast<int16_t>(nmap.frame(7).level[band] + 1);
            EXPECT_FALSE(notes_map_is_silent(nmap)) << "method " << method << " band " << band;
        }
    }
}

TEST_F(NotesSilence, MapsWithoutFramesOrOfAnUnknownMethodAreNeverSilent)
{
    // A map with no frames is not silent even though its method has silence levels.
    hfnmap empty;
    empty.block.pitch_method = pmAdvancedSensors;
    EXPECT_FALSE(notes_map_is_silent(empty));
    hfnmap unknown;
    // Filled with notes_test::floor_level, because Oscillators has no silence levels. It still
    // must not count as silent.
    silent_map(unknown, pmOscillators);
    EXPECT_FALSE(notes_map_is_silent(unknown));
}

TEST_F(NotesSilence, ASilentMapKeepsItsLevelsAndYieldsNoNotes)
{
    for (const int32_t note_method : {nmLocal, nmPeak}) {
        hfnmap nmap;
        // Fifty Sensors frames, all at -2302. Note determination must find no notes and leave both
        // the frame levels and highest_level at that value.
        silent_map(nmap, pmSensors, 50);
        notes_determine(nmap, notes_test::settings_with(apNoteMethod, note_method));
        EXPECT_EQ(nmap.notes.count(), 0) << note_method;
        EXPECT_EQ(nmap.frame(20).level[40], -2302) << note_method;
        EXPECT_EQ(nmap.block.highest_level, -2302) << note_method;
    }
}

TEST_F(NotesSilence, ASilentMapStillRefusesAnUnknownNoteMethod)
{
    hfnmap nmap;
    silent_map(nmap, pmAdvancedSensors);
    AlgorithmData settings;
    // Written straight into value rather than through set(). The silent map must still throw the
    // same message that a sounding map would.
    settings.params[apNoteMethod].value = 3;
    EXPECT_EQ(testsig::thrown_text([&] { notes_determine(nmap, settings); }), "Unknown Note Determination method set");
}

// What the pipeline test checks: the note records of the map and the MIDI file's count of note
// tracks.
struct Transcript {
    std::vector<hfnote> notes;  // the notes (kind 0) of the note map
    int note_tracks = 0;        // of the MIDI file
};

// The pipeline as the console program runs it: audio to note map, note map
// to MIDI.
Transcript transcribe(testsig::Samples samples, int32_t pitch_method, int32_t note_method)
{
    // The same settings drive both conversions, so the pitch and note methods are fixed for the
    // whole run.
    AlgorithmData settings;
    settings.params[apPitchMethod].set(pitch_method);
    settings.params[apNoteMethod].set(note_method);
    hprocess process;
    hslot audio, nmap, mid;
    audio.type = hdoc_audio;
    audio.create_object();
    audio.wav()->open(std::make_unique<testsig::MemorySampleSource>(std::move(samples)), "memory");
    nmap.type = hdoc_nmap;
    // Must run before the MIDI conversion, which reads the note map this call fills.
    process.convert(audio, nmap, settings);
    mid.type = hdoc_midi;
    process.convert(nmap, mid, settings);
    Transcript out;
    // Records of other kinds are dropped, so only notes are counted and digested.
    for (const hfnote& n : notes_test::records(*nmap.nmap()))
        if (n.kind == hfnote::note)
            out.notes.push_back(n);
    out.note_tracks = mid.mid()->note_tracks;
    return out;
}

// FNV-1a over start, length, pitch, level and track of every note.
uint64_t digest(const std::vector<hfnote>& notes)
{
    // The 64-bit FNV offset basis. The multiplier below is the 64-bit FNV prime.
    uint64_t h = 14695981039346656037ull;
    // Feeds all eight bytes of each value, low byte first, so a negative field changes the digest
    // the same way on every run.
    const auto mix = [&h](int64_t v) {
        for (int b = 0; b < 8; ++b) {
            h ^= static_cast<uint8_t>(v >> (8 * b));
            h *= 1099511628211ull;
        }
    };
    for (const hfnote& n : notes) {
        mix(n.start);
        mix(n.length);
        mix(n.pitch);
        mix(n.level);
        mix(n.track);
    }
    return h;
}

// Printed when an expectation fails. It shows each note with its key as pitch + 24, so pitch 45
// prints as key 69.
std::string listing(const std::vector<hfnote>& notes)
{
    std::string text;
    for (const hfnote& n : notes)
        text += std::to_string(n.start) + " " + std::to_string(n.length) + " key " + std::to_string(n.pitch + 24) +
                " level " + std::to_string(n.level) + " track " + std::to_string(n.track) + "\n";
    return text;
}

// The sample tune after a second of digital silence, with 1.1 s of it after.
testsig::Samples melody_between_silences()
{
    // Every note moves one second later. The tune is then rendered into 6.5 s at 22050 Hz, which
    // leaves the silence before and after it.
    auto notes = testsig::sample_tune();
    for (auto& n : notes)
        n.start += 1.0;
    return testsig::render_notes(notes, 6.5, 22050);
}

// One pitch method and one note method, with the note count and digest the melody must reproduce.
struct MethodCase {
    int32_t pitch_method;
    int32_t note_method;
    size_t melody_notes;     // as transcribed before silence was told apart
    uint64_t melody_digest;  // of those notes
};

// Derives from NotesSilence so the suite setup also runs before these parameterised tests.
class NotesSilencePipeline : public NotesSilence, public testing::WithParamInterface<MethodCase> {};

TEST_P(NotesSilencePipeline, DigitalSilenceGivesAMidiFileWithoutNotes)
{
    const MethodCase c = GetParam();
    // Five seconds of zeros must give no notes and a MIDI file with no note tracks.
    const Transcript t = transcribe(testsig::silence(5.0), c.pitch_method, c.note_method);
    EXPECT_EQ(t.notes.size(), 0u) << listing(t.notes);
    EXPECT_EQ(t.note_tracks, 0);
}

TEST_P(NotesSilencePipeline, AMelodyBetweenSilencesKeepsItsNotesExactly)
{
    const MethodCase c = GetParam();
    const Transcript t = transcribe(melody_between_silences(), c.pitch_method, c.note_method);
    EXPECT_EQ(t.notes.size(), c.melody_notes) << listing(t.notes);
    // The digest compares start, length, pitch, level and track of every note. The listing shows
    // what changed.
    EXPECT_EQ(digest(t.notes), c.melody_digest) << listing(t.notes);
}

std::string method_case_name(const testing::TestParamInfo<MethodCase>& info)
{
    // Indexed directly by pitch_method, so only a method value that indexes this four-entry table
    // can be named.
    static const char* const pitch[] = {"", "Fft", "Sensors", "AdvancedSensors"};
    return std::string(pitch[info.param.pitch_method]) + (info.param.note_method == nmLocal ? "Local" : "Peak");
}

// Six cases: each of the three pitch methods with both note methods.
INSTANTIATE_TEST_SUITE_P(EveryMethod, NotesSilencePipeline,
                         testing::Values(MethodCase{pmFFT, nmLocal, 46, 0x275d433a14781570ull},
                                         MethodCase{pmFFT, nmPeak, 51, 0x56acb8dfe4f1ccb3ull},
                                         MethodCase{pmSensors, nmLocal, 53, 0xde30f39194046461ull},
                                         MethodCase{pmSensors, nmPeak, 59, 0x1f5c493e0e90bd02ull},
                                         MethodCase{pmAdvancedSensors, nmLocal, 14, 0x18b5f5edfae8e28cull},
                                         MethodCase{pmAdvancedSensors, nmPeak, 17, 0xcea1b844b439819dull}),
                         method_case_name);

}  // namespace
