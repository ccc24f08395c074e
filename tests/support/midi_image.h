// Hand-built standard MIDI file images for reader and sequencer tests.
//
//   MidiImage image(480);                        // "MThd", format 1, division 480
//   image.track().on(0, 0, 60, 100).tempo(960, 1000000).end(0);
//   std::vector<uint8_t> bytes = image.bytes();  // header + every track
//
// Deltas are given per event, in ticks. Nothing is checked: tests build
// broken files with raw() and the header overrides on purpose.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsig {

std::vector<uint8_t> midi_varlen(uint32_t value);

class MidiTrackImage {
public:
    MidiTrackImage& raw(std::vector<uint8_t> bytes);
    MidiTrackImage& delta(uint32_t ticks);
    // A channel message after a delta; data2 < 0 leaves it out.
    MidiTrackImage& message(uint32_t ticks, uint8_t status, uint8_t data1, int data2 = -1);
    MidiTrackImage& on(uint32_t ticks, uint8_t channel, uint8_t key, uint8_t velocity);
    MidiTrackImage& off(uint32_t ticks, uint8_t channel, uint8_t key);
    MidiTrackImage& program(uint32_t ticks, uint8_t channel, uint8_t program);
    MidiTrackImage& controller(uint32_t ticks, uint8_t channel, uint8_t number, uint8_t value);
    MidiTrackImage& tempo(uint32_t ticks, uint32_t microsecondsPerQuarter);
    MidiTrackImage& meta(uint32_t ticks, uint8_t type, std::vector<uint8_t> data);
    MidiTrackImage& sysex(uint32_t ticks, uint8_t status, std::vector<uint8_t> data);
    MidiTrackImage& end(uint32_t ticks);

    std::vector<uint8_t> data;
};

class MidiImage {
public:
    explicit MidiImage(uint16_t division, uint16_t format = 1) : division(division), format(format) {}
    // The new track; the reference holds until the next track() call.
    MidiTrackImage& track();
    // Header chunk (with `trackCount` unless set) followed by the tracks;
    // `extraHeader` bytes are appended to the header chunk.
    std::vector<uint8_t> bytes() const;

    uint16_t division;
    uint16_t format;
    int trackCount = -1;                 // -1: the number of tracks added
    std::vector<uint8_t> extraHeader;
    std::vector<MidiTrackImage> tracks;
};

// A chunk of any type: four-letter id, big-endian length, data.
std::vector<uint8_t> midi_chunk(const std::string& id, const std::vector<uint8_t>& data);

}  // namespace testsig
