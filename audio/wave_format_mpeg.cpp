// The MPEG audio kind of the wave reader: an MPEG file, or the data chunk of
// a WAV file that holds MPEG audio, decoded to 16-bit PCM.
#include <memory>

#include "audio/audio_stream_mpeg.h"
#include "audio/file_mpeg.h"
#include "audio/file_wav.h"
#include "audio/wave_formats.h"

namespace {

// MPEG audio below this rate is not read as MPEG.
constexpr uint32_t kLowestMpegRate = 11025;

class TMpegFormatReader : public IWaveFormatReader {
public:
    explicit TMpegFormatReader(std::unique_ptr<TFileMPEG> mpeg) : mpeg_(std::move(mpeg)) {}

    TAudioFileKind Kind() const override { return afMPEG; }
    TAudioFileFormat Format() const override {
        return {mpeg_->FileSize(), mpeg_->Samples(), mpeg_->Rate(), mpeg_->Channels(), 16};
    }

    // A mono output reads the stream mixed down to one channel.
    TDecodedSource MakeSource(uint16_t outputChannels) override {
        TDecodedSource source;
        if (mpeg_->Rate() < kLowestMpegRate) {
            source.error = wrUnsupportedFormat;
            return source;
        }
        const bool mono = outputChannels == 1;
        source.stream = CreateMpegStream(*mpeg_, mono ? mcMix : mcBoth, 32768.0f);
        source.channels = mono ? 1 : mpeg_->Channels();
        return source;
    }

private:
    std::unique_ptr<TFileMPEG> mpeg_;
};

}  // namespace

TOpenedWaveFormat OpenMpegFormat(const char* path) {
    auto mpeg = std::make_unique<TFileMPEG>(path, 0, 0);
    if (!mpeg->IsOpen()) return {nullptr, wrOpenFailed};
    if (mpeg->IsEmpty()) return {nullptr, wrBadFile};
    return {std::make_unique<TMpegFormatReader>(std::move(mpeg)), wrNone};
}

TOpenedWaveFormat OpenMpegInWav(const char* path, std::unique_ptr<TFileWAV> probe) {
    // The frame index reads a window of no length to the end of the file;
    // an empty data chunk holds no frames, whatever the chunks after it hold.
    if (probe->DataLength() == 0) return {MakeWavFormatReader(std::move(probe)), wrNone};
    auto mpeg = std::make_unique<TFileMPEG>(path, probe->DataOffset(), probe->DataLength());
    if (!mpeg->IsOpen()) return {nullptr, wrOpenFailed};
    if (mpeg->IsEmpty() || mpeg->Rate() < kLowestMpegRate) return {MakeWavFormatReader(std::move(probe)), wrNone};
    return {std::make_unique<TMpegFormatReader>(std::move(mpeg)), wrNone};
}
