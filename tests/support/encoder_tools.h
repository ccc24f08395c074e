// Debian's independent encoders and decoders, run at test time to make
// fixtures and reference decodes (lame, twolame, sox, mpg123).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/signals.h"

namespace testsig {

// The program is on the PATH.
bool have_tool(const std::string& name);
// Runs a shell command with its output thrown away; true when it exits 0.
bool run_quietly(const std::string& command);
// Interleaved samples as 16-bit little-endian bytes.
std::vector<uint8_t> le16_bytes(const Samples& samples);
// 16-bit little-endian bytes as samples (an odd last byte is dropped).
Samples le16_samples(const std::vector<uint8_t>& bytes);
// A test tone of `seconds`: a 440 Hz sine on the left and a chord on the
// right (or the sine alone for one channel), at about -6 dB.
Samples stereo_tone(double seconds, int rate, int channels);
// The whole file decoded by the mpg123 program, as interleaved 16-bit
// samples at the file's own rate and channels. Gapless trimming is off
// unless asked for: then the encoder's delay and padding that a LAME tag
// gives are trimmed with the decoder's own delay.
Samples mpg123_decode(const std::string& path, bool gapless = false);
// The whole file decoded by lame, which trims as gapless decoding does.
Samples lame_decode(const std::string& path);

}  // namespace testsig
