// The engine's own MIDI images play through the sequencer as written.
#include <gtest/gtest.h>

#include <vector>

#include "devices/win_midi.h"
#include "engine/hmid.h"
#include "support/doubles/virtual_midi_services.h"

namespace {

// Builds a short song with the engine's own hmid writer, 250000 µs per quarter at 120 ticks per
// quarter, so one quarter lasts 250 ms, and plays its image through TWinMidi on virtual MIDI
// services. It checks that key 69's note-on goes out at 0 ms and its note-off at 250 ms, and that
// the sequencer drops back to Loaded once the virtual timers run dry.
TEST(WinMidiEngineImage, NotesOfAnEngineImageGoOutOnTime) {
    hmid mid;
    mid.tempo = 250000;  // 240 beats per minute
    mid.division = 120;
    mid.set_comment("test");
    // Every event follows its delta.
    mid.delta(1, 0);
    mid.program_change(1, 1, 11);
    mid.delta(1, 0);
    mid.note_on(1, 1, 69, 100);
    // 120 ticks is one quarter at this division, so the note-off lands 250 ms after the note-on,
    // which is also the song's length.
    mid.delta(1, 120);
    mid.note_off(1, 1, 69);
    hmb& image = mid.image();

    VirtualMidiServices mm({"Synth"});
    TWinMidi midi(mm.services());
    ASSERT_TRUE(midi.Open(image.buf(), uint32_t(image.size())));
    EXPECT_EQ(midi.GetLengthMs(), 250u);
    ASSERT_TRUE(midi.Play());
    mm.timers.RunUntilIdle();

    std::vector<std::pair<uint32_t, uint8_t>> notes;  // time, status
    for (const MidiRecord& record : mm.midiOut.Records()) {
        // Masking with 0xE0 keeps both 0x8n and 0x9n, so this picks out key 69's note-offs and
        // note-ons on any channel.
        if (record.kind == MidiRecord::Short && (record.bytes[0] & 0xE0) == 0x80 && record.bytes[1] == 69) {
            notes.emplace_back(record.time, record.bytes[0] & 0xF0);
        }
    }
    const std::vector<std::pair<uint32_t, uint8_t>> expected = {{0, 0x90}, {250, 0x80}};
    EXPECT_EQ(notes, expected);
    EXPECT_EQ(midi.GetState(), TWinMidi::Loaded);
}

}  // namespace
