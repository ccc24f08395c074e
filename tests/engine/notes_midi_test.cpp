/*
 * Tests the note-to-MIDI stage: notes_to_events sorts note records into per-track event lists,
 * events_to_mid builds a MIDI file from them with tempo, metre and key from the settings, and the
 * velocity and samples-per-tick helpers fix the numbers written. Tests build records with note(),
 * run the stage with to_mid and inspect raw bytes with track_events, which walks the chunk headers
 * of the image. A fixture also saves each file and reads it back with an external reader (python3
 * with mido), skipping when that reader cannot run. Bad records must throw and leave no events
 * behind.
 */
#include "engine/notes_midi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/notes_determine.h"
#include "engine/notes_velocity.h"
#include "support/mido_reader.h"
#include "support/temp_dir.h"
#include "support/thrown_text.h"

namespace {

using bytes = std::vector<uint8_t>;

const char* const comment = "Created by KUVO 2.7";

hfnote note(int32_t start, int32_t length, uint8_t band, int32_t level, uint8_t patch,
            uint8_t track, uint8_t channel = hfnote::own_channel)
{
    hfnote n;
    n.set_note(start, length, band, level, patch, track, channel);
    return n;
}

// The note-to-MIDI stage as the pipeline runs it.
void to_mid(hfnmap& nmap, hmid& mid, const AlgorithmData& settings = AlgorithmData())
{
    hmidev events;
    notes_to_events(nmap, events);
    events_to_mid(events, mid, settings);
    mid.set_comment(comment);
}

bytes image_of(hmid& mid)
{
    // Copies the whole built image, header and every track chunk.
    hmb& image = mid.image();
    return bytes(image.buf(), image.buf() + image.size());
}

// The bytes of note track t (its chunk's data without the end of track).
bytes track_events(hmid& mid, int t)
{
    const bytes image = image_of(mid);
    // 14 skips the header chunk: a 4-byte id, a 4-byte length and 6 bytes of data.
    size_t at = 14;
    for (int i = 0;; ++i) {
        // Each chunk holds a 4-byte id and a big-endian 4-byte length before its data, so the next
        // chunk begins 8 + length bytes on.
        const uint32_t length = (uint32_t{image.at(at + 4)} << 24) | (uint32_t{image.at(at + 5)} << 16) |
                                (uint32_t{image.at(at + 6)} << 8) | image.at(at + 7);
        if (i == t)
            return bytes(image.begin() + at + 8, image.begin() + at + 8 + length - 4);
        at += 8 + length;
    }
}

TEST(NotesVelocity, LevelsGiveTheirVelocityBytesAndNoteOnVelocities)
{
    const struct {
        int32_t level;
        int byte;
        int velocity;
    } cases[] = {
        {0, 120, 127},     {-693, 90, 103},   {-2425, 16, 29},  {-2426, 15, 28},
        {-2771, 1, 14},    {-2772, 0, 13},    {-2773, 0, 13},   {-6000, 0, 13},
        {693, 150, 127},   // above the normalised range, capped
        {5000, 80, 93},    // only the low 8 bits of the byte count
        {INT32_MAX, 172, 127},  // formed without overflow
    };
    // In every case the velocity is the byte plus 13, capped at 127; levels at -2772 and below
    // give byte 0 and velocity 13.
    for (const auto& c : cases) {
        EXPECT_EQ(notes_velocity_byte(c.level), c.byte) << c.level;
        EXPECT_EQ(notes_midi_velocity(c.level), c.velocity) << c.level;
    }
}

TEST(NotesMidi, SamplesPerTickFollowTheTempo)
{
    // Each value is 11025 divided by the tempo; EXPECT_EQ compares floats exactly, so the result
    // must be the very float 44.1f.
    EXPECT_EQ(notes_samples_per_tick(120), 91.875f);
    EXPECT_EQ(notes_samples_per_tick(30), 367.5f);
    EXPECT_EQ(notes_samples_per_tick(250), 44.1f);
}

TEST(NotesMidi, EmptyNoteMapGivesOnlyTheConductorTrack)
{
    hfnmap nmap;
    hmid mid;
    hmidev events;
    notes_to_events(nmap, events);
    EXPECT_EQ(events.highest, 0);
    events_to_mid(events, mid, AlgorithmData());
    mid.set_comment(comment);
    EXPECT_EQ(mid.note_tracks, 0);
    const bytes image = image_of(mid);
    // 70 bytes: a 14-byte header giving format 1, one track and 0x78 = 120 ticks per quarter, then
    // one track chunk of 8 header bytes and 0x30 = 48 data bytes.
    ASSERT_EQ(image.size(), 70u);
    EXPECT_EQ(bytes(image.begin(), image.begin() + 22),
              (bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, 0, 0x78, 'M', 'T', 'r', 'k', 0, 0, 0, 0x30}));
}

TEST(NotesMidi, OneSecondNoteGivesTheNinetyFourByteFile)
{
    hfnmap nmap;
    nmap.notes.append(note(0, 22050, 45, 0, 0, 1));
    hmid mid;
    to_mid(nmap, mid);
    const bytes image = image_of(mid);
    ASSERT_EQ(image.size(), 94u);
    // 22050 samples at tempo 120 are 22050 / 91.875 = 240 ticks, the two-byte delta 0x81 0x70;
    // band 45 sounds as pitch 0x45 at velocity 0x7F. The file is 24 bytes larger than the empty
    // one: a chunk header, these 12 bytes and end of track.
    EXPECT_EQ(track_events(mid, 1),
              (bytes{0x00, 0xC0, 0x00, 0x00, 0x90, 0x45, 0x7F, 0x81, 0x70, 0x80, 0x45, 0x00}));
}

TEST(NotesMidi, TicksFollowTheTempo)
{
    const struct {
        int32_t tempo;
        bytes delta;
    } cases[] = {{120, {0x81, 0x70}}, {30, {0x3C}}, {250, {0x83, 0x74}}};  // 240, 60, 500
    // The note starts at 22050 samples, so even the program change waits that many ticks: 22050 /
    // 367.5 = 60 at tempo 30 and 22050 / 44.1 = 500 at tempo 250.
    for (const auto& c : cases) {
        hfnmap nmap;
        nmap.notes.append(note(22050, 0, 45, 0, 0, 1));
        AlgorithmData settings;
        settings.params[apMidiTempo].set(c.tempo);
        hmid mid;
        to_mid(nmap, mid, settings);
        bytes expected = c.delta;
        for (uint8_t b : {0xC0, 0x00, 0x00, 0x90, 0x45, 0x7F, 0x00, 0x80, 0x45, 0x00})
            expected.push_back(b);
        EXPECT_EQ(track_events(mid, 1), expected) << c.tempo;
        // The file's tempo is microseconds per quarter note, 60000000 / tempo.
        EXPECT_EQ(mid.tempo, 60000000 / c.tempo);
    }
}

TEST(NotesMidi, EventsOfOneTrackKeepNoteListOrderAtEqualTimes)
{
    hfnmap nmap;
    nmap.notes.append(note(0, 919, 40, 0, 0, 1));     // ends at tick 10
    nmap.notes.append(note(0, 0, 41, 0, 0, 1));       // length 0: on, then off
    nmap.notes.append(note(919, 919, 42, 0, 0, 1));   // starts where the first ends
    hmid mid;
    to_mid(nmap, mid);
    // 919 / 91.875 truncates to tick 10. The zero-length note gives its on and off together, and
    // at tick 10 the first note's off precedes the third's on, following the note order. Bands 40
    // to 42 sound as pitches 64 to 66.
    EXPECT_EQ(track_events(mid, 1),
              (bytes{0x00, 0xC0, 0x00, 0x00, 0x90, 64, 0x7F,   // on 40
                     0x00, 0x90, 65, 0x7F,                     // on 41
                     0x00, 0x80, 65, 0x00,                     // off 41
                     0x0A, 0x80, 64, 0x00,                     // off 40 before on 42
                     0x00, 0x90, 66, 0x7F,                     // on 42
                     0x0A, 0x80, 66, 0x00}));
}

TEST(NotesMidi, ProgramChangesGoOutOnlyWhereThePatchChanges)
{
    hfnmap nmap;
    nmap.notes.append(note(0, 0, 40, 0, 5, 1));
    nmap.notes.append(note(0, 0, 41, 0, 5, 1));
    nmap.notes.append(note(0, 0, 42, 0, 7, 1));
    nmap.notes.append(note(0, 0, 43, 0, 7, 1, 4));  // explicit channel, same patch
    hmid mid;
    to_mid(nmap, mid);
    // A program change goes out at the first note and again only when the patch moves from 5 to 7;
    // the note on explicit channel 4 uses status 0x93 and gets none, its patch staying 7.
    EXPECT_EQ(track_events(mid, 1),
              (bytes{0x00, 0xC0, 5, 0x00, 0x90, 64, 0x7F, 0x00, 0x80, 64, 0x00,
                     0x00, 0x90, 65, 0x7F, 0x00, 0x80, 65, 0x00,
                     0x00, 0xC0, 7, 0x00, 0x90, 66, 0x7F, 0x00, 0x80, 66, 0x00,
                     0x00, 0x93, 67, 0x7F, 0x00, 0x83, 67, 0x00}));
}

TEST(NotesMidi, NotesGoToTheirTracksAndTrackTenAvoidsThePercussionChannel)
{
    hfnmap nmap;
    nmap.notes.append(note(0, 0, 45, 0, 0, 3));
    nmap.notes.append(note(0, 0, 45, 0, 0, 10));
    hmid mid;
    to_mid(nmap, mid);
    // note_tracks is the highest track used, and unused track 1 still gets an empty chunk. Track 3
    // plays on channel index 2 (0xC2), while track 10 plays on index 10 (0xCA), passing over index
    // 9, the General MIDI percussion channel.
    EXPECT_EQ(mid.note_tracks, 10);
    EXPECT_EQ(track_events(mid, 1), bytes{});
    EXPECT_EQ(track_events(mid, 3),
              (bytes{0x00, 0xC2, 0x00, 0x00, 0x92, 0x45, 0x7F, 0x00, 0x82, 0x45, 0x00}));
    EXPECT_EQ(track_events(mid, 10),
              (bytes{0x00, 0xCA, 0x00, 0x00, 0x9A, 0x45, 0x7F, 0x00, 0x8A, 0x45, 0x00}));
}

TEST(NotesMidi, MarkersNeverBecomeEvents)
{
    hfnmap nmap;
    hfnote marker;
    marker.set_marker(0, 5, 40, -100);
    nmap.notes.append(marker);
    marker.kind = hfnote::voiced_marker;
    marker.track = 3;
    nmap.notes.append(marker);
    hmidev events;
    notes_to_events(nmap, events);
    // Neither marker kind yields events, even with a track set, so every list stays empty and
    // highest stays 0.
    EXPECT_EQ(events.highest, 0);
    for (const hsmb<hnote>& t : events.tracks)
        EXPECT_EQ(t.size(), 0);
}

TEST(NotesMidi, MetreKeyAndTempoComeFromTheSettings)
{
    hfnmap nmap;
    AlgorithmData settings;
    settings.params[apMidiMetreNum].set(3);
    settings.params[apMidiMetreDen].set(3);
    settings.params[apMidiKey].set(-3);
    settings.params[apMidiKeyMinor].set(1);
    settings.params[apMidiTempo].set(30);
    hmid mid;
    to_mid(nmap, mid, settings);
    // The denominator parameter 3 is read as a power of two, so mid.denominator is 8 while the
    // file stores the exponent 03. The tail is the time signature, the key -3 as 0xFD with 1 for
    // minor, and the tempo 2000000 as 0x1E8480.
    EXPECT_EQ(mid.numerator, 3);
    EXPECT_EQ(mid.denominator, 8);
    EXPECT_EQ(mid.key, -3);
    EXPECT_EQ(mid.minor, 1);
    EXPECT_EQ(mid.tempo, 2000000);
    const bytes conductor = track_events(mid, 0);
    const bytes tail(conductor.end() - 21, conductor.end());
    EXPECT_EQ(tail, (bytes{0x00, 0xFF, 0x58, 0x04, 0x03, 0x03, 0x18, 0x08,
                           0x00, 0xFF, 0x59, 0x02, 0xFD, 0x01,
                           0x00, 0xFF, 0x51, 0x03, 0x1E, 0x84, 0x80}));
}

TEST(NotesMidi, NotesNoTrackCanTakeAreRefused)
{
    const struct {
        const char* what;
        hfnote n;
    } cases[] = {
        {"track 0", note(0, 10, 45, 0, 0, 0)},
        {"track 18", note(0, 10, 45, 0, 0, 18)},
        {"track 200", note(0, 10, 45, 0, 0, 200)},
        {"band 84", note(0, 10, 84, 0, 0, 1)},
        {"band 255", note(0, 10, 255, 0, 0, 1)},
        {"patch 128", note(0, 10, 45, 0, 128, 1)},
        {"channel 0", note(0, 10, 45, 0, 0, 1, 0)},
        {"channel 17", note(0, 10, 45, 0, 0, 1, 17)},
        {"track 17 on its own channel", note(0, 10, 45, 0, 0, 17)},
        {"end past the sample range", note(INT32_MAX - 5, 10, 45, 0, 0, 1)},
    };
    for (const auto& c : cases) {
        hfnmap nmap;
        nmap.notes.append(note(0, 10, 45, 0, 0, 1));
        nmap.notes.append(c.n);
        hmidev events;
        // A refused record leaves no events from the valid note before it either: track 1's list
        // stays empty.
        EXPECT_EQ(testsig::thrown_text([&] { notes_to_events(nmap, events); }), "Bad note in note map") << c.what;
        EXPECT_EQ(events.tracks[1].size(), 0) << c.what;
    }
    // The edges themselves are taken.
    hfnmap nmap;
    // The edges pass: band 83 with patch 127 on track 17 with explicit channel 16, track 16 on its
    // own channel, and a note ending exactly at INT32_MAX. Band 83 sounds as pitch 107 on status
    // 0x9F.
    nmap.notes.append(note(0, 10, 83, 0, 127, 17, 16));
    nmap.notes.append(note(0, 10, 0, 0, 0, 16));
    nmap.notes.append(note(INT32_MAX - 10, 10, 0, 0, 0, 1, 1));
    hmid mid;
    to_mid(nmap, mid);
    EXPECT_EQ(mid.note_tracks, 17);
    EXPECT_EQ(track_events(mid, 17), (bytes{0x00, 0xCF, 127, 0x00, 0x9F, 107, 0x7F, 0x00, 0x8F, 107, 0x00}));
}

TEST(NotesMidi, EventListsBeyondTheTracksAreRefused)
{
    hmidev events;
    events.highest = 18;
    hmid mid;
    // highest 18 is one past the largest track a note can take, 17, so events_to_mid refuses the
    // lists.
    EXPECT_EQ(testsig::thrown_text([&] { events_to_mid(events, mid, AlgorithmData()); }), "Bad MIDI event");
}

// Every file the stage writes must be read back by an independent reader.
class NotesMidiIndependentReader : public testing::Test {
protected:
    // Saving must return 0; the sentinel "unavailable" is returned when the external reader cannot
    // run, so callers can skip.
    std::string read_back(hmid& mid, const char* name)
    {
        const std::string path = dir.file(name);
        EXPECT_EQ(mid.save(path.c_str()), 0);
        const testsig::MidoResult r = testsig::mido_read(path);
        if (!r.available)
            return "unavailable";
        EXPECT_TRUE(r.ok) << r.output;
        return r.output;
    }

    testsig::TempDir dir;
};

TEST_F(NotesMidiIndependentReader, EmptyNoteMapReadsBackAsTheConductorTrackAlone)
{
    hfnmap nmap;
    hmid mid;
    to_mid(nmap, mid);
    const std::string dump = read_back(mid, "empty.mid");
    if (dump == "unavailable")
        GTEST_SKIP() << "python3 with mido is not installed";
    // Default settings read back as 4/4, C major and tempo 500000, the value for 120.
    EXPECT_EQ(dump,
              "type 1 ticks 120 tracks 1\n"
              "track 0\n"
              "0 copyright Created by KUVO 2.7\n"
              "0 time_signature 4 4 24 8\n"
              "0 key_signature C\n"
              "0 set_tempo 500000\n"
              "0 end_of_track\n");
}

TEST_F(NotesMidiIndependentReader, NotesOnManyTracksReadBackWithTheirPatchesAndMetre)
{
    hfnmap nmap;
    nmap.notes.append(note(0, 0, 0, -5000, 0, 2));
    nmap.notes.append(note(0, 22050, 45, 0, 0, 1));
    nmap.notes.append(note(1000, 500, 30, -50, 3, 3, 4));
    nmap.notes.append(note(11025, 11025, 48, -693, 0, 1));
    nmap.notes.append(note(22050, 2205000, 40, -2425, 5, 1));
    nmap.notes.append(note(44100, 22050, 83, -100, 127, 10));
    hfnote marker;
    marker.set_marker(3, 9, 20, -10);
    nmap.notes.append(marker);
    AlgorithmData settings;
    settings.params[apMidiMetreNum].set(3);
    settings.params[apMidiMetreDen].set(3);
    settings.params[apMidiKey].set(-3);
    settings.params[apMidiKeyMinor].set(1);
    hmid mid;
    to_mid(nmap, mid, settings);
    const std::string dump = read_back(mid, "notes.mid");
    if (dump == "unavailable")
        GTEST_SKIP() << "python3 with mido is not installed";
    // Times in the dump are absolute ticks. On track 1 the note at 11025 samples starts at tick
    // 120 with velocity 103 from level -693, and the note at 22050 lasting 2205000 samples ends at
    // 2227050 / 91.875 = 24240. Track 2's level -5000 gives velocity 13 and band 0 pitch 24. Track
    // 3's channel 4 shows as 4, its start 1000 truncating to tick 10 and its end 1500 to 16. The
    // marker adds nothing.
    std::string expected =
        "type 1 ticks 120 tracks 11\n"
        "track 0\n"
        "0 copyright Created by KUVO 2.7\n"
        "0 time_signature 3 8 24 8\n"
        "0 key_signature Cm\n"
        "0 set_tempo 500000\n"
        "0 end_of_track\n"
        "track 1\n"
        "0 program_change 1 0\n"
        "0 note_on 1 69 127\n"
        "120 note_on 1 72 103\n"
        "240 note_off 1 69 0\n"
        "240 note_off 1 72 0\n"
        "240 program_change 1 5\n"
        "240 note_on 1 64 29\n"
        "24240 note_off 1 64 0\n"
        "24240 end_of_track\n"
        "track 2\n"
        "0 program_change 2 0\n"
        "0 note_on 2 24 13\n"
        "0 note_off 2 24 0\n"
        "0 end_of_track\n"
        "track 3\n"
        "10 program_change 3 3\n"
        "10 note_on 4 54 127\n"
        "16 note_off 4 54 0\n"
        "16 end_of_track\n";
    // Tracks 4 to 9 hold no notes but still appear, each with its end of track alone.
    for (int t = 4; t <= 9; ++t)
        expected += "track " + std::to_string(t) + "\n0 end_of_track\n";
    // Track 10's note from 44100 to 66150 samples spans ticks 480 to 720 and plays on channel 11.
    expected +=
        "track 10\n"
        "480 program_change 11 127\n"
        "480 note_on 11 107 127\n"
        "720 note_off 11 107 0\n"
        "720 end_of_track\n";
    EXPECT_EQ(dump, expected);
}

TEST_F(NotesMidiIndependentReader, FourByteDeltasAtTheFastestTempoReadBack)
{
    hfnmap nmap;
    nmap.notes.append(note(0, 100000000, 45, 0, 0, 1));
    AlgorithmData settings;
    settings.params[apMidiTempo].set(250);
    hmid mid;
    to_mid(nmap, mid, settings);
    // At tempo 250, 100000000 samples are 100000000 / 44.1 = 2267573 ticks, which need the
    // four-byte delta 0x81 0x8A 0xB3 0x35.
    EXPECT_EQ(track_events(mid, 1),
              (bytes{0x00, 0xC0, 0x00, 0x00, 0x90, 0x45, 0x7F, 0x81, 0x8A, 0xB3, 0x35, 0x80, 0x45, 0x00}));
    const std::string dump = read_back(mid, "long.mid");
    if (dump == "unavailable")
        GTEST_SKIP() << "python3 with mido is not installed";
    EXPECT_NE(dump.find("2267573 note_off 1 69 0\n2267573 end_of_track\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("0 set_tempo 240000\n"), std::string::npos) << dump;
}

TEST_F(NotesMidiIndependentReader, NotesDeterminedFromASyntheticNoteMapReadBack)
{
    // Eighteen peaks sounding together over a held chord, then a re-attack:
    // the Peak method gives voices 1..18 on tracks 1..10.
    hfnmap nmap;
    nmap.step = 441;
    nmap.alloc_frames(40, true);
    for (int32_t i = 0; i < 40; ++i)
        for (int16_t& l : nmap.frame(i).level)
            l = -6000;
    for (int j = 0; j < 18; ++j)
        for (int32_t i = 2; i <= 20; ++i)
            nmap.frame(i).level[4 * j + 1] = static_cast<int16_t>(-60 * j);
    for (int32_t i = 25; i <= 39; ++i)
        nmap.frame(i).level[45] = i < 30 ? -200 : 0;
    AlgorithmData settings;
    settings.params[apPeakPolyphony].set(18);
    settings.params[apMusicPatch].set(24);
    notes_determine(nmap, settings);
    hmid mid;
    to_mid(nmap, mid, settings);
    // Voice v lands on track v / 2 + 1, so 18 voices need ten tracks.
    EXPECT_EQ(mid.note_tracks, 10);
    const std::string dump = read_back(mid, "determined.mid");
    if (dump == "unavailable")
        GTEST_SKIP() << "python3 with mido is not installed";
    EXPECT_NE(dump.find("type 1 ticks 120 tracks 11\n"), std::string::npos) << dump;
    // Ten tracks are in use, yet channel 10 must never carry a note on.
    EXPECT_EQ(dump.find(" note_on 10 "), std::string::npos) << dump;
    // Voice 18 alone on track 10, which plays on channel 11.
    const size_t track10 = dump.find("track 10\n");
    ASSERT_NE(track10, std::string::npos) << dump;
    EXPECT_EQ(dump.substr(track10),
              "track 10\n"
              "9 program_change 11 24\n"
              "9 note_on 11 93 89\n"     // level -1020
              "96 note_off 11 93 0\n"    // frames 2..20: 18 frames of 441 samples
              "96 end_of_track\n");
}

}  // namespace
