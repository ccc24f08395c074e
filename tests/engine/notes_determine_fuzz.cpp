// Note determination and MIDI generation on arbitrary levels, steps and
// settings: every input ends in a MIDI image or one of the engine's texts.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/notes_determine.h"
#include "engine/notes_levels.h"
#include "engine/notes_midi.h"

namespace {

// Reads one byte of the input, 0 past its end.
struct cursor {
    // data and size are the fuzzer input, and at is how many bytes have been used.
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    // Gives 0 once the input runs out, so a short input still yields complete settings.
    uint8_t byte() { return at < size ? data[at++] : 0; }
    // For example, in_range(1, 2) with byte 7 gives 1 + 7 % 2 = 2.
    int32_t in_range(int32_t lo, int32_t hi) { return lo + byte() % (hi - lo + 1); }
};

}  // namespace

// The first bytes choose the settings, the equaliser, the pitch method and the step. The rest
// become frames of levels.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cursor in{data, size};
    AlgorithmData settings;
    settings.params[apNoteMethod].set(in.in_range(1, 2));
    settings.params[apLocalPolyphony].set(in.in_range(1, 9));
    settings.params[apPeakPolyphony].set(in.in_range(1, 18));
    settings.params[apMinNoteDuration].set(in.in_range(7, 200));
    settings.params[apFftBassShift].set(in.in_range(0, 100));
    settings.params[apSensorsBassShift].set(in.in_range(0, 100));
    settings.params[apMidiTempo].set(in.in_range(30, 250));
    settings.params[apMidiMetreDen].set(in.in_range(0, 4));
    int32_t eq[semitone_bands];
    for (int32_t& e : eq)
        e = in.byte() < 128 ? 1000 : in.in_range(0, 255) * 4 % 1001;
    settings.set_eq(eq);

    hfnmap nmap;
    nmap.block.pitch_method = in.in_range(0, 4);
    // The step is built from two bytes, low byte first, and may be zero or negative.
    nmap.step = static_cast<int16_t>(in.byte() | in.byte() << 8);
    // Each frame takes 2 × semitone_bands bytes, copied as raw int16 levels, one per band.
    // Leftover bytes that do not fill a frame are ignored.
    const size_t frames = (size - std::min(size, in.at)) / (2 * semitone_bands);
    // The engine reports failures by throwing const char* texts, and those count as a valid
    // outcome. Any other exception or crash is a finding.
    try {
        nmap.alloc_frames(static_cast<int32_t>(frames), true);
        for (size_t i = 0; i < frames; ++i)
            std::memcpy(nmap.frame(static_cast<int32_t>(i)).level, data + in.at + i * 2 * semitone_bands,
                        2 * semitone_bands);
        // Levels are equalised and bass-shifted before notes are determined. The notes then become
        // events, the events become a MIDI file, and image builds its bytes.
        notes_equalise(nmap, settings);
        notes_bass_shift(nmap, settings);
        notes_determine(nmap, settings);
        hmidev events;
        notes_to_events(nmap, events);
        hmid mid;
        events_to_mid(events, mid, settings);
        mid.set_comment("Created by KUVO 2.7");
        mid.image();
    } catch (const char*) {
    }
    return 0;
}
