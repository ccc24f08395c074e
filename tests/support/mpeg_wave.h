// MPEG audio wrapped in a hand-built RIFF/WAVE file, as WAV files with the
// MPEG layer 3 format (tag 0x55) hold it.
#pragma once

#include <cstdint>
#include <vector>

#include "support/wav_image.h"

namespace testsig {

// "fmt " of tag 0x55 with its 12 extra bytes, a "fact" chunk of `frames`
// (when non-zero), `mpeg` as the data chunk, then the chunks of `after`.
std::vector<uint8_t> mpeg_layer3_wav(const std::vector<uint8_t>& mpeg, int channels, int rate, uint32_t frames,
                                     const std::vector<WavChunk>& after = {});

}  // namespace testsig
