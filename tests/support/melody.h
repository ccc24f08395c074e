// A short tune rendered in code: the sample recording of the demo, the
// input of the console program's black-box tests and of its benchmark.
//
// Each note is a tone of three harmonics (1, 1/2, 1/4 of its amplitude) with
// a 10 ms attack and an exponential decay, so the recording sounds like a
// plucked instrument and every note has a clear onset.
#pragma once

#include <cstdint>
#include <vector>

#include "support/signals.h"

namespace testsig {

struct MelodyNote {
    int key;         // MIDI key
    double start;    // seconds
    double seconds;  // duration
};

// A melody over two bars with a closing C major chord, 4.5 seconds.
std::vector<MelodyNote> sample_tune();

// The notes mixed, mono, `seconds` long at `rate`; peak level `amplitude`
// per note.
Samples render_notes(const std::vector<MelodyNote>& notes, double seconds, int rate,
                     double amplitude = 9000.0);

// The tune repeated back to back to fill `seconds`.
std::vector<MelodyNote> repeated_tune(double seconds);

}  // namespace testsig
