// A song of many tempo changes for timing tests, with its exact times.
//
//   const TempoSong song = ManyTempoSong(479, 1000);
//   song.image.bytes();             // a conductor track and a note track
//   song.ScaledUs(tick);            // exact song time, microseconds x division
//   song.TickAt(ms);                // the last tick not after `ms`
//   song.TickAtScaledUs(time);      // the same, of an exact time
//
// The conductor track changes tempo after every step of a few ticks to
// tempos that no division divides evenly, so a time cut to whole
// milliseconds at each change loses a little every time. The note track has
// a note on within every step and its note off at the next change. Times are
// kept as integers of microseconds x division, in which every sum is exact.
#pragma once

#include <cstdint>
#include <vector>

#include "support/midi_image.h"

namespace testsig {

struct TempoChange {
    uint32_t tick;
    uint32_t tempo;  // microseconds per quarter note
};

struct TimedEvent {
    uint32_t tick;
    std::vector<uint8_t> bytes;  // the channel message as sent
};

struct TempoSong {
    MidiImage image{96};
    std::vector<TempoChange> changes;  // in tick order, the first at tick 0
    std::vector<TimedEvent> notes;     // every channel message in stream order
    uint32_t endTick = 0;

    uint64_t ScaledUs(uint32_t tick) const {
        uint64_t sum = 0;
        for (size_t i = 0; i < changes.size() && changes[i].tick < tick; ++i) {
            const uint32_t until = i + 1 < changes.size() && changes[i + 1].tick < tick ? changes[i + 1].tick : tick;
            sum += uint64_t(until - changes[i].tick) * changes[i].tempo;
        }
        return sum;
    }

    // Whole milliseconds of the exact time.
    uint32_t Ms(uint32_t tick) const { return uint32_t(ScaledUs(tick) / (uint64_t(image.division) * 1000)); }

    // The last tick whose exact time is not after `ms`; past the end the
    // last tempo goes on.
    uint32_t TickAt(uint32_t ms) const { return TickAtScaledUs(uint64_t(ms) * image.division * 1000); }

    uint32_t TickAtScaledUs(uint64_t target) const {
        uint32_t low = 0, high = 0xFFFFFFFEu;
        while (low < high) {
            const uint32_t middle = low + (high - low + 1) / 2;
            if (ScaledUs(middle) <= target) low = middle;
            else high = middle - 1;
        }
        return low;
    }
};

// `count` tempo changes at `division` ticks per quarter note; steps of 1 to
// about a quarter note, tempos between 300000 and 1100000 microseconds.
inline TempoSong ManyTempoSong(uint16_t division, uint32_t count) {
    TempoSong song;
    song.image = MidiImage(division);
    MidiTrackImage& conductor = song.image.track();
    uint32_t tick = 0, previous = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t tempo = 300001 + (i * 7919u + 104729u) % 800000u;
        conductor.tempo(tick - previous, tempo);
        song.changes.push_back({tick, tempo});
        previous = tick;
        tick += 1 + (i * 131u + 17u) % division;
    }
    song.endTick = tick;
    conductor.end(song.endTick - previous);

    MidiTrackImage& notes = song.image.track();
    uint32_t last = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t from = song.changes[i].tick;
        const uint32_t to = i + 1 < count ? song.changes[i + 1].tick : song.endTick;
        const uint32_t on = from + (to - from) / 2;
        const uint8_t key = uint8_t(36 + i % 48);
        notes.on(on - last, 0, key, 100).off(to - on, 0, key);
        song.notes.push_back({on, {0x90, key, 100}});
        song.notes.push_back({to, {0x80, key, 0}});
        last = to;
    }
    notes.end(song.endTick - last);
    return song;
}

}  // namespace testsig
