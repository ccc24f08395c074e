// Reads a MIDI file with an independent standard MIDI file reader (the
// Python mido module) and returns its view of the file as text:
//
//   type 1 ticks 120 tracks 2
//   track 0
//   0 copyright Created by KUVO 2.7
//   0 time_signature 4 4 24 8
//   ...
//   track 1
//   0 program_change 1 0
//   0 note_on 1 69 127        (tick, kind, channel 1..16, key, velocity)
//   240 note_off 1 69 0
//   240 end_of_track
//
// Ticks are absolute within the track. mido refuses malformed files (bad
// chunk lengths, data bytes with the top bit set, undefined status bytes).
#pragma once

#include <string>

namespace testsig {

struct MidoResult {
    bool available = false;  // false: no python3 with mido here
    bool ok = false;         // the reader accepted the file
    std::string output;      // its dump, or its complaint
};

MidoResult mido_read(const std::string& midi_path);

}  // namespace testsig
