// Songs for the player and MIDI window tests: a standard MIDI file at one
// tick a millisecond (division 96, 96000 microseconds a quarter), with short
// notes at the times given and an end at `lengthMs`.
#pragma once

#include <cstdint>
#include <vector>

#include "support/midi_image.h"

namespace testsig {

struct SongNote {
    uint32_t ms;
    uint8_t key;
};

inline std::vector<uint8_t> TimedSong(const std::vector<SongNote>& notes, uint32_t lengthMs) {
    MidiImage image(96, 0);
    MidiTrackImage& track = image.track().tempo(0, 96000);
    uint32_t now = 0;
    for (const SongNote& note : notes) {
        track.on(note.ms - now, 0, note.key, 100).off(1, 0, note.key);
        now = note.ms + 1;
    }
    track.end(lengthMs - now);
    return image.bytes();
}

}  // namespace testsig
