/*
 * Maps the text after a path's last dot to its kind's opener by scanning a constant table, case
 * ignored; a name with no entry gets null.
 */
#include "audio/wave_formats.h"

#include <cstring>
#include <strings.h>

namespace {

struct TWaveFormatEntry {
    const char* extension;
    TWaveFormatOpener open;
};

constexpr TWaveFormatEntry kWaveFormats[] = {
    {"WAV", OpenWavFormat},  {"MP1", OpenMpegFormat}, {"MP2", OpenMpegFormat},
    {"MP3", OpenMpegFormat}, {"MPP", OpenMpegFormat}, {"CDA", OpenCdaFormat},
};

}  // namespace

TWaveFormatOpener FindWaveFormatOpener(const char* path) {
    // For "a.mp3.wav" this finds ".wav", so WAV wins.
    const char* dot = path ? std::strrchr(path, '.') : nullptr;
    if (!dot) return nullptr;
    for (const TWaveFormatEntry& entry : kWaveFormats)
        if (strcasecmp(dot + 1, entry.extension) == 0) return entry.open;
    return nullptr;
}
