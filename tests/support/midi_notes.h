// The notes of a standard MIDI file as a player would sound them: each
// note-on with its key and its start in seconds, taken through the file's
// division and tempo changes (500000 microseconds a quarter until the
// first). Read here, independently of the program's own MIDI code.
#pragma once

#include <string>
#include <vector>

namespace testsig {

struct MidiNote {
    int key;
    double seconds;
};

// Note-ons of velocity above 0 of every track, by start then key; empty
// when the file cannot be read or uses SMPTE time.
std::vector<MidiNote> midi_notes(const std::string& path);

}  // namespace testsig
