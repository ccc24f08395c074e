// MIDI generation from arbitrary note records, as a damaged note-map file
// could hold them: every input ends in a MIDI image or one of the engine's
// texts.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/notes_midi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    AlgorithmData settings;
    settings.params[apMidiTempo].set(30 + data[0] % 221);
    settings.params[apMidiMetreDen].set(data[1] % 5);
    hfnmap nmap;
    try {
        for (size_t at = 2; at + sizeof(hfnote) <= size; at += sizeof(hfnote)) {
            hfnote n;
            std::memcpy(&n, data + at, sizeof n);
            nmap.notes.append(n);
        }
        hmidev events;
        notes_to_events(nmap, events);
        hmid mid;
        events_to_mid(events, mid, settings);
        mid.image();
    } catch (const char*) {
    }
    return 0;
}
