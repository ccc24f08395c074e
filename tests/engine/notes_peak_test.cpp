#include "engine/notes_peak.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/notes_determine.h"
#include "engine/notes_midi.h"
#include "note_map_fixture.h"
#include "support/thrown_text.h"

namespace {

using namespace notes_test;

// notes_peak on the normalised map, without the finishing step.
void markers_of(hfnmap& nmap, const AlgorithmData& settings = AlgorithmData())
{
    nmap.normalize();
    notes_peak(nmap, settings);
}

void expect_record(const hfnote* r, uint8_t kind, int32_t start, int32_t length, int32_t level, int32_t voice)
{
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->kind, kind);
    EXPECT_EQ(r->start, start);
    EXPECT_EQ(r->length, length);
    EXPECT_EQ(r->level, level);
    EXPECT_EQ(r->voice, voice);
}

TEST(NotesPeak, SustainedToneIsOneMarkerOneVoiceOneNote)
{
    hfnmap nmap;
    make_map(nmap, 20);
    hold(nmap, 40, 2, 15, 0);
    markers_of(nmap);
    std::vector<hfnote> all = records(nmap);
    ASSERT_EQ(all.size(), 1u);
    expect_record(&all[0], hfnote::voiced_marker, 2, 13, 0, 1);
    EXPECT_EQ(nmap.frame(2).mark[40], 512);
    EXPECT_EQ(nmap.frame(3).mark[40], 381);
    EXPECT_EQ(nmap.frame(15).mark[40], 381);
    EXPECT_EQ(nmap.frame(16).mark[40], 0);

    notes_peak_finish(nmap, AlgorithmData());
    all = records(nmap);
    ASSERT_EQ(all.size(), 1u);
    const hfnote& n = all[0];
    EXPECT_EQ(n.kind, hfnote::note);
    EXPECT_EQ(n.start, 2 * step);
    EXPECT_EQ(n.length, 13 * step);
    EXPECT_EQ(n.pitch, 40);
    EXPECT_EQ(n.level, 0);
    EXPECT_EQ(n.patch, 0);
    EXPECT_EQ(n.track, 1);
    EXPECT_EQ(n.channel, hfnote::own_channel);
    EXPECT_EQ(n.voice, 1);
}

TEST(NotesPeak, GrowthStopsAtADropBelowTheLoudestLevel)
{
    hfnmap nmap;
    make_map(nmap, 20);
    hold(nmap, 40, 2, 8, 0);
    hold(nmap, 40, 9, 9, -2499);   // still within 2500 of the loudest
    hold(nmap, 40, 10, 12, -2500); // stops the growth
    markers_of(nmap);
    const std::vector<hfnote> all = records(nmap);
    ASSERT_GE(all.size(), 1u);
    expect_record(&all[0], hfnote::voiced_marker, 2, 7, 0, 1);
}

TEST(NotesPeak, ReattackEndsTheMarkerAtItsQuietestFrame)
{
    hfnmap nmap;
    make_map(nmap, 20);
    hold(nmap, 40, 2, 5, -500);
    hold(nmap, 40, 6, 7, -1800);
    hold(nmap, 40, 8, 14, 0);      // 1800 above the quietest level
    markers_of(nmap);
    const std::vector<hfnote> all = records(nmap);
    // Frames 2..6; frame 7 starts a marker too short to keep; frames 8..14.
    ASSERT_EQ(all.size(), 2u);
    expect_record(&all[0], hfnote::voiced_marker, 2, 4, -500, 1);
    expect_record(&all[1], hfnote::voiced_marker, 8, 6, 0, 1);
    EXPECT_EQ(nmap.frame(7).mark[40], 0);
}

TEST(NotesPeak, RiseOfExactly1200EndsBeforeTheRise)
{
    hfnmap nmap;
    make_map(nmap, 20);
    hold(nmap, 40, 2, 5, -600);
    hold(nmap, 40, 6, 7, -1200);
    hold(nmap, 40, 8, 14, 0);      // exactly 1200 above the quietest level
    markers_of(nmap);
    const std::vector<hfnote> all = records(nmap);
    ASSERT_EQ(all.size(), 2u);
    expect_record(&all[0], hfnote::voiced_marker, 2, 5, -600, 1);
    expect_record(&all[1], hfnote::voiced_marker, 8, 6, 0, 1);
}

TEST(NotesPeak, BackwardGrowthTakesEarlierFramesNearTheLoudestLevel)
{
    // The peak appears at frame 5 (at frames 3..4 band 41 is higher, so
    // band 40 is no candidate there); backward growth takes frames 3..4,
    // which lie within 500 of its loudest level, and stops at frame 2.
    hfnmap nmap;
    make_map(nmap, 20);
    hold(nmap, 39, 2, 2, -550);    // keeps band 40 from being a peak at frame 2
    hold(nmap, 40, 2, 2, -600);
    hold(nmap, 40, 3, 4, -400);
    hold(nmap, 41, 3, 4, -300);
    hold(nmap, 40, 5, 10, 0);
    markers_of(nmap);
    const std::vector<hfnote> all = records(nmap);
    expect_record(only_record_of(all, 40), hfnote::voiced_marker, 3, 7, 0, 1);
}

TEST(NotesPeak, TwoFramesMakeAMarkerAndThreeAVoicedOne)
{
    // Two frames (882 samples, the minimal duration): a marker, but too short
    // for the voice pass. Three frames: voiced.
    hfnmap nmap;
    make_map(nmap, 20);
    hold(nmap, 30, 2, 3, 0);
    hold(nmap, 50, 8, 10, 0);
    hold(nmap, 60, 14, 14, 0);   // one frame: no marker at all
    markers_of(nmap);
    const std::vector<hfnote> all = records(nmap);
    ASSERT_EQ(all.size(), 2u);
    expect_record(&all[0], hfnote::marker, 2, 1, 0, 0);
    expect_record(&all[1], hfnote::voiced_marker, 8, 2, 0, 1);
}

TEST(NotesPeak, EqualMarkersStartingTogetherRankInCreationOrder)
{
    hfnmap nmap;
    make_map(nmap, 20);
    hold(nmap, 30, 2, 10, 0);
    hold(nmap, 50, 2, 10, 0);
    markers_of(nmap);
    const std::vector<hfnote> all = records(nmap);
    expect_record(only_record_of(all, 30), hfnote::voiced_marker, 2, 8, 0, 1);
    expect_record(only_record_of(all, 50), hfnote::voiced_marker, 2, 8, 0, 2);
}

TEST(NotesPeak, CandidatesArePeaksOfTheirNeighbours)
{
    hfnmap nmap;
    make_map(nmap, 20);
    hold(nmap, 40, 2, 10, 0);
    hold(nmap, 41, 2, 10, -100);   // below its neighbour 40: no candidate
    hold(nmap, 60, 2, 10, -200);   // a plateau: both are candidates
    hold(nmap, 61, 2, 10, -200);
    hold(nmap, 0, 2, 10, -300);    // the edge bands have one neighbour
    hold(nmap, 83, 2, 10, -300);
    markers_of(nmap);
    const std::vector<hfnote> all = records(nmap);
    ASSERT_EQ(all.size(), 5u);
    for (int band : {40, 60, 61, 0, 83})
        EXPECT_NE(only_record_of(all, band), nullptr) << band;
}

TEST(NotesPeak, QuietFramesUseTheAbsoluteFloor)
{
    // The loudest level of frames 2..10 is -3000: candidates must exceed
    // -4000, not -4600.
    hfnmap nmap;
    make_map(nmap, 30);
    hold(nmap, 30, 2, 10, -3000);
    hold(nmap, 50, 2, 10, -3999);
    hold(nmap, 70, 2, 10, -4001);
    hold(nmap, 80, 20, 25, 0);
    markers_of(nmap);
    const std::vector<hfnote> all = records(nmap);
    EXPECT_NE(only_record_of(all, 30), nullptr);
    EXPECT_NE(only_record_of(all, 50), nullptr);
    EXPECT_EQ(only_record_of(all, 70), nullptr);
}

TEST(NotesPeak, OnlyTheFirstFifteenCandidatesAreSorted)
{
    // Twenty peaks in one frame, louder in lower bands: the first fifteen are
    // created quietest first, the last five in band order after them.
    hfnmap nmap;
    make_map(nmap, 10);
    for (int j = 0; j < 20; ++j)
        hold(nmap, 4 * j, 2, 6, static_cast<int16_t>(-50 * j));
    markers_of(nmap);
    std::vector<int> order;
    for (const hfnote& n : records(nmap))
        order.push_back(n.pitch);
    std::vector<int> expected;
    for (int j = 14; j >= 0; --j)
        expected.push_back(4 * j);
    for (int j = 15; j < 20; ++j)
        expected.push_back(4 * j);
    EXPECT_EQ(order, expected);
}

// Markers A (frames 0-10, level -100), B (2-5, -50) and C (6-12, -200), and
// a loud D (20-25, 0) after all of them.
void voice_example(hfnmap& nmap)
{
    make_map(nmap, 30);
    hold(nmap, 20, 0, 10, -100);
    hold(nmap, 40, 2, 5, -50);
    hold(nmap, 60, 6, 12, -200);
    hold(nmap, 80, 20, 25, 0);
}

TEST(NotesPeak, VoicesAreWorstRanksWhileSounding)
{
    hfnmap nmap;
    voice_example(nmap);
    markers_of(nmap);
    const std::vector<hfnote> all = records(nmap);
    ASSERT_EQ(all.size(), 4u);
    expect_record(&all[0], hfnote::voiced_marker, 0, 10, -100, 2);  // A
    expect_record(&all[1], hfnote::voiced_marker, 2, 3, -50, 1);    // B
    expect_record(&all[2], hfnote::voiced_marker, 6, 6, -200, 2);   // C
    expect_record(&all[3], hfnote::voiced_marker, 20, 5, 0, 1);     // D
}

TEST(NotesPeak, PolyphonyChoosesTheVoicesThatBecomeNotes)
{
    {
        hfnmap nmap;
        voice_example(nmap);
        notes_determine(nmap, settings_with(apPeakPolyphony, 1));
        const std::vector<hfnote> all = records(nmap);
        ASSERT_EQ(all.size(), 4u);
        // A and C stay voiced markers in frames; B and D are notes in samples.
        const hfnote* b = only_record_of(all, 40);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->kind, hfnote::note);
        EXPECT_EQ(b->start, 2 * step);
        EXPECT_EQ(b->length, 3 * step);
        EXPECT_EQ(b->track, 1);
        expect_record(only_record_of(all, 20), hfnote::voiced_marker, 0, 10, -100, 2);
        expect_record(only_record_of(all, 60), hfnote::voiced_marker, 6, 6, -200, 2);
        EXPECT_EQ(only_record_of(all, 80)->kind, hfnote::note);
        // The final sort orders by the start field, frames and samples mixed.
        for (size_t i = 1; i < all.size(); ++i)
            EXPECT_LE(all[i - 1].start, all[i].start);
    }
    {
        hfnmap nmap;
        voice_example(nmap);
        notes_determine(nmap, settings_with(apPeakPolyphony, 2, settings_with(apMusicPatch, 19)));
        const std::vector<hfnote> all = records(nmap);
        ASSERT_EQ(all.size(), 4u);
        const struct {
            int band;
            int32_t start, length;
            int track;
        } expected[] = {{20, 0, 10 * step, 2}, {40, 2 * step, 3 * step, 1}, {60, 6 * step, 6 * step, 2},
                        {80, 20 * step, 5 * step, 1}};
        for (const auto& e : expected) {
            const hfnote* n = only_record_of(all, e.band);
            ASSERT_NE(n, nullptr) << e.band;
            EXPECT_EQ(n->kind, hfnote::note) << e.band;
            EXPECT_EQ(n->start, e.start) << e.band;
            EXPECT_EQ(n->length, e.length) << e.band;
            EXPECT_EQ(n->track, e.track) << e.band;
            EXPECT_EQ(n->patch, 19) << e.band;
            EXPECT_EQ(n->channel, hfnote::own_channel) << e.band;
        }
    }
}

TEST(NotesPeak, EighteenVoicesUseTenTracksAndKeepOffThePercussionChannel)
{
    // Eighteen peaks sounding together, the loudest in the lowest band.
    hfnmap nmap;
    make_map(nmap, 12);
    for (int j = 0; j < 18; ++j)
        hold(nmap, 4 * j, 2, 8, static_cast<int16_t>(-50 * j));
    notes_determine(nmap, settings_with(apPeakPolyphony, 18));
    const std::vector<hfnote> all = records(nmap);
    ASSERT_EQ(all.size(), 18u);
    for (int j = 0; j < 18; ++j) {
        const hfnote* n = only_record_of(all, 4 * j);
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->kind, hfnote::note);
        EXPECT_EQ(n->voice, j + 1);
        EXPECT_EQ(n->track, (j + 1) / 2 + 1);
    }

    hmidev events;
    notes_to_events(nmap, events);
    EXPECT_EQ(events.highest, 10);
    hmid mid;
    events_to_mid(events, mid, AlgorithmData());
    hmb& image = mid.image();
    const std::vector<uint8_t> bytes(image.buf(), image.buf() + image.size());
    int on_channel_10 = 0, on_channel_11 = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        on_channel_10 += bytes[i] == 0x99;
        on_channel_11 += bytes[i] == 0x9A;
    }
    EXPECT_EQ(on_channel_10, 0);
    EXPECT_EQ(on_channel_11, 1);  // voice 18 alone on track 10
}

TEST(NotesPeak, EmptyMapGivesNothing)
{
    hfnmap nmap;
    notes_determine(nmap, AlgorithmData());
    EXPECT_TRUE(records(nmap).empty());
}

TEST(NotesPeak, MapWithoutAFrameStepIsRefused)
{
    hfnmap nmap;
    make_map(nmap, 4, 0);
    EXPECT_EQ(testsig::thrown_text([&] { notes_determine(nmap, AlgorithmData()); }), "Bad frame step in note map");
}

}  // namespace
