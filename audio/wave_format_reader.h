// One audio file kind as the wave reader sees it: the file object that
// Identify opened, the file's own format, and the decoded stream that
// Prepare converts from.
//
// Each kind (WAV, MPEG audio, CD track) lives in its own file and is known
// to the wave reader only through the table of extensions in
// audio/wave_formats.h, so a kind is added in one place. Failures are
// reported as a TWaveReaderError; the wave reader turns it into its text.
//
// Internal to the audio library. A format reader owns its file object and
// is used by one thread at a time, like the wave reader that holds it.
#pragma once

#include <cstdint>
#include <memory>

#include "audio/audio_interfaces.h"
#include "audio/wave_reader.h"

class TFileWAV;

// The file's own format: size in bytes, length in frames at its own rate,
// rate in samples per second, channels, bits per sample of the decoded PCM.
struct TAudioFileFormat {
    uint32_t fileSize = 0;
    uint32_t frames = 0;
    uint32_t rate = 0;
    uint16_t channels = 0;
    uint16_t bits = 0;
};

// A decoded stream with the channel count the conversion chain reads from
// it, or the failure that explains why there is none.
struct TDecodedSource {
    std::unique_ptr<IAudioStream> stream;
    uint16_t channels = 0;
    TWaveReaderError error = wrNone;
};

class IWaveFormatReader {
public:
    virtual ~IWaveFormatReader() = default;
    virtual TAudioFileKind Kind() const = 0;
    virtual TAudioFileFormat Format() const = 0;
    // The WAV file object when the kind is afWave, else null.
    virtual const TFileWAV* WaveFile() const { return nullptr; }
    // The stream for an output of `outputChannels` channels. A stream that
    // simply could not be made (memory) may come back null without an error.
    virtual TDecodedSource MakeSource(uint16_t outputChannels) = 0;
};

// What an opener gives back: the format reader, or the failure.
struct TOpenedWaveFormat {
    std::unique_ptr<IWaveFormatReader> reader;
    TWaveReaderError error = wrNone;
};
