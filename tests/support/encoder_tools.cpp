/*
 * Runs external programs through the shell and converts between samples and 16-bit little-endian
 * bytes. The decode helpers write the tool's output to a raw file beside the input, read it back
 * as samples, then remove it.
 */
#include "support/encoder_tools.h"

#include <cstdio>
#include <cstdlib>

#include "support/temp_dir.h"

namespace testsig {

bool have_tool(const std::string& name) { return run_quietly("command -v " + name); }

bool run_quietly(const std::string& command) {
    // std::system gives 0 only when the shell exits 0, so a missing program or a failing command
    // gives false.
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

std::vector<uint8_t> le16_bytes(const Samples& samples) {
    std::vector<uint8_t> bytes;
    bytes.reserve(samples.size() * 2);
    for (int16_t s : samples) {
        bytes.push_back(static_cast<uint8_t>(s & 0xFF));
        // The high byte comes from the unsigned value, so a negative sample shifts predictably;
        // for example, -2 (0xFFFE) gives FE then FF.
        bytes.push_back(static_cast<uint8_t>((static_cast<uint16_t>(s) >> 8) & 0xFF));
    }
    return bytes;
}

Samples le16_samples(const std::vector<uint8_t>& bytes) {
    Samples samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return samples;
}

Samples stereo_tone(double seconds, int rate, int channels) {
    Samples left = sine(440.0, seconds, rate, 16000.0);
    if (channels == 1) return left;
    Samples right = chord({261.63, 329.63, 392.0, 1760.0}, seconds, rate, 16000.0);
    return interleave({left, right});
}

Samples mpg123_decode(const std::string& path, bool gapless) {
    const std::string out = path + ".reference.raw";
    const std::string command =
        std::string("mpg123 -q ") + (gapless ? "" : "--no-gapless ") + "-s '" + path + "' > '" + out + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) return {};
    Samples samples = le16_samples(read_bytes(out));
    std::remove(out.c_str());
    return samples;
}

Samples lame_decode(const std::string& path) {
    const std::string out = path + ".lame.raw";
    if (!run_quietly("lame --quiet --decode -t '" + path + "' '" + out + "'")) return {};
    Samples samples = le16_samples(read_bytes(out));
    std::remove(out.c_str());
    return samples;
}

}  // namespace testsig
