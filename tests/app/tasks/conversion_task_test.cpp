/*
 * Tests TConversionTask, which runs the engine's conversions on a worker thread using documents
 * lent through TProcessorSlots, and the helpers that map the MakeGs and NoMidi options to a
 * conversion mode. Each test lends audio or GS data, runs the task, then takes the results from
 * the slots. Finish, called after the worker is joined, frees what the run made and clears the
 * slots while leaving the lent document to its owner. Progress, a cancel at an engine tick and a
 * failing stage are covered too.
 */
#include "app/tasks/conversion/conversion_task.h"

#include <gtest/gtest.h>

#include "app/tasks/worker/cancel_tick_hook.h"
#include "app/tasks/worker/long_task_worker.h"
#include "engine/algorithm_data.h"
#include "engine/hfguess.h"
#include "engine/hooks.h"
#include "engine/hprocess.h"
#include "stage_gate.h"
#include "tune_audio.h"

namespace {

// Runs the task on a worker of its own, as the progress window does, and
// finishes it once the worker is joined.
void RunOnWorker(TConversionTask& task) {
    // Finish comes only after join, so the cleanup never overlaps the worker's run.
    LongTaskWorker worker;
    worker.start(task);
    worker.join();
    task.Finish();
}

class ConversionTaskTest : public ::testing::Test {
protected:
    // Every test converts this generated tune, so a failed write stops the test before any
    // conversion.
    void SetUp() override { ASSERT_TRUE(tune.written); }

    TuneAudio tune;
    AlgorithmData settings;
    TProcessorSlots slots;
};

}  // namespace

TEST(ConversionMode, NoMidiCountsOnlyWithMakeGs) {
    struct Case {
        bool makeGs;
        bool noMidi;
        TConversionMode mode;
        bool gs;
        bool midi;
    };
    // NoMidi counts only when MakeGs is set, since a run without GS output has nothing to produce
    // but MIDI.
    const Case cases[] = {
        {false, false, cmAudioToMIDI, false, true},
        {false, true, cmAudioToMIDI, false, true},
        {true, false, cmAudioToGSAndMIDI, true, true},
        {true, true, cmAudioToGS, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "MakeGs " << c.makeGs << ", NoMidi " << c.noMidi);
        const TConversionMode mode = AudioConversionMode(c.makeGs, c.noMidi);
        EXPECT_EQ(mode, c.mode);
        EXPECT_EQ(MakesGSResult(mode), c.gs);
        EXPECT_EQ(MakesMIDIResult(mode), c.midi);
    }
    // A GS source always yields MIDI and never GS.
    EXPECT_FALSE(MakesGSResult(cmGSToMIDI));
    EXPECT_TRUE(MakesMIDIResult(cmGSToMIDI));
}

TEST_F(ConversionTaskTest, EachAudioModeMakesItsResultsOnTheWorkerAndLeavesTheAudioToItsOwner) {
    struct Case {
        TConversionMode mode;
        bool gs;
        bool midi;
    };
    for (const Case c : {Case{cmAudioToGS, true, false}, Case{cmAudioToMIDI, false, true},
                         Case{cmAudioToGSAndMIDI, true, true}}) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mode));
        slots.ClearSlots();
        // The whole tune is lent, from frame 0 to its last, so the task reads it without owning
        // it.
        slots.LendAudio(tune.audio, 0, tune.audio.total() - 1, c.mode);
        TConversionTask task(slots, settings);
        RunOnWorker(task);
        ASSERT_FALSE(task.failed.load()) << task.message;
        EXPECT_EQ(slots.SourceSlot.object, nullptr);
        // The GSResult field is set before taking only when both results are made; in the GS-only
        // mode TakeGSResult still returns the GS data.
        EXPECT_EQ(slots.GSResult != nullptr, c.mode == cmAudioToGSAndMIDI);
        const std::unique_ptr<hfguess> gs = slots.TakeGSResult();
        const std::unique_ptr<hmid> midi = slots.TakeMIDIResult();
        EXPECT_EQ(gs != nullptr, c.gs);
        EXPECT_EQ(midi != nullptr, c.midi);
        if (gs) {
            EXPECT_GT(gs->count, 0);
        }
        if (midi) {
            EXPECT_GT(ImageBytes(*midi).size(), 14u);
        }
        // Once the results are taken, none of these slots holds a document, so nothing the run
        // made is left behind.
        EXPECT_EQ(slots.TargetSlot.object, nullptr);
        EXPECT_EQ(slots.GSSlot.object, nullptr);
        EXPECT_EQ(slots.GSResult, nullptr);
        // The window's audio is still whole and readable.
        EXPECT_TRUE(tune.audio.opened());
        EXPECT_EQ(tune.audio.total(), static_cast<int32_t>(TuneAudio::kSeconds * hwav::default_rate));
    }
}

TEST_F(ConversionTaskTest, ProgressFollowsTheEnginesTickCounters) {
    // An end of -1, the same as a cleared slot's end, still converts enough audio for at least
    // four ticks.
    slots.LendAudio(tune.audio, 0, -1, cmAudioToGS);
    TConversionTask task(slots, settings);
    EXPECT_TRUE(task.HasProgress());
    RunOnWorker(task);
    ASSERT_FALSE(task.failed.load()) << task.message;
    // The task reports the engine's global tick counters, so after the run both match them.
    EXPECT_EQ(task.GetMax(), process_ticks_total.load());
    EXPECT_EQ(task.GetPosition(), process_ticks_done.load());
    EXPECT_GE(task.GetPosition(), 4);
    EXPECT_GE(task.GetMax(), task.GetPosition());
}

// The reference MIDI comes from converting audio to GS and GS to MIDI directly with the engine;
// the task, given only the lent GS data, must produce the same bytes.
TEST_F(ConversionTaskTest, MIDIFromGSEqualsWhatTheEngineMakesDirectly) {
    hslot audio;
    hslot gsSlot;
    audio.lend(tune.audio);
    gsSlot.type = hdoc_gs;
    hprocess().convert(audio, gsSlot, settings);
    hfguess& gs = *gsSlot.gs();

    hslot source;
    hslot direct;
    source.lend(gs);
    direct.type = hdoc_midi;
    hprocess().convert(source, direct, settings);

    slots.LendGS(gs);
    TConversionTask task(slots, settings);
    RunOnWorker(task);
    ASSERT_FALSE(task.failed.load()) << task.message;
    const std::unique_ptr<hmid> midi = slots.TakeMIDIResult();
    ASSERT_NE(midi, nullptr);
    EXPECT_EQ(ImageBytes(*midi), ImageBytes(*direct.mid()));
    EXPECT_GT(gs.count, 0);  // the lent data is still its owner's
}

TEST_F(ConversionTaskTest, ACancelAtATickEndsTheRunWithItsTextAndFreesThePartialGSData) {
    slots.LendAudio(tune.audio, 0, -1, cmAudioToGSAndMIDI);
    TConversionTask task(slots, settings);
    // The hook lets a cancel take effect at a tick; the gate holds the worker at a stage until the
    // test has cancelled, so the cancel is always seen mid-run.
    const CancelTickHook cancelThroughTicks;
    StageGate gate;
    LongTaskWorker worker;
    worker.start(task);
    gate.waitUntilReached();
    worker.cancel();
    gate.open();
    worker.join();
    ASSERT_TRUE(task.failed.load());
    EXPECT_EQ(task.message, kLongTaskCanceledText);
    // Before Finish the partial GS data of the first stage is still in its slot; Finish frees it
    // and leaves no result to take.
    EXPECT_NE(slots.GSSlot.object, nullptr);  // the first stage's data, cut short
    task.Finish();
    EXPECT_EQ(slots.GSSlot.object, nullptr);
    EXPECT_EQ(slots.TargetSlot.object, nullptr);
    EXPECT_EQ(slots.SourceSlot.object, nullptr);
    EXPECT_EQ(slots.TakeGSResult(), nullptr);
    EXPECT_EQ(slots.TakeMIDIResult(), nullptr);
    EXPECT_TRUE(tune.audio.opened());
}

TEST_F(ConversionTaskTest, AFailedStageFreesTheTargetItMadeAndKeepsTheEnginesText) {
    // Frames 0 to 10 are too few, so the first stage fails with the engine's text, and its
    // half-made target stays until Finish frees it.
    slots.LendAudio(tune.audio, 0, 10, cmAudioToGS);
    TConversionTask task(slots, settings);
    LongTaskWorker worker;
    worker.start(task);
    worker.join();
    ASSERT_TRUE(task.failed.load());
    EXPECT_EQ(task.message, "Audio block selected for conversion is bad or too short");
    EXPECT_NE(slots.TargetSlot.object, nullptr);  // made by the stage before it failed
    task.Finish();
    EXPECT_EQ(slots.TargetSlot.object, nullptr);
    EXPECT_EQ(slots.TakeGSResult(), nullptr);
    EXPECT_TRUE(tune.audio.opened());
}

TEST_F(ConversionTaskTest, ClearingTheSlotsLetsALentDocumentGoWithoutFreeingIt) {
    // The GS data lives on the stack; clearing must drop the pointer and reset every field to its
    // empty state without freeing it.
    hfguess gs;
    slots.LendGS(gs);
    slots.SourceSlot.set_name("take.gs");
    slots.ClearSlots();
    for (const hslot* slot : {&slots.SourceSlot, &slots.TargetSlot, &slots.GSSlot}) {
        EXPECT_EQ(slot->object, nullptr);
        EXPECT_EQ(slot->object_made, 0);
        EXPECT_EQ(slot->has_name, 0);
        EXPECT_EQ(slot->start, 0);
        EXPECT_EQ(slot->end, -1);
        EXPECT_EQ(slot->type, hdoc_none);
    }
    EXPECT_EQ(slots.GSResult, nullptr);
}
