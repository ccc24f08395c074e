// The audio file kinds the wave reader opens, by extension, and the opener
// of each kind. Extensions are compared whole and without regard to case.
//
// Internal to the audio library; the table is constant and may be read from
// any thread.
#pragma once

#include <memory>

#include "audio/wave_format_reader.h"

class TFileWAV;

using TWaveFormatOpener = TOpenedWaveFormat (*)(const char* path);

// The opener for the extension of `path` (the text after its last "."), or
// null when the path has no "." or the extension is not one of the table.
TWaveFormatOpener FindWaveFormatOpener(const char* path);

// The openers of the table.
TOpenedWaveFormat OpenWavFormat(const char* path);
TOpenedWaveFormat OpenMpegFormat(const char* path);
TOpenedWaveFormat OpenCdaFormat(const char* path);

// MPEG audio held in the data chunk of `probe`, a WAV file with format tag
// 85; a chunk without usable MPEG frames gives the probe back as a WAV
// reader (a compressed WAV).
TOpenedWaveFormat OpenMpegInWav(const char* path, std::unique_ptr<TFileWAV> probe);
// The WAV file object as a format reader.
std::unique_ptr<IWaveFormatReader> MakeWavFormatReader(std::unique_ptr<TFileWAV> wav);
