// MPEG audio wrapped in a hand-built RIFF/WAVE file, as WAV files with the
// MPEG layer 3 format (tag 0x55) hold it.
#pragma once

#include <cstdint>
#include <vector>

namespace testsig {

// "fmt " of tag 0x55 with its 12 extra bytes, a "fact" chunk of `frames`
// (when non-zero), and `mpeg` as the data chunk.
std::vector<uint8_t> mpeg_layer3_wav(const std::vector<uint8_t>& mpeg, int channels, int rate, uint32_t frames);

}  // namespace testsig
