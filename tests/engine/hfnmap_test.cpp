// The note map: note list, marks, measures and normalisation, and the NMP
// file byte for byte, with hostile files that must be refused.
#include "engine/hfnmap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "document_bytes.h"
#include "support/temp_dir.h"

namespace {

using namespace doctest_bytes;
using testsig::TempDir;

// This header is 42 bytes, one more than the GS header. The version therefore fills bytes 42 to
// 45, the frame count sits at 46, the step at 50, the 64-byte block runs to 117, the note count is
// at 118 and notes start at 122.
const std::string nmp_header = "Kestrelvandomires System NMP file version ";

hfnote note_of(int32_t start, int32_t length, uint8_t pitch, int32_t level, uint8_t track = 1) {
    hfnote n;
    // Uses patch 0 and the own-channel value; the pitch, level and track come from the caller.
    n.set_note(start, length, pitch, level, 0, track, hfnote::own_channel);
    return n;
}

// A map of n frames at step 440 with levels that name their place.
void fill_map(hfnmap& map, int32_t n) {
    map.step = 440;
    map.alloc_frames(n, true);
    for (int32_t i = 0; i < n; ++i)
        for (int b = 0; b < semitone_bands; ++b) map.frame(i).level[b] = static_cast<int16_t>(-i * 10 - b);
}

TEST(HfnoteTest, SettersLeaveTheFieldsTheyDoNotName) {
    hfnote n;
    n.voice = 7;
    // voice is set beforehand and must survive both setters, since neither takes it as an
    // argument.
    n.set_note(880, 440, 45, -100, 3, 2, 9);
    EXPECT_EQ(hfnote::note, n.kind);
    EXPECT_EQ(880, n.start);
    EXPECT_EQ(440, n.length);
    EXPECT_EQ(45, n.pitch);
    EXPECT_EQ(-100, n.level);
    EXPECT_EQ(3, n.patch);
    EXPECT_EQ(2, n.track);
    EXPECT_EQ(9, n.channel);
    EXPECT_EQ(7, n.voice);
    // Turning the record into a marker changes its kind and level but keeps the earlier patch,
    // track, channel and voice.
    n.set_marker(5, 2, 40, -33);
    EXPECT_EQ(hfnote::marker, n.kind);
    EXPECT_EQ(-33, n.level);
    EXPECT_EQ(3, n.patch);
    EXPECT_EQ(2, n.track);
    EXPECT_EQ(9, n.channel);
    EXPECT_EQ(7, n.voice);
}

TEST(HfnotesTest, CurrentAndNextWalkTheList) {
    hfnmap map;
    EXPECT_EQ(nullptr, map.current());
    map.add_note(note_of(1, 0, 1, 0));
    map.add_note(note_of(2, 0, 2, 0));
    map.notes.set_pos(0);
    EXPECT_EQ(1, map.current()->start);
    // next returns the note at the position and then steps past it, so its first call repeats what
    // current gave. Past the end both return null.
    EXPECT_EQ(1, map.next()->start);
    EXPECT_EQ(2, map.next()->start);
    EXPECT_EQ(nullptr, map.current());
    EXPECT_EQ(nullptr, map.next());
}

TEST(HfnotesTest, SortIsStableByStart) {
    hfnmap map;
    int32_t order = 0;
    for (int32_t start : {5, 3, 5, 1}) {
        hfnote n = note_of(start, 0, 0, 0);
        // voice records the insertion order, so the result shows that the two notes at 5 keep
        // their order, 0 before 2.
        n.voice = order++;
        map.add_note(n);
    }
    map.sort();
    ASSERT_EQ(4, map.notes.count());
    const int32_t starts[] = {1, 3, 5, 5};
    const int32_t voices[] = {3, 1, 0, 2};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(starts[i], map.notes[i].start);
        EXPECT_EQ(voices[i], map.notes[i].voice);
    }
}

TEST(HnmapTest, FindPeakTakesTheFirstHighestBand) {
    hnmap frame;
    frame.level[10] = 5;
    frame.level[20] = 5;
    // Ties go to the lower band, and the result is also stored in peak.
    EXPECT_EQ(10, frame.find_peak());
    EXPECT_EQ(10, frame.peak);
    hnmap silent;
    for (auto& l : silent.level) l = -300;
    // With every band equal, the first band, 0, wins.
    EXPECT_EQ(0, silent.find_peak());
}

TEST(HfnmapTest, FromGsCopiesFramesStepCountAndPitchMethodOnly) {
    hfguess gs;
    gs.step = 440;
    gs.alloc_frames(3, true);
    gs.frame(1).level[7] = -55;
    gs.block.pitch_method = 2;
    gs.block.highest_level = 99;

    hfnmap map;
    map.block.highest_energy = 3.0f;
    map.add_note(note_of(0, 0, 0, 0));
    // Copies the frames, step, count and pitch method. Afterwards highest_level reads 0 rather
    // than the source's 99, and highest_energy and the existing note are unchanged.
    map.from_gs(gs);
    EXPECT_EQ(3, map.count);
    EXPECT_EQ(440, map.step);
    ASSERT_TRUE(map.frames);
    EXPECT_EQ(3, map.frames->count());
    EXPECT_EQ(-55, map.frame(1).level[7]);
    EXPECT_EQ(880, map.frame(2).start);
    EXPECT_EQ(440, map.frame(2).length);
    EXPECT_EQ(2, map.block.pitch_method);
    EXPECT_EQ(0, map.block.highest_level);
    EXPECT_EQ(3.0f, map.block.highest_energy);
    EXPECT_EQ(1, map.notes.count());

    hfguess bare;
    bare.count = 0;
    map.from_gs(bare);
    // A source with no frames leaves the map with no frame buffer at all.
    EXPECT_FALSE(map.frames);
}

TEST(HfnmapTest, AddNoteMarksItsFramesWithItsVelocity) {
    struct Case {
        int32_t level;
        int16_t mark;
    };
    // The mark is 256 plus a velocity taken from the level: 120 at level 0, 90 at −693, and 0 at
    // −2772 and below, as −2773 shows.
    for (const Case& c : {Case{0, 376}, Case{-2773, 256}, Case{-2772, 256 + 0}, Case{-693, 256 + 90}}) {
        SCOPED_TRACE(c.level);
        hfnmap map;
        fill_map(map, 6);
        map.add_note(note_of(880, 440, 12, c.level));
        // A note from 880 lasting 440 at step 440 covers frames 2 and 3, because the frame
        // starting at its end, 1320, is marked as well.
        for (int32_t f = 0; f < 6; ++f) EXPECT_EQ(f == 2 || f == 3 ? c.mark : 0, map.frame(f).mark[12]);
        ASSERT_EQ(1, map.notes.count());
        EXPECT_EQ(880, map.notes[0].start);
    }
}

TEST(HfnmapTest, NoteAndMarkerFramesOutsideTheMapAreSkipped) {
    hfnmap map;
    fill_map(map, 4);
    map.add_note(note_of(-880, 1320, 3, 0));  // frames -2 .. 1
    map.add_note(note_of(1320, 4400, 4, 0));  // frames 3 .. 13
    // Markers take a first and last frame. Frames inside the map get 512 at a marker's first frame
    // and 381 at later ones, and a marker entirely past the end marks nothing.
    map.add_marker(-2, 1, 5, 0);
    map.add_marker(3, 9, 6, 0);
    map.add_marker(10, 12, 7, 0);
    for (int32_t f = 0; f < 4; ++f) {
        EXPECT_EQ(f <= 1 ? 376 : 0, map.frame(f).mark[3]);
        EXPECT_EQ(f == 3 ? 376 : 0, map.frame(f).mark[4]);
        EXPECT_EQ(f <= 1 ? 381 : 0, map.frame(f).mark[5]);
        EXPECT_EQ(f == 3 ? 512 : 0, map.frame(f).mark[6]);
        EXPECT_EQ(0, map.frame(f).mark[7]);
    }
    // Every note and marker is recorded, even when none of its frames lie in the map.
    EXPECT_EQ(5, map.notes.count());
}

TEST(HfnmapTest, AddMarkerMarksAndRecordsInFrames) {
    hfnmap map;
    fill_map(map, 10);
    map.add_marker(5, 7, 40, -77);
    // A marker's first frame gets 512, and each later frame up to and including the last gets 381.
    EXPECT_EQ(512, map.frame(5).mark[40]);
    EXPECT_EQ(381, map.frame(6).mark[40]);
    EXPECT_EQ(381, map.frame(7).mark[40]);
    EXPECT_EQ(0, map.frame(8).mark[40]);
    EXPECT_EQ(0, map.frame(4).mark[40]);
    ASSERT_EQ(1, map.notes.count());
    const hfnote& m = map.notes[0];
    EXPECT_EQ(hfnote::marker, m.kind);
    EXPECT_EQ(5, m.start);
    // The length is the last frame minus the first, 7 − 5.
    EXPECT_EQ(2, m.length);
    EXPECT_EQ(40, m.pitch);
    EXPECT_EQ(-77, m.level);
    // A marker added this way has zero patch, track, channel and voice.
    EXPECT_EQ(0, m.patch);
    EXPECT_EQ(0, m.track);
    EXPECT_EQ(0, m.channel);
    EXPECT_EQ(0, m.voice);
}

TEST(HfnmapTest, MeasureOfSilentLevelsGivesTheSilentEnergyAndNoRise) {
    hfnmap map;
    map.step = 440;
    map.alloc_frames(3, true);
    map.measure();
    // The sum of 84 ones is exact in float; its logarithm is taken in double
    // precision and only the product is rounded to float: 2215.355...
    const auto silent_energy = static_cast<float>(std::log(84.0) * 0.5 * 1000);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(silent_energy, map.frame(i).energy);
        // The first frame has no predecessor, so its delta is 0; with equal energies no frame
        // rises.
        EXPECT_EQ(0.0f, map.frame(i).delta);
        EXPECT_EQ(0, map.frame(i).peak);
    }
    EXPECT_EQ(0, map.block.highest_level);
    EXPECT_EQ(map.frame(0).energy, map.block.highest_energy);
    // highest_energy_rise is the largest delta, which is 0 when nothing rises.
    EXPECT_EQ(0.0f, map.block.highest_energy_rise);
}

TEST(HfnmapTest, MeasureFollowsRisesAndPeaks) {
    hfnmap map;
    map.step = 440;
    map.alloc_frames(3, true);
    for (int32_t i = 0; i < 3; ++i)
        for (auto& l : map.frame(i).level) l = -6000;
    map.frame(1).level[30] = 0;
    map.frame(2).level[31] = -500;
    map.measure();
    EXPECT_EQ(0, map.frame(0).peak);
    // Every other band sits at −6000, so the single raised band decides the peak; frame 0, with
    // all bands equal, falls back to band 0.
    EXPECT_EQ(30, map.frame(1).peak);
    EXPECT_EQ(31, map.frame(2).peak);
    EXPECT_EQ(0, map.block.highest_level);
    // One band at 0 over 83 at -6000: 500 x ln(1 + 83 e^-12), near 0.
    EXPECT_NEAR(500.0 * std::log(1.0 + 83.0 * std::exp(-12.0)), map.frame(1).energy, 0.01);
    // delta is this frame's energy minus the previous frame's, and the largest delta becomes
    // highest_energy_rise.
    EXPECT_EQ(map.frame(1).energy - map.frame(0).energy, map.frame(1).delta);
    EXPECT_EQ(map.frame(1).delta, map.block.highest_energy_rise);
    // Frame 2's best band is 500 below frame 1's, so its energy falls.
    EXPECT_LT(map.frame(2).delta, 0.0f);
}

TEST(HfnmapTest, NormalizeSubtractsTheHighestLevelWithoutWrapping) {
    hfnmap map;
    map.step = 440;
    map.alloc_frames(2, true);
    map.frame(0).level[0] = 10000;
    map.frame(0).level[1] = -30000;  // 40000 below the highest: would wrap in 16 bits
    map.frame(1).level[2] = 9000;
    map.frame(1).level[3] = 5000;
    // The highest level, 10000, is subtracted from every band and results below −6000 are clamped
    // there. The arithmetic is wide enough that −40000 does not wrap, and bands at 0 also end at
    // −6000.
    map.normalize();
    EXPECT_EQ(0, map.frame(0).level[0]);
    EXPECT_EQ(-6000, map.frame(0).level[1]);
    EXPECT_EQ(-6000, map.frame(0).level[2]);  // 0 - 10000
    // 9000 − 10000 = −1000 and 5000 − 10000 = −5000 stay in range, so they are not clamped.
    EXPECT_EQ(-1000, map.frame(1).level[2]);
    EXPECT_EQ(-5000, map.frame(1).level[3]);
    EXPECT_EQ(0, map.block.highest_level);
    for (int32_t i = 0; i < 2; ++i)
        for (int16_t l : map.frame(i).level) {
            EXPECT_LE(l, 0);
            EXPECT_GE(l, -6000);
        }
}

TEST(HfnmapTest, NormalizeMovesEnergyByTheHighestLevel) {
    hfnmap map;
    map.step = 440;
    map.alloc_frames(1, true);
    for (auto& l : map.frame(0).level) l = 500;
    map.measure();
    const float measured = map.frame(0).energy;
    map.normalize();
    // Each frame's energy drops by the subtracted 500, while the block's highest_energy keeps the
    // value measure gave.
    EXPECT_EQ(measured - 500.0f, map.frame(0).energy);
    EXPECT_EQ(measured, map.block.highest_energy);
}

// An NMP image built field by field.
Bytes nmp_image(const hfnmap& map) {
    Bytes out;
    put_text(out, nmp_header);
    put_text(out, "2.61");
    put_i32(out, map.count);
    put_i32(out, map.step);
    const AnalysisBlock& b = map.block;
    put_block(out, b.highest_level, b.pitch_method, b.highest_energy, b.highest_energy_rise, b.reserved);
    put_i32(out, map.notes.count());
    for (int32_t i = 0; i < map.notes.count(); ++i) {
        const hfnote& n = map.notes[i];
        // Padding bytes are written exactly as the record holds them, so each note is its 28 bytes
        // in memory order: pitch at 12, level at 16, patch, track and channel at 20 to 22.
        out.push_back(n.kind);
        out.insert(out.end(), n.padding1, n.padding1 + 3);
        put_i32(out, n.start);
        put_i32(out, n.length);
        out.push_back(n.pitch);
        out.insert(out.end(), n.padding2, n.padding2 + 3);
        put_i32(out, n.level);
        out.push_back(n.patch);
        out.push_back(n.track);
        out.push_back(n.channel);
        out.push_back(n.padding3);
        put_i32(out, n.voice);
    }
    // Each frame record takes 28 bytes of numbers plus 84 levels and 84 marks of two bytes each,
    // 364 bytes in all.
    for (int32_t i = 0; i < map.count; ++i) {
        const hnmap& f = map.frame(i);
        put_i32(out, f.start);
        put_i32(out, f.length);
        put_i32(out, f.peak);
        put_f32(out, f.energy);
        put_f32(out, f.delta);
        put_i32(out, f.reserved[0]);
        put_i32(out, f.reserved[1]);
        for (int16_t l : f.level) put_i16(out, l);
        for (int16_t m : f.mark) put_i16(out, m);
    }
    return out;
}

// Three notes over two measured frames.
void small_map(hfnmap& map) {
    fill_map(map, 2);
    map.block.pitch_method = 1;
    // Measuring before the notes are added fills energy, delta and peak for both frames; the marks
    // from the two notes and the marker come afterwards.
    map.measure();
    map.add_note(note_of(0, 440, 45, -100, 1));
    map.add_note(note_of(440, 440, 47, -2000, 2));
    map.add_marker(0, 1, 50, -300);
}

TEST(HfnmapTest, EmptyMapWritesTheGoldenBytes) {
    TempDir dir;
    hfnmap map;
    map.step = 440;
    ASSERT_EQ(0, map.save(dir.file("empty.nmp").c_str()));
    const Bytes bytes = testsig::read_bytes(dir.file("empty.nmp"));
    // The 118 bytes up to the note count plus the count itself, with no notes and no frames.
    EXPECT_EQ(122u, bytes.size());
    EXPECT_EQ(nmp_image(map), bytes);
    hfnmap back;
    ASSERT_EQ(0, back.load(dir.file("empty.nmp").c_str()));
    EXPECT_EQ(0, back.count);
    EXPECT_EQ(0, back.notes.count());
}

TEST(HfnmapTest, SmallMapWritesTheGoldenBytes) {
    TempDir dir;
    hfnmap map;
    small_map(map);
    ASSERT_EQ(0, map.save(dir.file("small.nmp").c_str()));
    const Bytes bytes = testsig::read_bytes(dir.file("small.nmp"));
    // 122 + 3 × 28 + 2 × 364 = 934.
    EXPECT_EQ(934u, bytes.size());
    EXPECT_EQ(nmp_image(map), bytes);
}

TEST(HfnmapTest, SaveAndLoadKeepEveryFieldAndPaddingByte) {
    TempDir dir;
    for (int32_t n : {1, 50, 51, 130}) {
        SCOPED_TRACE(n);
        hfnmap map;
        small_map(map);
        // Refilling gives n fresh frames while keeping the three notes from small_map.
        fill_map(map, n);
        map.measure();
        map.frame(n - 1).reserved[1] = 77;
        map.frame(0).mark[83] = 512;
        map.notes[1].padding1[2] = 0xEE;  // a record as held, padding included
        map.notes[2].padding3 = 0x11;
        map.notes[0].voice = -4;
        map.block.reserved[0] = 5;
        const std::string file = dir.file("round.nmp");
        ASSERT_EQ(0, map.save(file.c_str()));
        EXPECT_EQ(nmp_image(map), testsig::read_bytes(file));

        hfnmap back;
        ASSERT_EQ(0, back.load(file.c_str()));
        EXPECT_EQ(n, back.count);
        EXPECT_EQ(440, back.step);
        EXPECT_EQ(0, std::memcmp(&map.block, &back.block, sizeof map.block));
        ASSERT_EQ(3, back.notes.count());
        // After loading, the note position rests past the third 28-byte record.
        EXPECT_EQ(3 * 28, back.notes.pos());
        EXPECT_EQ(0, std::memcmp(map.notes.buf(), back.notes.buf(), 3 * 28));
        ASSERT_EQ(n, back.frames->count());
        // Whole frame records are compared, so reserved fields, marks and measured values must all
        // come back bit for bit.
        for (int32_t i = 0; i < n; ++i) EXPECT_EQ(0, std::memcmp(&map.frame(i), &back.frame(i), sizeof(hnmap)));
    }
}

TEST(HfnmapTest, OtherVersionsAreRefused) {
    TempDir dir;
    hfnmap map;
    map.step = 440;
    ASSERT_EQ(0, map.save(dir.file("v.nmp").c_str()));
    Bytes image = testsig::read_bytes(dir.file("v.nmp"));
    // Byte 45 is the last version character, so "2.60" gives code 2, while a missing file gives 1.
    image[45] = '0';  // "2.60"
    testsig::write_bytes(dir.file("v260.nmp"), image);
    EXPECT_EQ(2, map.load(dir.file("v260.nmp").c_str()));
    EXPECT_EQ(1, map.load(dir.file("absent.nmp").c_str()));
}

TEST(HfnmapTest, SavingToAFullDeviceOrNowhereFails) {
    TempDir dir;
    hfnmap map;
    small_map(map);
    // /dev/full accepts the open but fails every write, so a nonzero result shows the write error
    // is reported.
    EXPECT_NE(0, map.save("/dev/full"));
    EXPECT_EQ(1, map.save(dir.file("no/such/dir.nmp").c_str()));
}

struct Hostile {
    std::string name;
    Bytes image;
};

std::vector<Hostile> hostile_nmp_files() {
    hfnmap source;
    small_map(source);
    const Bytes good = nmp_image(source);
    std::vector<Hostile> files;
    auto with_word = [&](const char* name, size_t at, int32_t v) {
        Bytes b = good;
        set_i32(b, at, v);
        files.push_back({name, b});
    };
    with_word("negative frame count", 46, -1);
    with_word("huge frame count", 46, INT32_MAX);
    // Three frames are claimed where the file holds two.
    with_word("frame count one past the file", 46, 3);
    with_word("step 0", 50, 0);
    with_word("negative step", 50, -1);
    with_word("negative note count", 118, -1);
    with_word("most negative note count", 118, INT32_MIN);
    with_word("huge note count", 118, INT32_MAX);
    // Four notes are claimed where only three records follow.
    with_word("note count past the file", 118, 4);
    // Fields of the first note (kind 0): track, pitch, channel, patch.
    struct Field {
        const char* name;
        size_t offset;
        uint8_t value;
    };
    // Each value lies just outside an accepted range: tracks 1 to 17, pitches below 84, channels 1
    // to 16 and patches up to 127. The final test shows the edge values inside these ranges load.
    for (const Field& f : {Field{"track 0", 21, 0}, Field{"track 18", 21, 18}, Field{"pitch 84", 12, 84},
                           Field{"pitch 255", 12, 255}, Field{"channel 0", 22, 0},
                           Field{"channel 17", 22, 17}, Field{"channel 254", 22, 254},
                           Field{"patch 128", 20, 128}}) {
        Bytes b = good;
        // The first note record starts at byte 122, right after the note count.
        b[122 + f.offset] = f.value;
        files.push_back({f.name, b});
    }
    for (size_t cut = 0; cut < good.size(); ++cut)
        files.push_back({"truncated at " + std::to_string(cut), Bytes(good.begin(), good.begin() + static_cast<long>(cut))});
    return files;
}

TEST(HfnmapTest, HostileFilesAreRefusedAndLeaveTheMapAlone) {
    TempDir dir;
    for (const Hostile& h : hostile_nmp_files()) {
        SCOPED_TRACE(h.name);
        testsig::write_bytes(dir.file("bad.nmp"), h.image);
        hfnmap map;
        fill_map(map, 1);
        // The single frame and the note at start 5 must survive a refused load.
        map.add_note(note_of(5, 0, 1, 0));
        EXPECT_EQ(3, map.load(dir.file("bad.nmp").c_str()));
        EXPECT_EQ(1, map.count);
        EXPECT_EQ(440, map.step);
        EXPECT_EQ(1, map.notes.count());
        EXPECT_EQ(5, map.notes[0].start);
    }
}

TEST(HfnmapTest, NotesMidiGenerationTakesAndMarkersAreAccepted) {
    TempDir dir;
    hfnmap map;
    map.step = 440;
    // Track 17 and pitch 83 are the highest accepted values. The next notes take channel 16 with
    // patch 127, then channel 1.
    map.add_note(note_of(0, 0, 83, 0, 17));
    hfnote edge = note_of(0, 0, 0, 0, 1);
    edge.channel = 16;
    edge.patch = 127;
    map.add_note(edge);
    edge.channel = 1;
    map.add_note(edge);
    hfnote voiced;
    voiced.set_marker(3, 4, 200, 0);  // markers never reach MIDI generation
    voiced.kind = hfnote::voiced_marker;
    voiced.track = 0;
    voiced.channel = 0;
    // A voiced marker with pitch 200 and track and channel 0 would be refused as a note, yet it
    // loads, so the range checks apply to notes only.
    map.add_note(voiced);
    ASSERT_EQ(0, map.save(dir.file("edge.nmp").c_str()));
    hfnmap back;
    EXPECT_EQ(0, back.load(dir.file("edge.nmp").c_str()));
    EXPECT_EQ(4, back.notes.count());
}

}  // namespace
