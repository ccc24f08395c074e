// hprocess: the conversion pipeline from one document slot to another.
//
// convert looks at the source and target types, reads the source from its
// file when the slot holds no object yet, and runs the stages between them:
// Audio to GS (pitch analysis), GS to NMAP (note determination), NMAP to MIDI.
// Intermediate documents live in the two work slots, which are freed after a
// successful run and otherwise kept until the hprocess is destroyed. The
// stages report only through the engine's hooks; failures are thrown texts.
//
// Runs on the caller's thread. Each conversion makes its own pitch analysis
// state and the engine's tables are read-only, so conversions of different
// slots may run on different threads at once; they share the engine's hooks
// and progress counters.
#pragma once

#include "engine/hslot.h"

struct AlgorithmData;

class hprocess {
public:
    hprocess() = default;
    hprocess(const hprocess&) = delete;
    hprocess& operator=(const hprocess&) = delete;

    void convert(hslot& source, hslot& target, const AlgorithmData& settings);

    // The stages; each makes the target's object when it has none and fills
    // an existing one in place.
    void audio_to_gs(hslot& source, hslot& target, const AlgorithmData& settings);
    void gs_to_nmap(hslot& source, hslot& target, const AlgorithmData& settings);
    void nmap_to_mid(hslot& source, hslot& target, const AlgorithmData& settings);

    // The work slots: the GS data on the way from audio to a note map, and
    // the note map on the way to MIDI.
    hslot gs_work;
    hslot nmap_work;
};
