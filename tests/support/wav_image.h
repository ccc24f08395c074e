// RIFF/WAVE images built byte by byte for the tests, independent of the
// program's own writer, so that reader tests do not rest on the code under test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/signals.h"

namespace testsig {

struct WavChunk {
    std::string id;  // four characters
    std::vector<uint8_t> body;
};

// "RIFF" size "WAVE" followed by the chunks as given (each padded to even
// length). The RIFF size is the true one unless `riff_size` is given.
std::vector<uint8_t> riff_wave(const std::vector<WavChunk>& chunks, int64_t riff_size = -1);

// A 16-byte PCM "fmt " body.
std::vector<uint8_t> pcm_format(int channels, int rate, int bits);

// A whole PCM WAV image of 16-bit samples (interleaved).
std::vector<uint8_t> pcm16_wav(const Samples& interleaved, int channels, int rate);
// A whole PCM WAV image of 8-bit unsigned samples.
std::vector<uint8_t> pcm8_wav(const std::vector<uint8_t>& interleaved, int channels, int rate);

// A WAV image whose header claims `rate` samples per second, mono, with
// `data_bytes` bytes of a repeating ramp: 16-bit PCM for tag 1, 8-bit
// A-law for tag 6. Such images at 1, 3 and 1999 Hz are the seed files of
// the WAV fuzz targets for rates no recording has.
std::vector<uint8_t> wav_at_rate(uint32_t rate, uint16_t tag = 1, size_t data_bytes = 64);

void put_le16(std::vector<uint8_t>& out, uint16_t v);
void put_le32(std::vector<uint8_t>& out, uint32_t v);

}  // namespace testsig
