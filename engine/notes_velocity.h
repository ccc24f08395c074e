// Loudness of a note level as MIDI velocities.
//
// Levels are in units of 1/500 natural-log steps of power; on a normalised
// note map they are at most 0 (the loudest band of the map).
#pragma once

#include <cstdint>

// The velocity byte of a level: 0 below -2772, otherwise the low 8 bits of
// (level x 30) / 693 + 120 with the division truncating toward zero; 120 at
// level 0 and 0 at -2772. The product is formed in 64 bits so that a level
// read from a file cannot overflow it.
inline uint8_t notes_velocity_byte(int32_t level)
{
    if (level < -2772)
        return 0;
    return static_cast<uint8_t>((int64_t{level} * 30) / 693 + 120);
}

// The note-on velocity of a level: the velocity byte plus 13, at most 127,
// so that even the quietest note written stays audible.
inline uint8_t notes_midi_velocity(int32_t level)
{
    const int v = notes_velocity_byte(level) + 13;
    return static_cast<uint8_t>(v > 127 ? 127 : v);
}
