// hnote: one MIDI event of the note-to-MIDI stage, in memory only.
//
// A note becomes two events in the list of its track: an on-event carrying the
// note's level and an off-event whose level is hnote_off_level.
#pragma once

#include <cstdint>

// The level that marks a note-off event.
constexpr int32_t hnote_off_level = 32000;

struct hnote {
    int32_t time;     // samples at 22050 Hz, relative to the analysed block
    uint8_t key;      // semitone band 0..83
    int32_t level;    // the note's level, or hnote_off_level
    uint8_t channel;  // MIDI channel 1..16, or 255 for the track's own channel
    uint8_t patch;    // General MIDI program 0..127
};

static_assert(sizeof(hnote) == 16, "hnote records are 16 bytes");
