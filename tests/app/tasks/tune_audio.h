// The sample tune as the engine's audio document, read back from a WAV file
// written in a fresh folder, for the recognition runs of the tests; and the
// bytes of a MIDI image, for comparing two results.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/hmb.h"
#include "engine/hmid.h"
#include "engine/hwav.h"
#include "support/melody.h"
#include "support/temp_dir.h"
#include "support/wave_file.h"

struct TuneAudio {
    static constexpr double kSeconds = 4.5;

    TuneAudio() {
        const std::string path = dir.file("tune.wav");
        const testsig::Samples samples =
            testsig::render_notes(testsig::sample_tune(), kSeconds, hwav::default_rate);
        written = testsig::write_wave_file(path, samples, hwav::default_rate, 1) && audio.open(path.c_str()) == 0;
    }

    testsig::TempDir dir;
    hwav audio;
    bool written = false;
};

inline std::vector<uint8_t> ImageBytes(hmid& midi) {
    const hmb& image = midi.image();
    return std::vector<uint8_t>(image.buf(), image.buf() + image.size());
}
