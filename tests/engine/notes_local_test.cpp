/*
 * Tests the Local note-determination method through notes_determine, along with notes_min_duration
 * and the refusal of unknown method numbers. Maps come from the shared fixture: make_map builds a
 * map of frames of step samples (441, as the comments count), hold sets one band's level over an
 * inclusive frame range, and records lists the map's records for expect_notes to compare field by
 * field. The cases pin down run detection, the minimal duration, the 1600 candidate window,
 * polyphony, ranking into tracks among notes that end together, the velocity floor, normalisation
 * and the final sort by start.
 */
#include "engine/notes_local.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/notes_determine.h"
#include "engine/notes_duration.h"
#include "note_map_fixture.h"
#include "support/thrown_text.h"

namespace {

using namespace notes_test;

// Start and length are in samples, multiples of step for these maps; pitch is the band and track
// the rank the note is expected to get.
struct expected_note {
    int32_t start;
    int32_t length;
    int pitch;
    int32_t level;
    int track;
};

void expect_notes(hfnmap& nmap, const std::vector<expected_note>& expected, uint8_t patch = 0)
{
    const std::vector<hfnote> all = records(nmap);
    // Asserting the count first stops the test before lists of different sizes are indexed.
    ASSERT_EQ(all.size(), expected.size());
    for (size_t i = 0; i < all.size(); ++i) {
        const hfnote& n = all[i];
        const expected_note& e = expected[i];
        // Each Local note must carry the given patch, its own channel and voice 0; only start,
        // length, pitch, level and track vary per note.
        EXPECT_EQ(n.kind, hfnote::note) << i;
        EXPECT_EQ(n.start, e.start) << i;
        EXPECT_EQ(n.length, e.length) << i;
        EXPECT_EQ(n.pitch, e.pitch) << i;
        EXPECT_EQ(n.level, e.level) << i;
        EXPECT_EQ(n.track, e.track) << i;
        EXPECT_EQ(n.patch, patch) << i;
        EXPECT_EQ(n.channel, hfnote::own_channel) << i;
        EXPECT_EQ(n.voice, 0) << i;
    }
}

// Settings selecting the Local method; other tests layer further parameters on top by passing it
// as the base to settings_with.
const AlgorithmData local = settings_with(apNoteMethod, nmLocal);

TEST(NotesLocal, MinimalDuration)
{
    // Default settings give 882 samples, two frames of 441; the parameter scales the result, 7
    // giving 154 and 2000 giving 44100.
    EXPECT_EQ(notes_min_duration(AlgorithmData()), 882);
    EXPECT_EQ(notes_min_duration(settings_with(apMinNoteDuration, 7)), 154);
    EXPECT_EQ(notes_min_duration(settings_with(apMinNoteDuration, 2000)), 44100);
}

TEST(NotesLocal, RunOfFramesBecomesOneNote)
{
    // Band 40 is chosen in frames 3..9 and not in frame 10.
    hfnmap nmap;
    make_map(nmap, 12);
    hold(nmap, 40, 3, 9, 0);
    // Band 70's run is two frames, 882 samples, not longer than the minimal duration, so it yields
    // no note.
    hold(nmap, 70, 10, 11, -3000);
    notes_determine(nmap, local);
    expect_notes(nmap, {{3 * step, 7 * step, 40, 0, 1}});
}

TEST(NotesLocal, NoteTakesTheLoudestLevelOfItsRun)
{
    hfnmap nmap;
    make_map(nmap, 8);
    hold(nmap, 40, 1, 2, -500);
    hold(nmap, 40, 3, 3, 0);
    // The run of frames 1..5 takes its level from frame 3, the loudest at 0.
    hold(nmap, 40, 4, 5, -300);
    notes_determine(nmap, local);
    expect_notes(nmap, {{1 * step, 5 * step, 40, 0, 1}});
}

TEST(NotesLocal, NotesHeldToTheEndOfTheBlockAreKept)
{
    hfnmap nmap;
    make_map(nmap, 10);
    hold(nmap, 40, 5, 9, 0);
    hold(nmap, 52, 7, 9, -100);
    notes_determine(nmap, local);
    // Both end with the block (10 frames); ranked by level among the notes
    // that end there.
    expect_notes(nmap, {{5 * step, 5 * step, 40, 0, 1}, {7 * step, 3 * step, 52, -100, 2}});
}

TEST(NotesLocal, SingleFrameMap)
{
    // Too short at 441 samples a frame; a note at 1000 samples a frame.
    hfnmap short_frame;
    make_map(short_frame, 1);
    hold(short_frame, 40, 0, 0, 0);
    notes_determine(short_frame, local);
    EXPECT_TRUE(records(short_frame).empty());

    hfnmap long_frame;
    // The third argument sets the samples per frame; one frame of 1000 samples exceeds the
    // 882-sample minimum.
    make_map(long_frame, 1, 1000);
    hold(long_frame, 40, 0, 0, 0);
    notes_determine(long_frame, local);
    expect_notes(long_frame, {{0, 1000, 40, 0, 1}});
}

TEST(NotesLocal, RunOfExactlyTheMinimalDurationIsDropped)
{
    hfnmap nmap;
    make_map(nmap, 12);
    hold(nmap, 40, 1, 2, 0);   // 882 samples: dropped
    hold(nmap, 50, 5, 7, 0);   // 1323 samples: written
    notes_determine(nmap, local);
    expect_notes(nmap, {{5 * step, 3 * step, 50, 0, 1}});
}

TEST(NotesLocal, CandidatesLieStrictlyWithinTheRangeOfThePeak)
{
    hfnmap nmap;
    make_map(nmap, 10);
    hold(nmap, 40, 0, 4, 0);
    hold(nmap, 50, 0, 4, -1600);  // equal to the peak minus 1600: not a candidate
    hold(nmap, 60, 0, 4, -1599);
    notes_determine(nmap, local);
    // Band 60 is a second note ending at the same frame, so it ranks second and goes on track 2.
    expect_notes(nmap, {{0, 5 * step, 40, 0, 1}, {0, 5 * step, 60, -1599, 2}});
}

TEST(NotesLocal, PolyphonyOneFollowsTheLoudestBandLowestOnTies)
{
    hfnmap nmap;
    make_map(nmap, 12);
    hold(nmap, 30, 0, 5, -10);
    hold(nmap, 20, 0, 5, -10);   // ties band 30: the lower band wins
    hold(nmap, 60, 6, 11, 0);
    hold(nmap, 61, 6, 11, -5);
    // With one band per frame, frames 6..11 follow band 60 over band 61; the two runs end at
    // different frames, so each ranks first on track 1.
    notes_determine(nmap, settings_with(apLocalPolyphony, 1, local));
    expect_notes(nmap, {{0, 6 * step, 20, -10, 1}, {6 * step, 6 * step, 60, 0, 1}});
}

TEST(NotesLocal, PolyphonyLimitsTheChosenBands)
{
    hfnmap nmap;
    make_map(nmap, 6);
    for (int b = 0; b < 12; ++b)
        hold(nmap, 10 + b, 0, 5, static_cast<int16_t>(-100 * b));
    // All twelve bands lie within 1600 of the peak, yet polyphony 3 keeps only the three loudest,
    // tracked 1 to 3 by level.
    notes_determine(nmap, settings_with(apLocalPolyphony, 3, local));
    expect_notes(nmap, {{0, 6 * step, 10, 0, 1}, {0, 6 * step, 11, -100, 2}, {0, 6 * step, 12, -200, 3}});
}

TEST(NotesLocal, TracksAreRanksAmongTheNotesEndingTogether)
{
    // Bands 10, 20 and 30 end together at frame 5 with levels -100, -50 and
    // -3000: tracks 2 and 1, and the third is too quiet (it would be 3).
    // They are written in rank order, which the sort by start keeps.
    hfnmap nmap;
    make_map(nmap, 12);
    hold(nmap, 10, 0, 1, -100);
    hold(nmap, 20, 0, 1, -50);
    hold(nmap, 10, 2, 4, -2000);
    hold(nmap, 20, 2, 4, -2000);
    hold(nmap, 30, 2, 4, -3000);
    // Band 80 ends alone, with the block, and so ranks first on track 1.
    hold(nmap, 80, 8, 11, 0);
    notes_determine(nmap, local);
    expect_notes(nmap, {{0, 5 * step, 20, -50, 1}, {0, 5 * step, 10, -100, 2}, {8 * step, 4 * step, 80, 0, 1}});
}

TEST(NotesLocal, QuietNotesAreDroppedButKeepTheirRank)
{
    hfnmap nmap;
    make_map(nmap, 10);
    hold(nmap, 30, 0, 4, -2000);
    hold(nmap, 40, 0, 4, -2426);  // velocity byte 15: dropped
    // -2430 is below the floor too; by level the ranks run 30, 60, 40, 50, so band 60 takes track
    // 2.
    hold(nmap, 50, 0, 4, -2430);
    hold(nmap, 60, 0, 4, -2425);  // velocity byte 16: kept
    hold(nmap, 80, 7, 9, 0);
    notes_determine(nmap, local);
    expect_notes(nmap, {{0, 5 * step, 30, -2000, 1}, {0, 5 * step, 60, -2425, 2}, {7 * step, 3 * step, 80, 0, 1}});
}

TEST(NotesLocal, NotesCarryThePatchAndAreSortedByStart)
{
    hfnmap nmap;
    make_map(nmap, 14);
    hold(nmap, 30, 4, 12, 0);   // ends last, starts last
    hold(nmap, 40, 0, 5, -20);  // ends first, starts first
    // The apMusicPatch value 42 must reach every note's patch field.
    notes_determine(nmap, settings_with(apMusicPatch, 42, local));
    expect_notes(nmap, {{0, 6 * step, 40, -20, 1}, {4 * step, 9 * step, 30, 0, 1}}, 42);
}

TEST(NotesLocal, DeterminationNormalisesTheLevelsFirst)
{
    hfnmap nmap;
    make_map(nmap, 6);
    hold(nmap, 40, 0, 5, 3000);
    hold(nmap, 41, 0, 5, 2000);
    notes_determine(nmap, local);
    // The loudest level 3000 becomes 0 and 2000 becomes -1000, so the map's highest level is 0
    // afterwards.
    EXPECT_EQ(nmap.block.highest_level, 0);
    expect_notes(nmap, {{0, 6 * step, 40, 0, 1}, {0, 6 * step, 41, -1000, 2}});
}

TEST(NotesLocal, EmptyMapGivesNoNotes)
{
    hfnmap nmap;
    // No make_map call, so the map has no frames at all.
    notes_determine(nmap, local);
    EXPECT_TRUE(records(nmap).empty());
}

TEST(NotesDetermine, UnknownMethodIsRefused)
{
    for (int32_t method : {0, 3, -1}) {
        hfnmap nmap;
        make_map(nmap, 3);
        AlgorithmData settings;
        settings.params[apNoteMethod].value = method;
        // thrown_text returns the text thrown by the call; each of the three method numbers must
        // raise this same text.
        EXPECT_EQ(testsig::thrown_text([&] { notes_determine(nmap, settings); }), "Unknown Note Determination method set");
    }
}

}  // namespace
