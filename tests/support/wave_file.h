// Writes int16 samples as a PCM WAV file through the system's own WAV
// writer. Header-only, so that only programs that link the audio library
// pull it in.
#pragma once

#include <cstdint>
#include <string>

#include "audio/wave_file_writer.h"
#include "support/signals.h"

namespace testsig {

// Interleaved samples, `channels` per frame; false when the file could not
// be written whole.
inline bool write_wave_file(const std::string& path, const Samples& samples, uint32_t rate, uint16_t channels) {
    TWaveFileWriter writer;
    if (!writer.Open(path.c_str(), rate, channels, 16)) return false;
    const auto bytes = static_cast<uint32_t>(samples.size() * sizeof(int16_t));
    const bool written = writer.Write(samples.data(), bytes) == bytes;
    writer.Close();
    return written && writer.ErrorText() == nullptr;
}

}  // namespace testsig
